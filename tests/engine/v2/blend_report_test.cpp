/*
 * Runs reportBlendedFrames on tables of frame errors under a cap set by a property. A cap of 2
 * leaves the reference and frame 1, whose 0.1 is the least other error: mask 0b00110. Twelve valid
 * frames count as 12, yet the mask holds eight bits.
 */
#include "engine/v2/blend_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/environment.h"

namespace arx::test {
namespace {

TEST(BlendReport, TheCapDropsTheWorstFitsFirst) {
  const struct {
    const char* cap;
    std::vector<double> errors;  // from 3 on, or not a number, a frame is not valid
    int reference;
    int count, mask;
  } cases[] = {
      {"", {0.3, 0.1, 0, 9, 0.2}, 2, 4, 0b10111},
      {"99", {0.3, 0.1, 0, 9, 0.2}, 2, 4, 0b10111},
      {"2", {0.3, 0.1, 0, 9, 0.2}, 2, 2, 0b00110},
      {"many", {0, 0, 0, 0}, 2, 1, 0b0100},
      {"3", {NAN, 0.4, NAN, 0.1, NAN, 0.5, 0, NAN, 0.6}, 6, 3, 0b1001010},
      {"", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1}, 10, 12, 0xFF},
  };
  for (const auto& [cap, errors, reference, count, mask] : cases) {
    const ScopedProperty property("persist.vexa.maxblendframes", cap);
    arx_vexa_sr_result_t result;
    std::ranges::copy(errors, result.affine_error.begin());
    std::ranges::transform(errors, result.valid.begin(), [](double error) { return error < 3; });

    const BlendReport report = reportBlendedFrames(result, std::ssize(errors), reference);
    EXPECT_EQ(report.count, count) << cap;
    EXPECT_EQ(report.mask, mask) << cap;
    // Dropped frames must also lose their valid flag, which the transform above set by error
    // alone.
    EXPECT_EQ(std::ranges::count(result.valid, true), count) << cap;
  }
}

}  // namespace
}  // namespace arx::test
