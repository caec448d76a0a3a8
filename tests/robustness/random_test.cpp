// Seeded random clients and override files. For a longer run than the usual one, name the seeds:
//
//   TARNIK_SEEDS=1000-9000 build/asan/tests/robustness/random_test
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/random_client.h"

namespace arx::test {
namespace {

constexpr int kMaxPixels = 1'400'000;      // lets a frame of the greatest width be fused
constexpr double kLeastFusedShare = 0.15;  // cases that are all refused would prove nothing

// Returns the share of the cases that gave a picture.
double runSeeds(auto runCase) {
  unsigned first = 1, last = SEED_COUNT;
  if (const char* range = std::getenv("TARNIK_SEEDS")) {
    EXPECT_EQ(std::sscanf(range, "%u-%u", &first, &last), 2);
  }
  int fused = 0;
  for (unsigned seed = first; seed <= last; ++seed) {
    std::fprintf(stderr, "seed %u\n", seed);  // the last one printed is the one that crashed
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    fused += runCase(Choices(seed));
  }
  testing::Test::RecordProperty("fused", fused);
  return fused / (last - first + 1.0);
}

TEST(Seeded, Clients) {
  const auto runClient = [](Choices choices) {
    const ClientOutcome outcome = runRandomClient(choices, kMaxPixels, 0);
    EXPECT_EQ(outcome.fault, "") << outcome.story;
    if (outcome.picture.empty()) return false;
    // A byte that is left unwritten, or that depends on timing, differs the second time.
    EXPECT_TRUE(runRandomClient(choices, kMaxPixels, 255).picture == outcome.picture) << outcome.story;
    return true;
  };
  EXPECT_GT(runSeeds(runClient), kLeastFusedShare);
}

TEST(Seeded, Overrides) {
  EXPECT_GT(runSeeds([](Choices choices) { return runRandomOverrides(choices); }), kLeastFusedShare);
}

}  // namespace
}  // namespace arx::test
