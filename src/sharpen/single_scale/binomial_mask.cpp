/*
 * Binds two fixed tap sets to the shared separable templates, as bare row passes and as unsharp
 * masks of a whole strip. The strip functions turn the caller's settings into a rule; unsharpStrip
 * then goes down the rows, copies each to the destination and sharpens the copy from row passes
 * held in scratch.
 */
#include "sharpen/single_scale/binomial_mask.h"

#include "sharpen/single_scale/strip.h"

namespace arx {
namespace {

// The outer zeros leave the blur unchanged, but the array's length still sets the reach and the
// scratch rows used.
constexpr std::array<int16_t, 7> kTaps7{0, 32, 128, 192, 128, 32, 0};
constexpr std::array<int16_t, 11> kTaps11{0, 0, 0, 32, 128, 192, 128, 32, 0, 0, 0};

}  // namespace

void SeparableComputeRow7(std::span<const uint8_t> row, int left, int count, int16_t* out) {
  SeparableComputeRow(row, left, count, FilterPass<7>{kTaps7, kBlurRowShift}, out);
}

void SeparableComputeRow11(std::span<const uint8_t> row, int left, int count, int16_t* out) {
  SeparableComputeRow(row, left, count, FilterPass<11>{kTaps11, kBlurRowShift}, out);
}

void EdgeSharpen_Sep_process_7x7(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect strip,
                                 Plane<int16_t> scratch, SharpenStrength strength,
                                 const LumaThresholds& thresholds) {
  unsharpStrip({source, destination, strip, scratch}, kTaps7, kneeRule(strength, thresholds));
}

void EdgeSharpen_Sep_process_11x11(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect strip,
                                   Plane<int16_t> scratch, SharpenRamp ramp,
                                   const LumaThresholds& thresholds) {
  // With coring 4, slope 32 and clip 10, a detail of -9 has an excess of 5, so a pixel above the
  // dark limits drops by min(5 x 32 / 16, 10) = 10.
  const RampCurve curve{std::max(ramp.slope, 0), saturate<uint16_t>(ramp.clip)};
  unsharpStrip({source, destination, strip, scratch}, kTaps11,
               UnsharpRule<RampCurve>{curve, saturate<int16_t>(ramp.coring), thresholds});
}

void EdgeSharpenSep_process_11x11_MA_SF16(ConstNv21 source, Plane<uint8_t> destination, Rect strip,
                                          Plane<int16_t> scratch, const CoarseChromaLUT& chromaLut,
                                          ConstPlane<uint16_t> weightSum, SharpenStrength strength,
                                          const LumaThresholds& thresholds) {
  // A gain of 20 under a weight sum of 511 is halved to 10; a chroma gain of 128 then makes it (10
  // x 128 + 128) >> 8 = 5.
  adaptiveUnsharpStrip<kCoarseChromaLutBits>({source.luma, destination, strip, scratch}, kTaps11,
                                             kneeRule(strength, thresholds), {weightSum}, source.chroma,
                                             CoarseChromaLookup{chromaLut});
}

}  // namespace arx
