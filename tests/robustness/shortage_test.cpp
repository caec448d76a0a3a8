// Refuses each allocation and each thread start of a burst in turn. The address sanitizer finds what leaks.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/client.h"
#include "support/status.h"

namespace arx::test {
namespace {

using namespace std::chrono_literals;

int countThreads() {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}));
}

// The kernel lists a thread for a moment after it has been joined.
bool threadsReturnTo(int count) {
  for (int tries = 0; tries < 1000 && countThreads() > count; ++tries) std::this_thread::sleep_for(10ms);
  return countThreads() <= count;
}

class Shortage : public testing::TestWithParam<int> {
 protected:
  void expectEachRefusalReportedOrHarmless(Resource resource) {
    const ScopedDeviceRoot root;
    if (GetParam() == 4) runEveryFilter(root);
    const Nv21Buffer expected = fuse(mBurst, mShot);
    const int threads = countThreads();
    const LogCapture quiet;
    int refusals = 0, failures = 0;
    for (int nth = 1;; nth += REFUSAL_STRIDE, ++refusals) {
      const Nv21Buffer output = flatImage(expected.size(), 1);
      const ScopedFailure failure(resource, nth);
      const int result = fuseInto(output, mBurst, mShot);
      if (result == TARNIK_OK) {
        EXPECT_TRUE(sameImage(output, expected)) << "request " << nth;
      } else {
        EXPECT_TRUE(result == TARNIK_FAILED && failure.happened()) << "request " << nth;
        ++failures;
      }
      ASSERT_TRUE(threadsReturnTo(threads)) << "request " << nth;
      if (!failure.happened()) break;
    }
    EXPECT_GT(failures, 0);
    RecordProperty("refusals", refusals);
    RecordProperty("failures", failures);
  }

 private:
  const ScopedProperty mBoard{"vexa.targetBoard", std::to_string(GetParam())};
  // With a face and some zoom, and just large enough for the engine to align, so that every stage runs.
  const Size mFrame = GetParam() < 6 ? Size{320, 240} : Size{384, 320};
  const Burst mBurst = shootBurst(Scene(mFrame), {.count = 3, .noise = 6});
  __srface mFace{-700, -700, 500, 600, {}};
  __srfacelist mFaces{1, &mFace};
  const Shot mShot{{1.1f, 900}, &mFaces};
};

TEST_P(Shortage, OfMemory) { expectEachRefusalReportedOrHarmless(Resource::kMemory); }
TEST_P(Shortage, OfThreads) { expectEachRefusalReportedOrHarmless(Resource::kThread); }

INSTANTIATE_TEST_SUITE_P(Board, Shortage, testing::Values(0, 4, 12), testing::PrintToStringParamName());

}  // namespace
}  // namespace arx::test
