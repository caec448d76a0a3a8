/*
 * Feeds the S band, the M band if connected, and their gain rows to a per-pixel formula. Both
 * nodes share this path through GainedBands and differ in the formula and its leading inputs.
 */
#include "filtergraph/nodes/edge/edge_gain_lite.h"

namespace arx::FilterGraph {

Status GainedBands::initialize(ParamNode<int16_t>* paramM, ParamNode<int16_t>* paramS) {
  mParamM = paramM;
  mParamS = paramS;
  // Both gains are required, even where the M band is absent.
  return paramM && paramS ? Status::kOk : Status::kInvalid;
}

template <typename Formula, typename Out, typename... First>
void GainedBands::map(Formula formula, Range x, int y, Out* out, const First*... first) {
  const int16_t* gainS = mParamS->row(evenFloor(y));
  // Without M the formula's defaults of 0 drop that term.
  if (!mMid.connected()) return mapRow(formula, x, out, first..., mSmall.line(), gainS);
  const int16_t* gainM = mParamM->row(evenFloor(y));
  mapRow(formula, x, out, first..., mSmall.line(), gainS, mMid.line(), gainM);
}

Status EdgeGainLite::initialize() { return mBands.initialize(param<int16_t>(0), param<int16_t>(1)); }

void EdgeGainLite::operator()(Range x) { mBands.map(GainedEdge{}, x, y(), mOut.line()); }

Status EdgeGainLiteHueReduceEnhance::initialize() {
  // Parameter 0 is the M gain and 1 the S gain.
  RETURN_IF_FAILED(mBands.initialize(param<int16_t>(0), param<int16_t>(1)));
  return HueFactorReader::initialize();
}

void EdgeGainLiteHueReduceEnhance::operator()(Range x) {
  mBands.map(EnhancedLumaOfGainedEdge{}, x, y(), mOut.line(), mLuma.line(), hueFactors());
}

}  // namespace arx::FilterGraph
