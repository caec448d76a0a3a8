// The base of the nodes that go through an NV21 frame with a map of weights, or of weight sums, beside it.
//
// The map may have any size. A luma pixel takes the map element at its own position times the ratio of the
// sizes, rounded down, and a chroma pair takes that of its top left luma pixel. A tile stays within its own
// part of the map, since the next tile may be adding to the weight sums beyond.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "filtergraph/node.h"
#include "filtergraph/nodes/blend/blend_rows.h"
#include "image/fixed_point.h"

namespace arx {

// Up to kBlendRowChunk elements of the current luma or chroma line.
struct BlendStretch {
  bool chroma;
  int start;
  int count;

  // Its first element on whichever of the two ports it lies.
  template <typename Port>
  auto* on(const Port& lumaPort, const Port& chromaPort) const {
    return (chroma ? chromaPort : lumaPort).line() + start;
  }
};

// Visits the columns x of a luma line and then, where the line has chroma, their pairs.
template <typename Visit>
void forEachBlendStretch(FilterGraph::Range x, bool withChroma, Visit visit) {
  const auto walk = [&](bool chroma, int start, int end) {
    for (; start < end; start += kBlendRowChunk) {
      visit(BlendStretch{chroma, start, std::min(kBlendRowChunk, end - start)});
    }
  };
  walk(false, x.start, x.end);
  if (withChroma) walk(true, evenFloor(x.start), evenCeil(x.end));
}

// The ports of the map have Sampling::mapped().
class WeightedNode : public FilterGraph::Node {
 public:
  // Both descriptors have the tile as their `calc`. The frame's tile starts at an even column and row.
  WeightedNode(std::string name, const FilterGraph::ImageDesc& weightDesc,
               const FilterGraph::ImageDesc& imageDesc);

  FilterGraph::Range getInputLine(const FilterGraph::IInputPort& port, int y) const override;
  FilterGraph::Range getInputPos(const FilterGraph::IInputPort& port, FilterGraph::Range x) const override;

 protected:
  Status initialize() override;

  // The stretches of the current line. Every second one has chroma.
  template <typename Visit>
  void forEachStretch(FilterGraph::Range x, Visit visit) const {
    forEachBlendStretch(x, (y() - outDesc.calcRect().top) % 2 == 0, visit);
  }

  // A map value for each element of the stretch: in the map's own line if that serves, else in `scratch`.
  template <typename T>
  const T* spread(const FilterGraph::InputPort<T>& map, BlendStretch stretch,
                  T (&scratch)[kBlendRowChunk]) const {
    const T* line = map.line();
    if (mLayout == Layout::kSameWidth && !stretch.chroma) return line + stretch.start;

    const int pairs =
        mLayout == Layout::kOther ? 0 : std::min(stretch.count, xRange().end - stretch.start) / 2;
    if (mLayout == Layout::kSameWidth) repeatInPairs<2>(line + stretch.start, scratch, pairs);
    if (mLayout == Layout::kHalfWidth) repeatInPairs<1>(line + stretch.start / 2, scratch, pairs);
    for (int i = 2 * pairs; i < stretch.count; ++i) {
      scratch[i] = line[mColumnMap[stretch.start + (stretch.chroma ? evenFloor(i) : i)]];
    }
    return scratch;
  }

  const FilterGraph::ImageDesc mWeightDesc;

 private:
  // The first two are spread without the table.
  enum class Layout { kSameWidth, kHalfWidth, kOther };

  int* mColumnMap = nullptr;  // by frame column
  Layout mLayout = Layout::kOther;
};

}  // namespace arx
