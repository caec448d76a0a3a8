// How much two NV21 frames differ beyond their noise, on a map of any size. With d a channel's difference, n
// its noise level, w its weight and q = min(d^2, 32767):
//   s = wY max(qY - 2 nY, 0) + wV max(qV - 4 nV, 0) + wU max(qU - 4 nU, 0)
//   error = min(round(s / 4096), 2047)
//
// A map element stands for the nearest luma pixel and its chroma pair. The ratio of the widths is the step
// both ways, so a map that is too tall repeats the frames' last row.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "filtergraph/node.h"
#include "image/error_term.h"

namespace arx {

inline constexpr uint16_t kMaxFrameError = 2047;  // 32 of them fit 16 bits

// The inputs, all 8-bit.
enum FrameErrorTag : int { kTagLuma0 = 0, kTagLuma1 = 1, kTagChroma0 = 2, kTagChroma1 = 3 };

// Each for the luma, then for the first and the second byte of a chroma pair. Negative values count as 0.
struct FrameErrorParams {
  std::array<int32_t, 3> weights{};  // Q12
  std::array<int32_t, 3> noise{};
};

// One line of each of the four planes.
struct FrameErrorLines {
  const uint8_t* luma0;
  const uint8_t* luma1;
  const uint8_t* chroma0;
  const uint8_t* chroma1;
};

using FrameErrorTerms = std::array<ErrorTerm, 3>;

namespace neon {

// Columns [begin, end) of a half-width map. Returns the column it reached.
int halfWidthErrorRow(FrameErrorLines in, const FrameErrorTerms& terms, uint16_t* out, int begin, int end);

}  // namespace neon

// `in` describes the lumas and `out` the map, whose edge has 16 bits and any tag.
class FrameError final : public FilterGraph::Node {
 public:
  FrameError(std::string name, const FilterGraph::ImageDesc& in, const FilterGraph::ImageDesc& out,
             const FrameErrorParams& params);
  FrameError(const FilterGraph::ImageDesc& in, const FilterGraph::ImageDesc& out,
             const FrameErrorParams& params)
      : FrameError("FrameError", in, out, params) {}

  FilterGraph::Range getInputLine(const FilterGraph::IInputPort& port, int y) const override;
  FilterGraph::Range getInputPos(const FilterGraph::IInputPort& port, FilterGraph::Range x) const override;

 private:
  using Input = FilterGraph::InputPort<uint8_t>;

  void operator()(FilterGraph::Range x) override;

  // The luma column or row that is nearest to this one of the map.
  int nearest(int index) const;

  const int mStep;  // luma pixels per map element, Q11
  const FrameErrorTerms mTerms;
  Input mLuma0{this, kTagLuma0, FilterGraph::Sampling::mapped()};
  Input mChroma0{this, kTagChroma0, FilterGraph::Sampling::mapped()};
  Input mLuma1{this, kTagLuma1, FilterGraph::Sampling::mapped()};
  Input mChroma1{this, kTagChroma1, FilterGraph::Sampling::mapped()};
  FilterGraph::OutputPort<uint16_t> mOut{this};
};

}  // namespace arx
