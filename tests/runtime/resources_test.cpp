/*
 * Exercises the helpers that the image kernels stand on: zeroed memory, a timer, the profile log,
 * and the arithmetic that cuts planes into blocks and strips. Failures, properties and log capture
 * are set up through scoped objects, so the place where such an object is declared decides which
 * calls it covers. The profiler keeps its sections between calls, so the steps of its test build
 * on one another. The strip shares are compared with worked numbers first and then swept over
 * small sizes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include "runtime/page_pool.h"
#include "runtime/profile/profile.h"
#include "runtime/strip_geometry.h"
#include "runtime/text.h"
#include "runtime/timer.h"
#include "support/environment.h"
#include "support/planes.h"
#include "support/status.h"

namespace arx::test {
namespace {

TEST(PagePool, GivesZeroedMemoryFromTheSystemOrTheHeap) {
  for (const int failing : {0, 1}) {
    const ScopedFailure mapping(Resource::kMemory, failing);
    // One byte more than 4096, so the size is no multiple of a 4 KiB page. A failing of 0 refuses
    // nothing and 1 refuses the first request; the pool must look the same either way.
    const MemPool pool(4097);
    ASSERT_EQ(pool.size(), 4097u);
    EXPECT_EQ(std::count(pool.data(), pool.data() + pool.size(), 0), 4097);
  }
  EXPECT_EQ(MemPool(UINT32_MAX).data(), nullptr);
}

TEST(Timer, RunsUntilItIsStopped) {
  Timer* handle = cross_timer_create();
  cross_timer_start(handle);
  usleep(2000);
  // usleep may sleep longer than asked, so just the lower bound can be tested.
  EXPECT_GE(cross_timer_getmilli(handle), 2u);
  cross_timer_stop(handle);
  const uint32_t stopped = cross_timer_getmicro(handle);
  usleep(100);
  EXPECT_EQ(cross_timer_getmicro(handle), stopped);
  cross_timer_delete(handle);
  EXPECT_EQ(cross_timer_getmicro(nullptr), 0u);
}

std::vector<std::string> printedProfile() {
  const LogCapture log;
  profile_print();
  std::vector<std::string> lines;
  for (const auto& message : log.messages()) lines.push_back(message.text);
  return lines;
}

TEST(Profile, PrintsInTheOrderOfStopsAndKeepsWhatStillRuns) {
  { const ProfileSection off("off"); }
  EXPECT_TRUE(printedProfile().empty());

  const ScopedProperty enabled("persist.vexa.profile", "1");
  profile_start("burst");  // of two instances
  profile_start("burst");
  profile_start("other");
  { const ProfileSection section("interpolate"); }
  profile_stop("burst");
  profile_stop("never started");
  const auto row = [](const char* name) { return formatText("%d %s ", currentThreadId(), name); };

  const auto first = printedProfile();
  // Two sections have stopped and four lines frame them. The sections still running, other and one
  // burst, are held back for the next print, and the unknown name adds no row.
  ASSERT_EQ(first.size(), 6u);
  EXPECT_EQ(first[0], std::string(first[3].size(), '='));
  EXPECT_EQ(first[1], "Profile");
  EXPECT_TRUE(first[3].starts_with(row("interpolate")) && first[3].ends_with(" ms")) << first[3];
  // Names are right-aligned to the longest in the print: interpolate has 11 letters and burst has
  // 5, which leaves six spaces. In the second print both names have five letters and get none.
  EXPECT_TRUE(first[4].starts_with(row("      burst"))) << first[4];

  profile_stop("other");
  profile_stop("burst");
  const auto second = printedProfile();
  ASSERT_EQ(second.size(), 6u);
  EXPECT_TRUE(second[3].starts_with(row("other")) && second[4].starts_with(row("burst")));
}

// For a zoom of 1.5, 32 / 1.5 is 21.3, so the divisor 21 gives the scale above (1.524) and 22 the
// one below (1.455). The divisor stays between 1 and 32 for the lower scale, which is why 0.9 gets
// 32 and not 36. Zero and NaN end at a scale of 1.
TEST(StripGeometry, TheScaleIsThirtyTwoOverAWholeNumber) {
  const struct {
    float zoom;
    int above, below;
  } cases[] = {{2, 16, 16}, {1.5f, 21, 22}, {3, 10, 11},  {0.9f, 35, 32},
               {40, 1, 1},  {0, 32, 32},    {NAN, 32, 32}};
  for (const auto& [zoom, above, below] : cases) {
    EXPECT_EQ(get_closest_scalefactor(zoom, true), 32.0f / above) << zoom;
    EXPECT_EQ(get_closest_scalefactor(zoom, false), 32.0f / below) << zoom;
  }
}

TEST(StripGeometry, WidePlanesAreCutIntoBlocks) {
  for (const auto& [width, count, blockWidth, tileWidth] :
       {std::array{1032, 1, 1032, 1032}, {1034, 8, 129, 129}, {4000, 4, 1000, 1000}, {1050, 5, 210, 210}}) {
    const BlockGeometry geometry = computeBlockGeometry({width, 2}, {width / 4, 0});
    EXPECT_EQ(geometry.count, count);
    EXPECT_EQ(geometry.blocks[count - 1].out_w, blockWidth);
    EXPECT_EQ(geometry.blocks[count - 1].tile_w, tileWidth);
  }
}

TEST(StripGeometry, SharesCoverAPlaneExactlyOnce) {
  const thread_geometry strip = calculate_thread_geometry_width({1000, 8}, {500, 4}, {2, 3});
  // Shares of 334 columns put the third at 668 and leave it 332. For the band, shares of 24 rows
  // put the fourth at 72 and leave it 28.
  EXPECT_EQ(strip.out(), (Rect{668, 0, 332, 8}));
  EXPECT_EQ(strip.in(), (Rect{334, 0, 166, 4}));
  const thread_geometry band = calculate_thread_geometry_height({8, 100}, {4, 50}, {3, 4});
  EXPECT_EQ(band.out(), (Rect{0, 72, 8, 28}));
  EXPECT_EQ(band.in(), (Rect{0, 36, 4, 14}));

  for (int side = 1; side < 70; ++side) {
    const Size size{side, side};
    Point next;
    for (int index = 0; index < kMaxBlocks; ++index) {
      const Rect across = calculate_thread_geometry_width(size, size, {index, kMaxBlocks}).out();
      const Rect down = calculate_thread_geometry_height(size, size, {index, kMaxBlocks}).out();
      // A share has to begin where the one before it ended. It may be empty, but not negative.
      ASSERT_TRUE(next == (Point{across.left, down.top}) && across.width >= 0 && down.height >= 0) << side;
      next = {across.right(), down.bottom()};
    }
    EXPECT_TRUE(next == (Point{side, side})) << side;
  }
}

}  // namespace
}  // namespace arx::test
