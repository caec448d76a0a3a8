/*
 * Sharpens a strip with taps or a kernel whose size is known only at run time. sharpenStrip cuts
 * each row into runs; for a run it asks one functor for the details, takes off the coring, copies
 * the source pixels to the destination and applies the rule to them there. The entry points for
 * strips differ only in the functors they pass: blur or kernel details, with or without
 * modulation. BlurDetails keeps row passes from one run to the next, so its runs must come row by
 * row from the top.
 */
#include "sharpen/single_scale/generic_mask.h"

#include "platform/cpu.h"
#include "sharpen/single_scale/strip.h"
#include "sharpen/single_scale/tap_sums.h"

namespace arx {
namespace {

// A row is taken in runs of this many columns, so that its intermediate values fit on the stack.
constexpr int kRunColumns = TapSums::kMaxColumns;
constexpr int kKernelShift = 9;

using GenericRule = UnsharpRule<KneeCurve, DarkPriority::kHalved>;

std::span<const uint8_t> clampedSamples(ConstPlane<uint8_t> plane, int y) {
  return {plane.clampedRow(y), static_cast<size_t>(plane.width)};
}

// The details of a run: the pixels less their separable blur. Calls go downward.
class BlurDetails {
 public:
  // The ring has a slot for each tap, or for each source row if those are fewer, and then no slot
  // is ever reused. It takes only the strip's own columns of scratch, which is what lets
  // neighbouring strips share that plane.
  BlurDetails(ConstPlane<uint8_t> source, Rect strip, Plane<int16_t> scratch, std::span<const int16_t> taps)
      : mSource(source),
        mTaps(taps),
        mCount(static_cast<int>(taps.size())),
        mPasses{scratch.window({strip.left, 0, strip.width, std::min(mCount, source.height)}),
                {strip.left, 0, strip.width, source.height}},
        mNextRow(std::max(strip.top - centreTap(mCount), 0)) {}

  void operator()(Rect run, int32_t* __restrict details) {
    TapSums blurred(run.width, kBlurColumnShift);
    for (int j = 0; j < mCount; ++j) {
      const int y = std::clamp(run.top - centreTap(mCount) + j, 0, mSource.height - 1);
      // The first run of a row computes the missing row pass for the whole strip width, and later
      // runs find it ready. Overwriting is harmless because the slot's old row already lies above
      // the window: with 5 taps, row 10 needs rows 8 to 12, and row 12 takes slot 12 % 5 = 2 from
      // row 7.
      for (; mNextRow <= y; ++mNextRow) computeRowPass(mNextRow);
      blurred.add(mTaps[j], mPasses.from(run.left, y));
    }
    const uint8_t* pixels = &mSource.at(run.left, run.top);
    for (int x = 0; x < run.width; ++x) details[x] = pixels[x] - blurred[x];
  }

 private:
  void computeRowPass(int y) {
    const int right = mPasses.bounds.right();
    // A TapSums holds at most kMaxColumns columns, so a wide strip is passed in pieces.
    for (int left = mPasses.bounds.left; left < right; left += kRunColumns) {
      TapSums sums(std::min(kRunColumns, right - left), kBlurRowShift);
      sums.addAlong(mTaps, clampedSamples(mSource, y), left - centreTap(mCount));
      sums.store(mPasses.from(left, y));
    }
  }

  ConstPlane<uint8_t> mSource;
  std::span<const int16_t> mTaps;
  int mCount;
  RowRing<int16_t> mPasses;
  // The first row whose pass is not yet in the ring. It only grows, so a row that has been
  // overwritten is not computed again.
  int mNextRow;
};

// The details of a run: the sums under a two-dimensional kernel.
struct KernelDetails {
  ConstPlane<uint8_t> source;
  ConstPlane<int16_t> kernel;

  // Reads the source afresh for every run, including rows above it that are already sharpened in
  // the destination, so the two planes must differ. An empty kernel adds nothing.
  void operator()(Rect run, int32_t* __restrict details) const {
    TapSums sums(run.width, kKernelShift);
    for (int j = 0; !kernel.empty() && j < kernel.height; ++j) {
      sums.addAlong({kernel.row(j), static_cast<size_t>(kernel.width)},
                    clampedSamples(source, run.top - centreTap(kernel.height) + j),
                    run.left - centreTap(kernel.width));
    }
    for (int x = 0; x < run.width; ++x) details[x] = sums[x];
  }
};

// The modulation of a run, which may begin in the middle of a chroma pair. Valid until the next call.
class RunModulation {
 public:
  RunModulation(const WeightSumMap& map, ConstPlane<uint8_t> chroma, const CoarseChromaLUT& table)
      : mMap(map), mChroma(chroma), mGainOf{table} {}

  MapModulation<kCoarseChromaLutBits> operator()(Rect run) {
    // Gains are spread from the even column where the chroma pair starts. A run from column 5 has
    // a lead of 1: the gains start at column 4, and the returned pointer skips one so that index 0
    // is column 5. This is why mChromaGains has one element more than a run.
    const int lead = run.left % 2;
    mMap.spread({run.left, run.top}, run.width, mWeightSums.data());
    spreadChromaGains(mChroma, {run.left - lead, run.top / 2}, lead + run.width, mGainOf,
                      mChromaGains.data());
    return {{mWeightSums.data(), mChromaGains.data() + lead}};
  }

 private:
  WeightSumMap mMap;
  ConstPlane<uint8_t> mChroma;
  CoarseChromaLookup mGainOf;
  std::array<uint16_t, kRunColumns> mWeightSums;
  std::array<uint16_t, kRunColumns + 1> mChromaGains;
};

Unmodulated noModulation(Rect /*run*/) { return {}; }

template <typename Modulation>
void sharpenRun(const int16_t* details, const GenericRule rule, const Modulation modulation, int count,
                uint8_t* __restrict pixels) {
  int x = 0;
  // The narrow gain squares up to clip and adds 511 in 16 bits. At level 92 the clip is 253 and
  // this fits; at level 93 it is 255, and 255 x 255 + 511 = 65536 would wrap to 0.
  if (!rule.curve.fitsNarrowGain()) {
    for (; x < count; ++x) pixels[x] = rule.sharpen<WideGain>(pixels[x], details[x], modulation, x);
    return;
  }
  if constexpr (kHasNeon) x = neon::sharpenDetails(details, rule, modulation, count, pixels);
  // Finishes the columns that the vector loop left over, or does all of them without NEON.
  for (; x < count; ++x) pixels[x] = rule.sharpen<NarrowGain>(pixels[x], details[x], modulation, x);
}

template <typename DetailsOf, typename ModulationOf>
void sharpenStrip(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect strip, DetailsOf&& detailsOf,
                  ModulationOf&& modulationOf, SharpenStrength strength, const LumaThresholds& thresholds) {
  // The coring comes off first, in 32 bits. What is left may saturate, since the curve is flat out there.
  const int32_t coring = std::max<int32_t>(strength.coring, 0);
  // The rule's own coring is 0, as the details reach it with the coring already removed.
  const GenericRule rule{KneeCurve::ofLevel(strength.level), 0, thresholds};
  std::array<int32_t, kRunColumns> details;
  std::array<int16_t, kRunColumns> cored;
  for (int y = strip.top; y < strip.bottom(); ++y) {
    for (int left = strip.left; left < strip.right(); left += kRunColumns) {
      const Rect run{left, y, std::min(kRunColumns, strip.right() - left), 1};
      detailsOf(run, details.data());
      for (int x = 0; x < run.width; ++x) {
        // Moves the detail towards 0 by the coring and stops there: with coring 4, -9 becomes -5
        // and 3 becomes 0. Saturating first would lose detail: 40000 less 32767 leaves 7233, but 0
        // if it were cut to 32767 beforehand.
        cored[x] = saturate<int16_t>(details[x] - std::clamp(details[x], -coring, coring));
      }
      const Plane<uint8_t> pixels = destination.window(run);
      // The rule reads and writes the destination, so the source pixels must be there first. At
      // level 0 the gain is 0 and this copy is the result.
      copyPlane(source.window(run), pixels);
      sharpenRun(cored.data(), rule, modulationOf(run), run.width, pixels.data);
    }
  }
}

}  // namespace

void EdgeSharpenSep_process(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect strip,
                            Plane<int16_t> scratch, std::span<const int16_t> taps, SharpenStrength strength,
                            const LumaThresholds& thresholds) {
  sharpenStrip(source, destination, strip, BlurDetails(source, strip, scratch, taps), noModulation, strength,
               thresholds);
}

void EdgeSharpen_process(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect strip,
                         ConstPlane<int16_t> kernel, SharpenStrength strength,
                         const LumaThresholds& thresholds) {
  sharpenStrip(source, destination, strip, KernelDetails{source, kernel}, noModulation, strength, thresholds);
}

void EdgeSharpenSep_process_MA(ConstNv21 source, Plane<uint8_t> destination, Rect strip,
                               Plane<int16_t> scratch, const CoarseChromaLUT& chromaLut,
                               const WeightSumMap& weightSum, std::span<const int16_t> taps,
                               SharpenStrength strength, const LumaThresholds& thresholds) {
  sharpenStrip(source.luma, destination, strip, BlurDetails(source.luma, strip, scratch, taps),
               RunModulation(weightSum, source.chroma, chromaLut), strength, thresholds);
}

void EdgeSharpen_process_MA(ConstNv21 source, Plane<uint8_t> destination, Rect strip,
                            const CoarseChromaLUT& chromaLut, const WeightSumMap& weightSum,
                            ConstPlane<int16_t> kernel, SharpenStrength strength,
                            const LumaThresholds& thresholds) {
  sharpenStrip(source.luma, destination, strip, KernelDetails{source.luma, kernel},
               RunModulation(weightSum, source.chroma, chromaLut), strength, thresholds);
}

int16_t* SeperableComputeVecNoNeon(std::span<const int16_t> taps, const uint8_t*& samples, int16_t*& out) {
  constexpr int kColumns = 8;
  TapSums sums(kColumns, kBlurRowShift);
  // The samples must already include the reach on both sides: 7 taps read 14 samples, and the
  // eighth value uses samples[7] to samples[13].
  sums.addAlong(taps, {samples, taps.size() + kColumns - 1}, 0);
  sums.store(out);
  samples += kColumns;
  return out += kColumns;
}

}  // namespace arx
