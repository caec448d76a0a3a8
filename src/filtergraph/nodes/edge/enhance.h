// The output stage of the multi-scale graphs, as three nodes and as one:
//   edge = clamp(M + S, -50, 50) x min(hue factor, 1)
//   out  = clamp(clamp(luma + edge) + dither - 128)
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "filtergraph/nodes/edge/windowed_node.h"
#include "filtergraph/nodes/multi_scale_tags.h"
#include "filtergraph/pointwise_node.h"
#include "image/chroma_lut.h"
#include "image/edge_gains.h"

namespace arx::FilterGraph {

inline constexpr int16_t kNeutralDither = 128;

struct MergedEdge {
  int16_t operator()(int16_t m, int16_t s) const {
    return std::min(std::max<int16_t>(addSaturated(m, s), -kMaxEdge), kMaxEdge);
  }
  int vectorForm(const int16_t* m, const int16_t* s, int16_t* out, int count) const;
};

// This and the next take a merged edge, so that 16 bits hold every step.
struct HueReducedEdge {
  int16_t operator()(int16_t edge, uint8_t hueFactor) const {
    const int16_t factor = std::min<uint8_t>(hueFactor, kChromaLutNeutral);
    return static_cast<int16_t>(static_cast<int16_t>(edge * factor + kChromaLutNeutral / 2) >>
                                kChromaLutBits);
  }
  int vectorForm(const int16_t* edges, const uint8_t* hueFactors, int16_t* out, int count) const;
};

struct EnhancedLuma {
  uint8_t operator()(uint8_t luma, int16_t edge) const {
    const auto sum = static_cast<int16_t>(luma + edge);
    return static_cast<uint8_t>(std::min<int16_t>(std::max<int16_t>(sum, 0), UINT8_MAX));
  }
  int vectorForm(const uint8_t* luma, const int16_t* edges, uint8_t* out, int count) const;
};

struct EnhancedLumaOfBands {
  uint8_t operator()(uint8_t luma, int16_t m, int16_t s, uint8_t hueFactor) const {
    return EnhancedLuma{}(luma, HueReducedEdge{}(MergedEdge{}(m, s), hueFactor));
  }
  int vectorForm(const uint8_t* luma, const int16_t* m, const int16_t* s, const uint8_t* hueFactors,
                 uint8_t* out, int count) const;
};

struct DitheredLuma {
  uint8_t operator()(uint8_t luma, uint8_t dither) const {
    return EnhancedLuma{}(luma, static_cast<int16_t>(dither - kNeutralDither));
  }
  int vectorForm(const uint8_t* luma, const uint8_t* dither, uint8_t* out, int count) const;
};

// A node that reads the chroma plane for each pixel's entry of the hue table, which must outlive it.
class HueFactorReader : public Node {
 public:
  HueFactorReader(std::string name, const ImageDesc& desc, const ChromaLUT& hueTable)
      : Node(std::move(name), desc), mHueTable(hueTable) {}

 protected:
  Status initialize() override;

  // The entries of the current line, by image column. They are looked up once for a block of 2 x 2 pixels.
  const uint8_t* hueFactors();

 private:
  const ChromaLUT& mHueTable;
  InputPort<uint8_t> mChroma{this, kTagChroma, Sampling::halfHeight()};
  uint16_t* mHueCache = nullptr;  // by chroma pair: its entry, in both bytes
};

class Merge final : public PointwiseNode<MergedEdge> {
 public:
  Merge(std::string name, const ImageDesc& desc)
      : PointwiseNode(std::move(name), desc, {kTagEdgeM, kTagEdgeS}) {}
};

class HueReduce final : public HueFactorReader {
 public:
  using HueFactorReader::HueFactorReader;

 private:
  void operator()(Range x) override;

  InputPort<int16_t> mEdge{this, kTagMergedEdge};
  OutputPort<int16_t> mOut{this};
};

// Without `dither` it ignores the dither map. With `out` it writes its tile into an output window.
class Enhance final : public WindowedNode {
 public:
  Enhance(std::string name, const ImageDesc& in, const ImageDesc& out, bool dither);
  Enhance(std::string name, const ImageDesc& desc, bool dither)
      : Enhance(std::move(name), desc, desc, dither) {}

 private:
  void operator()(Range x) override;

  const bool mDither;
  InputPort<uint8_t> mLuma{this, kTagDenoisedLuma, Sampling::mapped()};
  InputPort<uint8_t> mDitherMap{this, mDither ? kTagDitherMap : ifPresent(kTagDitherMap), Sampling::mapped()};
  InputPort<int16_t> mEdge{this, kTagReducedEdge, Sampling::mapped()};
  OutputPort<uint8_t> mOut{this};
};

using EnhanceFOV = Enhance;

// Merge, HueReduce and Enhance without dither.
class MergeHueReduceEnhance : public HueFactorReader {
 public:
  using HueFactorReader::HueFactorReader;

 protected:
  void operator()(Range x) override;

  OutputPort<uint8_t> mOut{this};

 private:
  InputPort<int16_t> mMid{this, kTagEdgeM};
  InputPort<int16_t> mSmall{this, kTagEdgeS};
  InputPort<uint8_t> mLuma{this, kTagDenoisedLuma};
};

class MergeHueReduceEnhanceDither final : public MergeHueReduceEnhance {
 public:
  using MergeHueReduceEnhance::MergeHueReduceEnhance;

 private:
  void operator()(Range x) override;

  InputPort<uint8_t> mDitherMap{this, kTagDitherMap};
};

}  // namespace arx::FilterGraph
