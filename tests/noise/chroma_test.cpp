// The chroma medians, the pyramid and the filter made of both.
#include "noise/chroma_filter.h"
#include "noise/chroma_pyramid.h"
#include "noise/median.h"
#include "support/noise_model.h"
#include "support/status.h"

namespace arx::test {
namespace {

using Thresholds = std::array<uint8_t, 3>;

// Faint noise, with spikes large enough to saturate a detail.
PlaneBuffer<uint8_t> spikyPlane(Size size) {
  Random random(7);
  return makePlane(size, [&](int, int y) {
    const int sample = random.between(0, 9) == 0 ? random.between(0, 255) : random.between(0, 30);
    // The noise flips between the dark and the bright end every six rows: a sample of 20 stays 20
    // in rows 0 to 5 and becomes 235 in rows 6 to 11, which leaves a steep step between bands.
    return y % 12 < 6 ? sample : 255 - sample;
  });
}

// A border of 77 with `inner` at `region`.
PlaneBuffer<uint8_t> framed(ConstPlane<uint8_t> inner, Rect region, Size size) {
  // Outputs compared with a frame start out filled with the same 77, so a write outside the region
  // shows up as a mismatch too.
  auto plane = flatPlane(size, 77);
  copyPlane(inner, plane.window(region));
  return plane;
}

TEST(ChromaMedian, EqualsASortAndWritesOnlyItsRegion) {
  for (const Size size :
       {Size{4, 3}, Size{6, 2}, Size{6, 3}, Size{32, 4}, Size{34, 5}, Size{40, 3}, Size{102, 7}}) {
    const auto source = randomPlane(size, 1);
    // The result extends three pairs and two rows past the source, so the filter must supply
    // samples beyond its edges.
    const Size padded{size.width + 6, size.height + 2};
    for (const Size window : {Size{3, 3}, Size{3, 5}, Size{3, 2}, Size{5, 3}, Size{1, 1}}) {
      const auto medians = modelChromaMedian(source, padded, window);
      // The second region starts in the middle of a pair. The third runs past the source: at width
      // 4 it covers bytes 4 to 7, none of which the source has.
      for (const Rect region : {Rect::of(padded), Rect{1, 1, size.width - 2, 2}, Rect{4, 0, size.width, 1}}) {
        const auto out = flatPlane(padded, 77);
        sr_median_filter_2(source, out, region, window);
        EXPECT_TRUE(samePlane(out, framed(medians.window(region), region, padded)))
            << window << ", " << region;
      }
    }
  }
}

// Colour that changes down the plane comes out unchanged in its first and last rows, as it does inside, and a
// speck in one of them still goes.
TEST(ChromaMedian, KeepsTheEdgeRowsOfColourThatChangesDownThePlane) {
  const Size size{70, 7};  // whole vector steps and a tail
  const int last = size.height - 1;
  const struct {
    const char* name;
    // A lambda converts to a function pointer only if it captures nothing, so the last row comes
    // in as an argument.
    int (*valueAt)(int channel, int y, int last);
    bool specks;
  } kCases[] = {
      {"ramp down", [](int channel, int y, int) { return channel ? 200 - 3 * y : 40 + 5 * y; }, false},
      {"ramp up",
       [](int channel, int y, int last) { return channel ? 200 - 3 * (last - y) : 40 + 5 * (last - y); },
       false},
      {"step after the first row and before the last",
       [](int channel, int y, int last) {
         // The even channel holds 90, then 160, then 30. Mirroring the plane about row 0 would put
         // 160 on both sides of the 90, and a 3 by 3 median there would give 160 instead of 90.
         return (y == 0 ? 90 : y == last ? 30 : 160) + 50 * channel;
       },
       false},
      {"flat, with a speck in each edge row", [](int channel, int, int) { return 90 + 50 * channel; }, true},
  };
  for (const auto& [name, valueAt, specks] : kCases) {
    const auto clean = makePlane(size, [&](int x, int y) { return valueAt(x % 2, y, last); });
    auto source = copyOf(clean);
    if (specks) {
      // Byte 20 is even and byte 41 odd, so each channel gets one speck: 90 becomes 255 and 140
      // becomes 0.
      source.at(20, 0) = 255;
      source.at(41, last) = 0;
    }
    for (const Size window : {Size{3, 3}, Size{5, 5}}) {
      const auto out = flatPlane(size, 77);
      sr_median_filter_2(source, out, Rect::of(size), window);
      EXPECT_TRUE(samePlane(out, clean)) << name << ", " << window;
    }
  }
}

// The running histogram's median follows a sort as its window slides across.
TEST(ChromaMedian, RunningHistogramFollowsASort) {
  const auto source = randomPlane({40, 5}, 3);
  const Size window{3, 5};
  const int rank = window.area() / 2;
  RunningMedian running;
  setFirstWindow(running, source, {1, 0}, window, rank);
  // Steps of two bytes from byte 1 keep the window in the odd channel.
  for (int x = 1;; x += 2) {
    ASSERT_EQ(running.median, sortedMedian(source, {x, 0}, window, 2)) << "from byte " << x;
    // The window holds bytes x, x + 2 and x + 4, so the column to enter is x + 6. From x = 33 that
    // is byte 39, the last of 40; at x = 35 none is left.
    if (x + 2 * window.width >= source.width) break;
    for (int y = 0; y < window.height; ++y) {
      for (const auto& [sample, change] :
           {std::pair{source.at(x, y), -1}, {source.at(x + 2 * window.width, y), 1}}) {
        running.count[sample] += change;
        // The count of smaller samples is kept against the previous window's median until both
        // columns are exchanged; a sample equal to that median changes its histogram entry alone.
        // updateMedian needs both up to date to bring the median back to the rank.
        if (sample < running.median) running.below += change;
      }
    }
    updateMedian(running, rank);
  }
}

TEST(ChromaMedian, SortingFormFiltersTwoChannelsOfAPixel) {
  const auto source = randomPlane({24, 6}, 2, 250, 255);
  for (const int step : {1, 2}) {
    // With step 1 both bytes of a pixel are filtered. With step 2 a pixel has three bytes, and x %
    // 3 % 2 gives 0, 1, 0: the outer two are filtered and the middle one keeps the output's 0.
    const int pixel = step + 1;
    const auto out = flatPlane({18, 4}, 0);
    // The region starts one pixel and one row in, so a window whose corner is (x, y) in the source
    // is centred on output (x, y). Even with three-byte pixels it ends at byte 21 of 24, which
    // leaves room for the right neighbour.
    sr_median_filter(source, {pixel, 1, 18, 4}, out, step);
    EXPECT_TRUE(samePlane(out, makePlane(out.size(), [&](int x, int y) {
                            return x % pixel % step == 0 ? sortedMedian(source, {x, y}, {3, 3}, pixel) : 0;
                          })));
  }
}

TEST(ChromaMedian, BytesCompareUnsigned) {
  // As a signed byte 200 would be -56 and sort below 1.
  EXPECT_EQ(compareChar(1, 200), -1);
  EXPECT_EQ(compareChar(200, 1), 1);
  EXPECT_EQ(compareChar(9, 9), 0);
}

TEST(ChromaFilter, EqualsTheModelInAWindowAndInPlace) {
  const std::pair<Thresholds, bool> kSettings[] = {
      {{0, 0, 0}, true}, {{9, 6, 4}, false}, {{5, 3, 2}, true}, {{0, 0, 1}, false}, {{200, 255, 0}, false}};
  for (const Size size : {Size{2, 1}, Size{6, 3}, Size{16, 8}, Size{50, 9}, Size{150, 23}}) {
    const auto source = spikyPlane(size);
    const Rect window{2, 1, size.width, size.height};
    const Size frame{size.width + 6, size.height + 1};
    for (const auto& [thresholds, median] : kSettings) {
      SCOPED_TRACE(testing::Message() << size << ", threshold " << int{thresholds[0]});
      const auto expected = framed(modelChromaFilter(source, thresholds, median), window, frame);
      // The run in place matches only if no sample is overwritten while a later step still needs
      // its original value.
      const auto apart = flatPlane(frame, 77), inPlace = framed(source, window, frame);
      ASSERT_OK(sr_cnf_process(source, apart.window(window), thresholds, median));
      ASSERT_OK(sr_cnf_process(inPlace.window(window), inPlace.window(window), thresholds, median));
      EXPECT_TRUE(samePlane(apart, expected));
      EXPECT_TRUE(samePlane(inPlace, expected));
    }
  }
}

TEST(ChromaFilter, KeepsAFlatColourAtTheWidestGrid) {
  // The chroma is 6145 pairs by 3 rows, so neither direction halves evenly.
  const auto image = flatImage({12290, 6}, 0, 200, 31);
  const auto out = flatPlane(image.chroma.size(), 0);
  ASSERT_OK(sr_cnf_process(image.chroma, out, Thresholds{8, 8, 8}, true));
  EXPECT_TRUE(samePlane(out, image.chroma));
}

// With every detail kept, the rebuilt plane is the source up to the rounding of each level, out to its last
// pair and row: there too every sample lies between samples that the levels hold. A ramp's details are all
// cleared, yet it comes through whole, for beyond each edge the plane goes on as it went.
TEST(ChromaFilter, RebuildsTheSourceOutToItsEdges) {
  const struct {
    int noise;
    Thresholds thresholds;
  } kSettings[] = {{20, {1, 1, 1}}, {0, {12, 8, 5}}};
  for (const Size size :
       {Size{16, 8}, Size{34, 5}, Size{50, 9}, Size{96, 32}, Size{150, 23}, Size{162, 30}}) {
    for (const auto& [noise, thresholds] : kSettings) {
      Random random(5);
      const auto source = makePlane(size, [&](int x, int y) {
        // The largest value is 40 + 2 * 80 + 20 = 220, in the 162-byte plane, so no sample
        // saturates.
        return (x % 2 ? 40 + 4 * y : 40 + 2 * (x / 2)) + random.between(0, noise);  // V rises across, U down
      });
      const auto out = flatPlane(size, 0);
      ASSERT_OK(sr_cnf_process(source, out, thresholds, false));
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
          ASSERT_LE(std::abs(out.at(x, y) - source.at(x, y)), 2)
              << size << ", threshold " << int{thresholds[0]} << ", at byte " << x << ", row " << y;
        }
      }
    }
  }
}

TEST(ChromaFilter, WritesNothingWhenSwitchedOffOrOutOfMemory) {
  const auto source = spikyPlane({32, 8});
  const auto plane = copyOf(source);
  // The source is all zeros, so even a plain copy into the plane would be noticed.
  ASSERT_OK(sr_cnf_process(flatPlane(source.size(), 0), plane, Thresholds{}, false));
  EXPECT_TRUE(samePlane(plane, source));

  for (const Thresholds thresholds : {Thresholds{}, Thresholds{9, 9, 9}}) {
    // A successful call filters the plane in place, so it is refilled before the next thresholds.
    copyPlane(source, plane.view());
    // Each pass fails the next allocation, until nth exceeds the number the call makes and it
    // succeeds. Comparing the status with whether a failure happened catches an ignored failure as
    // well as an error without one.
    for (int nth = 1;; ++nth) {
      ScopedFailure failure(Resource::kMemory, nth);
      const Status status = sr_cnf_process(plane, plane, thresholds, true);
      ASSERT_EQ(failed(status), failure.happened());
      if (!failed(status)) break;
      EXPECT_TRUE(samePlane(plane, source));
    }
  }
}

TEST(ChromaPyramid, StripsBuildAndCombineAnyNumberOfLevels) {
  const Size size{96, 32};
  const auto source = spikyPlane(size);
  for (const int count : {2, 3, 4}) {
    SCOPED_TRACE(count);
    std::vector<PlaneBuffer<uint8_t>> planes;
    PlaneBuffer<uint8_t> input = copyOf(source);
    for (int level = 0; level < count; ++level) {
      auto lowPass = flatPlane({input.width / 2, input.height / 2}, 0);
      planes.push_back(flatPlane(input.size(), 0));
      const cnf_level_job_t job{{input, lowPass, planes.back(), 6, level == count - 1}, {input.bounds(), 10}};
      for (int strip = 0; strip < 4; ++strip) ASSERT_OK(vkt_cnfpyr_filter_level(job, {strip, 4}));
      // The low pass can become the next input only after all four strips have written their part
      // of it.
      input = std::move(lowPass);
    }

    const std::vector<ConstPlane<uint8_t>> levels(planes.begin(), planes.end());
    // The region starts at an odd byte and row and reaches the bottom right corner: 5 + 91 = 96
    // and 3 + 29 = 32.
    const Rect region{5, 3, 91, 29};
    const auto out = flatPlane(size, 77);
    for (int strip = 0; strip < 4; ++strip)
      ASSERT_OK(vkt_cnfpyr_combine({levels, out, {region, 11}}, {strip, 4}));
    const auto expected =
        modelChromaCombine(modelChromaLevels(source, size, std::vector<uint8_t>(count, 6)), size);
    EXPECT_TRUE(samePlane(out, framed(expected.window(region), region, size)));
  }
}

TEST(ChromaPyramid, ALevelCanStartAtAnyPair) {
  const auto source = spikyPlane({64, 4});
  const auto whole = flatPlane(source.size(), 0), part = flatPlane({38, 4}, 0),
             lowPass = flatPlane({20, 2}, 0);
  ASSERT_OK(filterLevel({source.window({2, 0, 62, 4}), {}, whole, 3}, {0, 0, 62, 4}));
  // Source byte 6 is byte 4 of the window above, which starts at byte 2; hence the offset in the
  // comparison. The 19 pairs halve to 10, so the low pass is 20 bytes wide. The first call passes
  // an empty one, and the details must still agree.
  ASSERT_OK(filterLevel({source, lowPass, part, 3}, {6, 0, 38, 4}));
  EXPECT_TRUE(samePlane(part, whole.window({4, 0, 38, 4})));
}

}  // namespace
}  // namespace arx::test
