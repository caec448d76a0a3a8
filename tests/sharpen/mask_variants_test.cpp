/*
 * Compares the single-scale sharpening kernels with each other and with a slow model that works
 * out one pixel at a time. FusedFrame or CoarseFrame makes the input, inStrips() runs a kernel on
 * three strips at the same time, and samePlane() compares the result with the model's plane or
 * another kernel's. The sizes go down to a single pixel, smaller than the reach of the taps, so
 * the repeated edges are covered too. A few tests use hand-worked step edges and spots, which do
 * not depend on the model.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fused_frame.h"
#include "runtime/strip_threads.h"
#include "sharpen/single_scale/binomial_mask.h"
#include "sharpen/single_scale/generic_mask.h"
#include "sharpen/single_scale/unsharp_mask.h"
#include "support/status.h"

namespace arx::test {
namespace {

using sharpen_model::Wide;

// The weights 1, 4, 6, 4, 1 times 32. They add up to 512, so a sum over them is brought back to
// pixel range by a shift of 9.
constexpr std::array<int16_t, 5> kBinomial{32, 128, 192, 128, 32};
// Fills the output before a kernel runs, so that pixels it leaves out or writes outside its window
// show up.
constexpr uint8_t kBlank = 77;
constexpr Size kSizes[] = {{1, 1}, {2, 3}, {7, 13}, {19, 4}, {45, 14}, {277, 6}};

struct Tuning {
  SharpenStrength strength;
  LumaThresholds dark{};
};

// Levels 92 and 93 lie on either side of the limit up to which narrow lanes are used, so both
// paths are taken.
constexpr Tuning kOrderedTunings[] = {{{0, 44}}, {{3, 92}, {60, 120, 200}}, {{1, 93}, {0, 0, 128}}};
constexpr Tuning kGenericTunings[] = {
    {{0, 44}},
    {{2, 92}, {200, 50, 120}},    // out of order: darkest, halved, darkest again, full
    {{1, 1600}, {60, 120, 200}},  // corrections beyond 16 bits
    {{INT16_MAX, 44}},
};

// Runs kernel(out, strip, scratch) on three strips at once, which share a stale scratch plane.
template <typename Kernel>
PlaneBuffer<uint8_t> inStrips(Size size, int scratchRows, Kernel kernel, int firstCut = 6) {
  // The random scratch stands for the leftovers of an earlier use: a kernel that reads a row
  // before filling it gives a wrong plane. At least one row is made, since kernels without a
  // scratch ask for none.
  auto out = flatPlane(size, kBlank);
  const auto scratch = randomPlane<int16_t>({size.width, std::max(scratchRows, 1)}, 9);
  // For a width of 45 the strips are 0 to 2, 2 to 6 and 6 to 45, so very narrow ones run beside a
  // wide one. For a width of 1 the cuts are 0, 1, 1, 1 and the last two strips are empty. Callers
  // that pass 5 make a strip start at an odd column, in the middle of a chroma pair.
  const int cuts[] = {0, std::min(2, size.width), std::min(firstCut, size.width), size.width};
  EXPECT_OK(vkt_create_threads_and_wait(3, [&](vexa_pthread_arg_t strip) {
    const int left = cuts[strip.index];
    kernel(out.view(), Rect{left, 0, cuts[strip.index + 1] - left, size.height}, scratch.view());
  }));
  return out;
}

// `inside` within the window, and blank around it.
PlaneBuffer<uint8_t> onlyWindow(ConstPlane<uint8_t> inside, Rect window) {
  auto plane = flatPlane(inside.size(), kBlank);
  copyPlane(inside.window(window), plane.window(window));
  return plane;
}

// A frame with a table of 32 x 32 gains, and the model of the kernels that take one.
struct CoarseFrame : FusedFrame {
  CoarseChromaLUT coarse;

  explicit CoarseFrame(Size size) : FusedFrame(size, size.width) {
    // Takes the first gains of the larger table. They are random anyway, so their old positions do
    // not matter.
    std::copy_n(table.begin(), coarse.size(), coarse.begin());
  }

  // Without a map step nothing is modulated.
  template <typename DetailAt>
  PlaneBuffer<uint8_t> model(DetailAt detailAt, const Tuning& tuning, int mapStep = 0) const {
    return makePlane(luma.size(), [&](int x, int y) {
      const int value = luma.at(x, y);
      const Wide detail = detailAt(x, y);
      // The middle range is asked first, which decides the result when the thresholds are out of
      // order. With {200, 50, 120} a value of 60 is below 200 but gets the halved gain, while 130
      // falls through to the darkest shift.
      const bool isHalved = value >= tuning.dark[1] && value < tuning.dark[2];
      Wide gain = sharpen_model::kneeGain(detail, tuning.strength.coring, tuning.strength.level) >>
                  (isHalved ? 1 : sharpen_model::darkShift(value, tuning.dark));
      if (mapStep != 0) {
        // The halving comes before the table's gain because the order shows in the rounding. A
        // gain of 2 with a table entry of 150 becomes 1, then 150 / 256 rounds to 1; the other way
        // round, 300 / 256 rounds to 1 and is halved to 0.
        if (adaptation(mapStep).weightSumAt(x, y) < 512) gain >>= 1;
        // V lies in the even column of a pair and U in the odd one. Clamping covers a last pair
        // that is cut off. V selects the table row and U the column: 100 and 20 give 12 * 32 + 2 =
        // 386.
        const int v = chroma.clampedAt(x & ~1, y / 2), u = chroma.clampedAt(x | 1, y / 2);
        gain = rounded(gain * coarse[v / 8 * 32 + u / 8], 8);
      }
      return sharpen_model::moved(value, detail, gain);
    });
  }

  auto blurDetails(std::span<const int16_t> taps) const {
    // Holds the frame and a view of the taps, not copies, so both must outlive the returned
    // function.
    return [this, taps](int x, int y) { return sharpen_model::blurDetail(luma, taps, x, y); };
  }
};

TEST(MaskVariants, AgreeOnEqualTaps) {
  for (const Size size : kSizes) {
    const CoarseFrame f(size);
    for (const Tuning& t : kOrderedTunings) {
      SCOPED_TRACE(t.strength.level);
      const auto five = inStrips(size, kUnsharpScratchRows, [&](auto... strip) {
        EdgeSharpen_Sep_process_5x5(f.luma, strip..., {kBinomial, t.strength.coring, t.strength.level},
                                    t.dark);
      });
      const auto seven = inStrips(size, kUnsharp7x7ScratchRows, [&](auto... strip) {
        // Takes no taps, so agreeing with the 5x5 kernel shows that its blur is that of the five
        // binomial taps. The same goes for the 11x11 kernel, which is held against the model
        // because it adapts to chroma and weight as well.
        EdgeSharpen_Sep_process_7x7(f.luma, strip..., t.strength, t.dark);
      });
      const auto generic = inStrips(size, kBinomial.size(), [&](auto... strip) {
        EdgeSharpenSep_process(f.luma, strip..., kBinomial, t.strength, t.dark);
      });
      EXPECT_TRUE(samePlane(seven, five));
      EXPECT_TRUE(samePlane(generic, five));

      const auto eleven = inStrips(size, kAdaptiveUnsharp11x11ScratchRows, [&](auto... strip) {
        EdgeSharpenSep_process_11x11_MA_SF16(f.image(), strip..., f.coarse, f.weightSum, t.strength, t.dark);
      });
      EXPECT_TRUE(samePlane(eleven, f.model(f.blurDetails(kBinomial), t, kHalfMapStep)));
    }
  }
}

TEST(MaskVariants, RowPassesAgreeOnAStepEdge) {
  const auto step = makePlane({16, 1}, [](int x, int) { return x < 8 ? 100 : 200; });
  const std::span<const uint8_t> row(step.data, 16);
  // The row pass shifts by 6 and not by 9, which keeps three more bits: flat 100 becomes 800. At
  // column 6 just the outermost tap touches the bright side, so (480 * 100 + 32 * 200) / 64 = 850.
  constexpr std::array<int16_t, 8> kFromColumn4{800, 800, 850, 1050, 1350, 1550, 1600, 1600};
  std::array<int16_t, 8> seven{}, eleven{}, generic{};
  SeparableComputeRow7(row, 4, 8, seven.data());
  SeparableComputeRow11(row, 4, 8, eleven.data());
  // Five taps centred on column 4 begin two columns earlier. The function makes eight values per
  // call and moves both pointers on by eight, ready for the next call.
  const uint8_t* samples = &row[2];
  int16_t* out = generic.data();
  EXPECT_EQ(SeperableComputeVecNoNeon(kBinomial, samples, out), generic.data() + 8);
  EXPECT_EQ(out, generic.data() + 8);
  EXPECT_EQ(samples, &row[10]);
  for (const auto& pass : {seven, eleven, generic}) EXPECT_EQ(pass, kFromColumn4);
}

TEST(RampMask, EqualsTheModel) {
  constexpr LumaThresholds kDark{100, 50, 200};
  // 257 is the last slope for narrow lanes.
  constexpr SharpenRamp kRamps[] = {
      {4, 40, 32}, {0, 32767, 257}, {0, 32767, 258}, {9, 900, INT32_MAX}, {0, 9, 0}};
  for (const Size size : kSizes) {
    const FusedFrame frame(size, 1);
    for (const SharpenRamp ramp : kRamps) {
      const auto expected = makePlane(size, [&](int x, int y) {
        const int luma = frame.luma.at(x, y);
        const Wide detail = sharpen_model::blurDetail(frame.luma, kBinomial, x, y);
        // A blur detail is at most 255, and 255 * 257 = 65535 is the largest product that fits 16
        // bits, while 258 gives 65790. The product with INT32_MAX needs the wide type. Details
        // below the coring give a negative product, which is limited to no gain.
        const Wide gain =
            sharpen_model::limited(((std::abs(detail) - ramp.coring) * ramp.slope) >> 4, 0, ramp.clip);
        return sharpen_model::moved(luma, detail, gain >> sharpen_model::darkShift(luma, kDark));
      });
      const auto actual = inStrips(size, kUnsharp11x11ScratchRows, [&](auto... strip) {
        EdgeSharpen_Sep_process_11x11(frame.luma, strip..., ramp, kDark);
      });
      EXPECT_TRUE(samePlane(actual, expected)) << ramp.slope;
    }
  }
}

TEST(RampMask, SteepensAStepEdgeInPlace) {
  auto plane = makePlane({16, 12}, [](int x, int) { return x < 8 ? 100 : 200; });
  EdgeSharpen_Sep_process_11x11(plane, plane, plane.bounds(),
                                flatPlane<int16_t>({16, kUnsharp11x11ScratchRows}, 0),
                                {.coring = 4, .clip = 40, .slope = 32}, {32, 64, 96});
  // At column 6 the blur is 106, so the detail is -6 and the gain (6 - 4) * 32 / 16 = 4, which
  // gives 96. At column 7 the detail is -31 and the gain 54, which the clip holds to 40, hence 60.
  // The bright side mirrors this, and no pixel is below the dark limits.
  constexpr int kFromColumn5[] = {100, 96, 60, 240, 204, 200};
  EXPECT_TRUE(samePlane(
      plane, makePlane({16, 12}, [&](int x, int) { return kFromColumn5[std::clamp(x - 5, 0, 5)]; })));
}

TEST(AdaptiveMask11x11, CarriesOnToTheBottom) {
  const CoarseFrame f({30, 16});
  const Tuning& t = kOrderedTunings[0];
  auto out = flatPlane(f.luma.size(), kBlank);
  // The strip asks for 8 rows from row 3, but the kernel goes on to the bottom of the plane and
  // writes 13. Callers cannot use the height to protect the rows below.
  EdgeSharpenSep_process_11x11_MA_SF16(f.image(), out, {4, 3, 19, 8},
                                       flatPlane<int16_t>({30, kAdaptiveUnsharp11x11ScratchRows}, 0),
                                       f.coarse, f.weightSum, t.strength, t.dark);
  EXPECT_TRUE(samePlane(out, onlyWindow(f.model(f.blurDetails(kBinomial), t, kHalfMapStep), {4, 3, 19, 13})));
}

TEST(GenericMask, SeparableEqualsTheModel) {
  const std::vector<int16_t> kTaps[] = {
      {}, {512}, {60, 200, 180, 72}, {-9, 20, 50, 90, 170, 100, 70, 30, -9}};
  for (const Size size : kSizes) {
    const CoarseFrame f(size);
    for (const auto& taps : kTaps) {
      // No more scratch rows are needed than the plane has, even for nine taps. Even tap counts,
      // zero included, go with a map step of 11, so that an odd step is met as well.
      const int rows = std::min<int>(taps.size(), size.height), mapStep = taps.size() % 2 ? 16 : 11;
      for (const Tuning& t : kGenericTunings) {
        SCOPED_TRACE(testing::Message() << taps.size() << " taps, level " << t.strength.level);
        const auto plain = [&](auto... strip) {
          EdgeSharpenSep_process(f.luma, strip..., taps, t.strength, t.dark);
        };
        const auto adaptive = [&](auto... strip) {
          EdgeSharpenSep_process_MA(f.image(), strip..., f.coarse, {f.weightSum, mapStep}, taps, t.strength,
                                    t.dark);
        };
        EXPECT_TRUE(samePlane(inStrips(size, rows, plain, 5), f.model(f.blurDetails(taps), t)));
        EXPECT_TRUE(samePlane(inStrips(size, rows, adaptive, 5), f.model(f.blurDetails(taps), t, mapStep)));
      }
    }
  }
}

TEST(GenericMask, EvenTapsReachTheRowBelowTheStrip) {
  const CoarseFrame f({30, 16});
  // Four taps cannot lie evenly about a row, so one side reaches further. The last tap holds 282
  // of the 512, so a wrong row there changes the result clearly.
  constexpr int16_t kTaps[] = {30, 100, 100, 282};
  const Tuning& t = kGenericTunings[0];
  const Rect window{3, 4, 21, 5};
  auto out = flatPlane(f.luma.size(), kBlank);
  EdgeSharpenSep_process(f.luma, out, window, randomPlane<int16_t>(out.size(), 1), kTaps, t.strength, t.dark);
  EXPECT_TRUE(samePlane(out, onlyWindow(f.model(f.blurDetails(kTaps), t), window)));
}

TEST(GenericMask, NonSeparableEqualsTheModel) {
  // The last kernel gives details beyond 16 bits.
  const PlaneBuffer<int16_t> kKernels[] = {
      makePlane<int16_t>({3, 3}, [](int x, int y) { return x == 1 && y == 1 ? 512 : -64; }),
      randomPlane<int16_t>({4, 2}, 1, -60, 60), randomPlane<int16_t>({1, 6}, 2, -60, 60),
      randomPlane<int16_t>({3, 2}, 3, 20000, INT16_MAX)};
  for (const Size size : kSizes) {
    const CoarseFrame f(size);
    for (const auto& kernel : kKernels) {
      // The anchor is (size - 1) / 2 rounded down, so even kernels lean right and down: four
      // columns cover x - 1 to x + 2, and two rows cover y and y + 1. The kernel's sum is itself
      // the detail here; no blur is subtracted from the pixel. The heaviest kernel can reach 6 *
      // 32767 * 255 / 512, about 97900.
      const auto detailAt = [&](int x, int y) {
        Wide sum = 0;
        for (int j = 0; j < kernel.height; ++j) {
          for (int i = 0; i < kernel.width; ++i)
            sum += kernel.at(i, j) *
                   f.luma.clampedAt(x - (kernel.width - 1) / 2 + i, y - (kernel.height - 1) / 2 + j);
        }
        return rounded(sum, 9);
      };
      for (const Tuning& t : kGenericTunings) {
        SCOPED_TRACE(testing::Message() << kernel.size() << ", level " << t.strength.level);
        const auto plain = [&](auto out, Rect strip, auto) {
          EdgeSharpen_process(f.luma, out, strip, kernel, t.strength, t.dark);
        };
        const auto adaptive = [&](auto out, Rect strip, auto) {
          EdgeSharpen_process_MA(f.image(), out, strip, f.coarse, {f.weightSum}, kernel, t.strength, t.dark);
        };
        EXPECT_TRUE(samePlane(inStrips(size, 0, plain, 5), f.model(detailAt, t)));
        EXPECT_TRUE(samePlane(inStrips(size, 0, adaptive, 5), f.model(detailAt, t, kHalfMapStep)));
      }
    }
  }
}

TEST(GenericMask, CopiesWithoutAKernelAndKeepsAHighlightWhite) {
  const auto spot = makePlane({12, 5}, [](int x, int y) { return x == 4 && y == 2 ? 110 : 100; });
  auto out = flatPlane(spot.size(), kBlank);
  EdgeSharpen_process(spot, out, spot.bounds(), {}, {0, 44}, {});
  EXPECT_TRUE(samePlane(out, spot));

  // This level's correction lies between 2^15 and 2^16.
  EdgeSharpen_process(spot, out, spot.bounds(), flatPlane<int16_t>({1, 1}, 512), {0, 1600}, {});
  // Read as a signed 16-bit number, such a correction would be negative and turn the pixels black.
  EXPECT_TRUE(samePlane(out, flatPlane(spot.size(), 255)));
}

}  // namespace
}  // namespace arx::test
