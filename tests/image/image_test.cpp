/*
 * Exercises the arithmetic, plane storage and synthetic scenes that image code builds on. Small
 * exact values pin rounding and saturation at their limits, and address comparisons show that a
 * window looks into its parent's pixels instead of copying them. Allocation is driven into failure
 * both by an impossible size and by an injected fault, after which the buffer has to read as
 * empty. Scenes are shot at rest, moved, turned and with noise, and each shot is compared with the
 * resting one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "image/buffer.h"
#include "image/fixed_point.h"
#include "support/planes.h"
#include "support/scene.h"
#include "support/status.h"

namespace arx::test {
namespace {

// The result is floor(value / 2^shift + 1/2): 24/16 = 1.5 gives 2, -1.5 gives -1 and -25/16 =
// -1.5625 gives -2. A shift of 0 has no half to add. For the uint8_t 255 the sum 256 needs more
// than eight bits before it is halved to 128.
TEST(FixedPoint, RoundsHalvesUpward) {
  EXPECT_EQ(roundShift(24, 4), 2);
  EXPECT_EQ(roundShift(-24, 4), -1);
  EXPECT_EQ(roundShift(-25, 4), -2);
  EXPECT_EQ(roundShift(7, 0), 7);
  EXPECT_EQ(roundShift(uint8_t{255}, 1), 128);
  EXPECT_EQ(roundShift(int64_t{3} << 39, 40), 2);
}

TEST(FixedPoint, SaturatesAcrossSignsAndWidths) {
  EXPECT_EQ(saturate<uint8_t>(-1), 0);
  // The unsigned maximum must saturate upward; read as a signed -1 it would give 0.
  EXPECT_EQ(saturate<uint8_t>(0xFFFFFFFFu), 255);
  EXPECT_EQ(saturate<int16_t>(-40000), -32768);
  EXPECT_EQ(saturate<int32_t>(0xFFFFFFFFu), INT32_MAX);
  EXPECT_EQ(saturate<uint32_t>(-5), 0u);
  EXPECT_EQ(saturate<int32_t>(INT64_MIN), INT32_MIN);
  EXPECT_EQ(truncateSaturated(-2.9), -2);
  EXPECT_EQ(truncateSaturated(1e30), INT32_MAX);
  EXPECT_EQ(truncateSaturated(std::nan("")), 0);
}

// Chroma rows are half as many, rounded down, but each holds interleaved pairs, so a byte column
// keeps its luma x. The window's top of 2 is chroma row 1, hence its row 1 is the image's row 2 at
// column 4.
TEST(Nv21, AWindowKeepsChromaInStepAndAnOddHeightHasNoHalfRow) {
  const Nv21Buffer image = randomImage({10, 7}, 1);
  EXPECT_EQ(image.chroma.size(), (Size{10, 3}));
  const ConstNv21 window = image.window({4, 2, 6, 5});
  EXPECT_EQ(&window.luma.at(1, 1), &image.luma.at(5, 3));
  EXPECT_EQ(&window.chroma.at(0, 1), &image.chroma.at(4, 2));
  EXPECT_EQ(window.chroma.height, 2);
}

TEST(Buffer, IsEmptyAfterAFailureOrAMove) {
  PlaneBuffer<uint32_t> plane;
  ASSERT_OK(plane.allocate({5, 3}, Fill::kZeros));
  PlaneBuffer<uint32_t> moved = std::move(plane);
  EXPECT_EQ(plane.data, nullptr);
  EXPECT_TRUE(samePlane(moved, flatPlane({5, 3}, 0)));

  // With a 64-bit size_t this asks for 2^62 + 1 elements of four bytes, which would wrap to a
  // request for 4 bytes and appear to succeed.
  EXPECT_EQ(Buffer<uint32_t>().allocate(SIZE_MAX / 4 + 2), Status::kFailed);  // the byte count would wrap
  const ScopedFailure failure(Resource::kMemory, 1);
  // The size equals the one already held, yet a failed allocation must not leave the old pixels
  // behind.
  EXPECT_EQ(moved.allocate({5, 3}), Status::kFailed);
  EXPECT_TRUE(moved.empty());
}

TEST(Scene, HasTheMotionAndNoiseAskedFor) {
  const Scene scene({96, 96});
  const Nv21Buffer resting = scene.shoot();
  // The scene moves 4 right and 2 up, so what rests at (0, 2) appears at (4, 0).
  EXPECT_TRUE(sameImage(scene.shoot({4, -2}).window({4, 0, 92, 94}), resting.window({0, 2, 92, 94})));

  // A quarter turn takes whole pixels to whole pixels, so the planes can be compared exactly once
  // lround has removed float residue.
  const Pose turned{3, 1, 90};
  const Nv21Buffer frame = scene.shoot(turned);
  EXPECT_TRUE(samePlane(resting.luma.window({0, 8, 80, 80}), makePlane({80, 80}, [&](int x, int y) {
                          const Point2f shown = turned.map({1.0f * x, y + 8.0f}, scene.frameSize());
                          return frame.luma.at(std::lround(shown.x), std::lround(shown.y));
                        })));
  // Noise of standard deviation 8 has a mean squared error of 64, which is about 30.07 dB.
  EXPECT_NEAR(psnr(scene.shoot({}, 8).luma, resting.luma), 20 * std::log10(255 / 8.0), 0.2);
}

}  // namespace
}  // namespace arx::test
