// The edge path of the reduced graph, whose gains follow nothing but the motion map:
//   edge = clamp(roundShift(S x gainS, 12) + roundShift(M x gainM, 10), -50, 50)
// A graph of one level has no M band. The nodes take two parameter nodes: the M gain, then the S gain.
#pragma once

#include <algorithm>
#include <cstdint>

#include "filtergraph/nodes/edge/enhance.h"

namespace arx::FilterGraph {

// Its terms keep all their bits, so the result is exact for any signal and gain.
struct GainedEdge {
  int16_t operator()(int16_t s, int16_t gainS, int16_t m = 0, int16_t gainM = 0) const {
    const int edge = roundShift(s * gainS, kFineEdgeShift) + roundShift(m * gainM, kMediumEdgeShift);
    return static_cast<int16_t>(std::min<int>(std::max<int>(edge, -kMaxEdge), kMaxEdge));
  }
  int vectorForm(const int16_t* s, const int16_t* gainS, int16_t* out, int count) const;
  int vectorForm(const int16_t* s, const int16_t* gainS, const int16_t* m, const int16_t* gainM, int16_t* out,
                 int count) const;
};

struct EnhancedLumaOfGainedEdge {
  uint8_t operator()(uint8_t luma, uint8_t hueFactor, auto... bands) const {
    return EnhancedLuma{}(luma, HueReducedEdge{}(GainedEdge{}(bands...), hueFactor));
  }
  int vectorForm(const uint8_t* luma, const uint8_t* hueFactors, const int16_t* s, const int16_t* gainS,
                 uint8_t* out, int count) const;
  int vectorForm(const uint8_t* luma, const uint8_t* hueFactors, const int16_t* s, const int16_t* gainS,
                 const int16_t* m, const int16_t* gainM, uint8_t* out, int count) const;
};

// The inputs of GainedEdge, as a member of `node`.
class GainedBands {
 public:
  explicit GainedBands(Node* node) : mMid(node, ifPresent(kTagEdgeM)), mSmall(node, kTagDetailS) {}

  Status initialize(ParamNode<int16_t>* paramM, ParamNode<int16_t>* paramS);

  // out = formula(first..., S, gainS, M, gainM) on line y, without the last two when there is no M band.
  template <typename Formula, typename Out, typename... First>
  void map(Formula formula, Range x, int y, Out* out, const First*... first);

 private:
  InputPort<int16_t> mMid;
  InputPort<int16_t> mSmall;
  ParamNode<int16_t>* mParamM = nullptr;
  ParamNode<int16_t>* mParamS = nullptr;
};

class EdgeGainLite final : public Node {
 public:
  using Node::Node;

 private:
  Status initialize() override;
  void operator()(Range x) override;

  GainedBands mBands{this};
  OutputPort<int16_t> mOut{this};
};

// EdgeGainLite, HueReduce and Enhance without dither or window.
class EdgeGainLiteHueReduceEnhance final : public HueFactorReader {
 public:
  using HueFactorReader::HueFactorReader;

 private:
  Status initialize() override;
  void operator()(Range x) override;

  GainedBands mBands{this};
  InputPort<uint8_t> mLuma{this, kTagDenoisedLuma};
  OutputPort<uint8_t> mOut{this};
};

}  // namespace arx::FilterGraph
