/*
 * Runs the formulas of the output stage over one line per call. The nodes that reduce by hue share
 * a cache of factors that is kept from one line to the next, and dither is a second pass over the
 * finished output line.
 */
#include "filtergraph/nodes/edge/enhance.h"

namespace arx::FilterGraph {
namespace {

// In place: the line has just been written and is still in the cache.
void addDither(Range x, uint8_t* luma, const uint8_t* dither) {
  mapRow(DitheredLuma{}, x, luma, luma, dither);
}

}  // namespace

Status HueFactorReader::initialize() { return allocate(mHueCache, evenCeil(xRange().end) / 2); }

const uint8_t* HueFactorReader::hueFactors() {
  // An odd line shares the chroma of the even line above it, so the cache still holds its factors,
  // unless it is the first line done.
  if (y() % 2 == 0 || linesDone() == 0) {
    constexpr uint16_t kInBothBytes = 0x0101;
    // Rounds outwards to whole pairs: columns 3 to 6 need pairs 1 to 3.
    const Range pairs{xRange().start / 2, evenCeil(xRange().end) / 2};
    nearestChromaGains<kInBothBytes>(mHueTable, mChroma.line() + 2 * pairs.start, pairs.size(),
                                     mHueCache + pairs.start);
  }
  return reinterpret_cast<const uint8_t*>(mHueCache);
}

void HueReduce::operator()(Range x) { mapRow(HueReducedEdge{}, x, mOut.line(), mEdge.line(), hueFactors()); }

Enhance::Enhance(std::string name, const ImageDesc& in, const ImageDesc& out, bool dither)
    : WindowedNode(std::move(name), in, out), mDither(dither) {}

void Enhance::operator()(Range x) {
  const Range all{0, x.size()};
  mapRow(EnhancedLuma{}, all, firstOf(mOut), firstOf(mLuma), firstOf(mEdge));
  if (mDither) addDither(all, firstOf(mOut), firstOf(mDitherMap));
}

void MergeHueReduceEnhance::operator()(Range x) {
  mapRow(EnhancedLumaOfBands{}, x, mOut.line(), mLuma.line(), mMid.line(), mSmall.line(), hueFactors());
}

void MergeHueReduceEnhanceDither::operator()(Range x) {
  // The base must write the line first, since dither is added to its clamped result: 250 + 20
  // gives 255, and a dither of 118 then makes 245.
  MergeHueReduceEnhance::operator()(x);
  addDither(x, mOut.line(), mDitherMap.line());
}

}  // namespace arx::FilterGraph
