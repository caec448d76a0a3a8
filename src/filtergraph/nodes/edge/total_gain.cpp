/*
 * Multiplies each line of a band by its gains, which come either from one row filled at
 * initialization or from the first parameter node, depending on whether the pair's two values are
 * equal.
 */
#include "filtergraph/nodes/edge/total_gain.h"

#include <algorithm>
#include <utility>

#include "filtergraph/nodes/edge/gains.h"

namespace arx::FilterGraph {

TotalGainReader::TotalGainReader(std::string name, const ImageDesc& desc, FilterDesc support, MotionPair pair)
    : Node(std::move(name), desc, support), mPair(pair) {}

Status TotalGainReader::initialize() {
  if (!mPair.constant()) {
    mParam = param<int16_t>();
    return mParam ? Status::kOk : Status::kInvalid;
  }
  RETURN_IF_FAILED(allocate(mConstantRow, xRange().end));
  // Filled from column 0, so that this row is indexed by image column as a parameter row is.
  std::fill_n(mConstantRow, xRange().end, mPair.lo);
  return Status::kOk;
}

TotalGain::TotalGain(std::string name, const ImageDesc& desc, MotionPair pair)
    : TotalGainReader(std::move(name), desc, {}, pair) {}

void TotalGain::operator()(Range x) {
  mapRow(GainProduct<kBandGainBits>{}, x, mOut.line(), mIn.line(), totalGains());
}

}  // namespace arx::FilterGraph
