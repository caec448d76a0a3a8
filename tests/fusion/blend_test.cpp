/*
 * Compares the weighted accumulation of frames, and its division by the summed weights, with
 * formulas evaluated pixel by pixel. The first test sends the same data along two routes, blending
 * followed by a separate division and one pass that does both in place, and expects equal images.
 * The second probes the rounding of the division, and the last runs the whole chain from warp to
 * fused output. Planes start with random or odd values, so an element that a pass skips or handles
 * twice shows up.
 */
#include "fusion/blend.h"

#include <gtest/gtest.h>

#include <vector>

#include "fusion/blend_weights.h"
#include "fusion/border_fade.h"
#include "fusion/frame_error.h"
#include "fusion/warp.h"
#include "support/planes.h"
#include "support/status.h"

namespace arx::test {
namespace {

// The seeds are fixed, so two objects of the same size and bound start with equal contents; one
// can stay untouched as the record of what a pass added to.
struct Sums {
  Sums(Size size, int largest)
      : luma(randomPlane<uint32_t>(size, 5, 0, largest)),
        chroma(randomPlane<uint32_t>(Nv21::chromaSize(size), 6, 0, largest)) {}

  Accumulators view() const { return {luma, chroma}; }

  PlaneBuffer<uint32_t> luma, chroma;
};

TEST(Blend, EveryPassEqualsTheFormula) {
  // With a step of 16, column 45 of the 46 wide image rounds to (45 * 16 + 16) >> 5 = 23, the last
  // column of its 24 wide map. Column 43 of the 44 wide image rounds to 22, beyond its 22 wide
  // map, and has to be clamped to 21.
  const struct {
    Size size, map;
    int step;
  } cases[] = {{{46, 14}, {24, 8}, 16},
               {{44, 12}, {22, 6}, 16},
               {{540, 7}, {270, 4}, 16},
               {{46, 14}, {30, 9}, 21},
               {{44, 12}, {11, 3}, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    const Size size = c.size;
    // The parts cover the image once. Row 3 is odd, so the cut runs through chroma row 1, which
    // belongs to luma rows 2 and 3; the sums come out right only if that row is added exactly
    // once.
    const Rect parts[] = {
        {0, 0, 6, size.height}, {6, 0, size.width - 6, 3}, {6, 3, size.width - 6, size.height - 3}};
    std::vector<int32_t> offsets(size.width);
    fillColumnOffsets(offsets, c.step, c.map.width);
    const MapStepping stepping{c.step, offsets};
    // The first two images are equal, as the in-place pass uses its frame as output too. The third
    // differs, so that pixels left undivided are noticed.
    const Nv21Buffer frame = randomImage(size, 1), overwritten = randomImage(size, 1),
                     divided = randomImage(size, 2);
    const auto weights = randomPlane<uint16_t>(c.map, 3, 0, 2047),
               weightSum = randomPlane<uint16_t>(c.map, 4, 0, 6000);
    // A weight sum of zero must act as a divisor of one, as the expected quotient below has it.
    weightSum.at(4, 1) = 0;

    const Sums before(size, 500000), added(size, 500000), merged(size, 500000), seeded(size, 9);
    for (const Rect rect : parts) {
      vkt_blendFrame({frame, seeded.view(), weights, stepping, true}, rect);
      vkt_blendFrame({frame, added.view(), weights, stepping}, rect);
      vkt_normalize(added.view(), weightSum, divided, rect, stepping);
      vkt_blendFrame({overwritten, merged.view(), weights, stepping, false, weightSum, overwritten}, rect);
    }

    for (const bool chroma : {false, true}) {
      const auto of = [chroma](auto image) { return chroma ? image.chroma : image.luma; };
      // Both bytes of a chroma pair take the weight of the pair's even luma column, and chroma row
      // y that of luma row 2y. With a step of 21, luma column 5 reads map column (105 + 16) >> 5 =
      // 3.
      const auto mapValue = [&](ConstPlane<uint16_t> map, int x, int y) -> uint32_t {
        return map.clampedAt(((chroma ? x & ~1 : x) * c.step + 16) >> 5,
                             ((chroma ? 2 * y : y) * c.step + 16) >> 5);
      };
      const Plane<uint8_t> samples = of(frame.view());
      const auto sums = makePlane<uint32_t>(samples.size(), [&](int x, int y) {
        return of(before.view()).at(x, y) + samples.at(x, y) * mapValue(weights, x, y);
      });
      EXPECT_TRUE(samePlane(of(added.view()), sums));
      // The seeding pass drops the earlier sums and weights every sample with the map's first
      // element, whatever the rest of the map holds.
      EXPECT_TRUE(samePlane(of(seeded.view()), makePlane<uint32_t>(samples.size(), [&](int x, int y) {
                              return samples.at(x, y) * weights.at(0, 0);
                            })));
      EXPECT_TRUE(samePlane(of(divided.view()), makePlane(samples.size(), [&](int x, int y) {
                              return std::min(sums.at(x, y) / std::max(mapValue(weightSum, x, y), 1u), 255u);
                            })));
    }
    EXPECT_TRUE(sameImage(overwritten, divided));
  }
}

// Column 2k holds k * divisor and column 2k - 1 one less, so the quotient must step exactly there:
// columns 3 and 4 hold 2 * divisor - 1 and 2 * divisor and give 1 and 2. The quotients run on to
// 257, past the clamp at 255.
TEST(Blend, TheDivisionIsExactAroundEveryMultiple) {
  const Size size{2 * 258, 1};
  const Nv21Buffer output = flatImage({size.width, 2}, 0);
  // Shrinks the divisor by about a fortieth at a time; below 40 the step is one, so each small
  // divisor is tried.
  for (uint32_t divisor = 65535; divisor > 0; divisor -= divisor / 40 + 1) {
    const auto sums = makePlane<uint32_t>(size, [&](int x, int) { return (x + 1) / 2 * divisor - x % 2; });
    // Column 511 expects 255 anyway, and the largest possible sum must saturate to it as well.
    sums.at(size.width - 5, 0) = UINT32_MAX;
    vkt_normalize({sums, {}}, flatPlane<uint16_t>({1, 1}, divisor), output, Rect::of(size));
    ASSERT_TRUE(
        samePlane(output.luma.rows(0, 1), makePlane(size, [](int x, int) { return std::min(x / 2, 255); })))
        << divisor;
  }
}

// When all frames agree, the weighted mean of equal samples is the sample itself, so fusing must
// not change the warped reference.
TEST(Fusion, IdenticalFramesGiveTheWarpedReferenceBack) {
  constexpr int kFrames = 4;
  const Nv21Buffer frame = randomImage({60, 50}, 1);
  const GridMapping mapping{{}, gridStepOf(1.5f), {}};
  const Size size{90, 74}, map = halfMapSize(size);
  const Rect all = Rect::of(size), wholeMap = Rect::of(map);

  const Nv21Buffer warped = flatImage(size, 0), fused = flatImage(size, 0);
  const auto referenceBytes = flatPlane({3 * map.width, map.height}, 0), classes = flatPlane(map, 3);
  const ReferenceMaps reference = ReferenceMaps::packed(referenceBytes.data, map);
  const auto error = flatPlane<uint16_t>(map, 9), weights = flatPlane<uint16_t>(map, kReferenceBlendWeight);
  // The seeding pass below already counts the reference, so the weight sum starts with its weight
  // and not with zero.
  const auto weightSum = copyOf(weights);
  const Sums sums(size, 9);
  AccumulateOutput_process_bilinear(frame, warped, all, mapping);
  vkt_blendFrame({warped, sums.view(), weights, {}, true}, all);
  vkt_measureFrameError(warped, reference, wholeMap, kHalfMapStep);
  NoiseEstimate noise;
  ASSERT_OK(Estimate_Noise(frame, frame, {{}, Rect::of(frame.size())}, noise));

  for (int i = 1; i < kFrames; ++i) {
    vkt_measureFrameError(warped, reference, error, wholeMap, kHalfMapStep, noise);
    vkt_errorFilter(error, classes, wholeMap, noise.noise_level);
    vkt_computeBlendWeight(classes, weights, weightSum, wholeMap);
    // Must come before the blend, since it lowers both the weights and their sum; samples blended
    // with unfaded weights would no longer match the divisor.
    ASSERT_OK(vkt_blurEdges(weights, weightSum, findValidRegion(frame.size(), size, mapping), kHalfMapStep));
    BlendPass pass{.frame = warped, .sums = sums.view(), .weights = weights, .output = fused};
    // Division waits for the last frame, when the sums and the weight sum cover the same frames.
    if (i == kFrames - 1) pass.weightSum = weightSum;
    vkt_blendFrame(pass, all);
  }
  EXPECT_EQ(weightSum.at(10, 10), kFrames * kReferenceBlendWeight);
  EXPECT_TRUE(sameImage(fused, warped));
}

}  // namespace
}  // namespace arx::test
