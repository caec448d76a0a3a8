/*
 * Tests the thread class, the helper that runs one body on several strips, and the countdown link
 * that strips use to wait for each other. Thread starts are made to fail by number, with 0 for no
 * failure, to show who then does the work or reports the error. Bodies write to their own array
 * element or to atomics, so they need no lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "runtime/stage_link.h"
#include "runtime/strip_threads.h"
#include "runtime/thread.h"
#include "support/status.h"

namespace arx::test {
namespace {

class CountingThread : public Thread {
 public:
  explicit CountingThread(int limit) : mLimit(limit) {}
  std::atomic<int> passes = 0;

 private:
  // Says no just once, when the count equals the limit. A second run starts beyond it and
  // therefore needs requestExit() to end.
  bool threadLoop() override { return ++passes != mLimit; }
  int mLimit;
};

TEST(Thread, LoopsUntilAPassSaysNoOrExitIsRequested) {
  CountingThread thread(3);
  EXPECT_OK(thread.join());
  ASSERT_OK(thread.run("Counter", 0));
  EXPECT_OK(thread.join());
  EXPECT_EQ(thread.passes, 3);

  ASSERT_OK(thread.run("Counter", 0));  // past its limit now, so it would go on for ever
  EXPECT_TRUE(thread.isRunning());
  thread.requestExit();
  EXPECT_OK(thread.join());
  EXPECT_FALSE(thread.isRunning());
}

TEST(Thread, ElevatesByOneStepAtLeast) {
  CountingThread thread(1);
  ASSERT_OK(thread.run(nullptr, kNiceBackground));
  thread.elevate(kNiceUrgent);
  EXPECT_EQ(thread.nice(), -22);
  thread.elevate(kNiceBackground);
  // Asking for a weaker priority than the thread has still lowers the nice value by one, from -22
  // to -23.
  EXPECT_EQ(thread.nice(), -23);
  EXPECT_OK(thread.join());
}

TEST(Thread, ReportsAFailedStartAndStaysIdle) {
  CountingThread thread(1);
  const ScopedFailure failure(Resource::kThread, 1);
  EXPECT_EQ(thread.run("Counter", 0), Status::kFailed);
  EXPECT_FALSE(thread.isRunning());
  EXPECT_OK(thread.join());
}

TEST(StripThreads, EveryStripRunsOnceEvenIfItsThreadDoesNotStart) {
  for (const Caller caller : {Caller::kWaits, Caller::kTakesLastStrip}) {
    for (int failing = 0; failing <= 4; ++failing) {
      const ScopedFailure failure(Resource::kThread, failing);
      // A strip adds the set's size of 4 to its own element, so a strip left out shows as 0 and
      // one run twice as 8.
      std::array<int, 4> runs{};
      EXPECT_OK(vkt_create_threads_and_wait(
          4, [&](vexa_pthread_arg_t strip) { runs[strip.index] += strip.count; }, caller));
      EXPECT_EQ(runs, (std::array{4, 4, 4, 4}));
    }
  }
}

TEST(StripThreads, AFailureOrAnExceptionInOneBodyFailsTheSet) {
  const auto failing = [](vexa_pthread_arg_t strip) {
    return strip.index == 2 ? Status::kFailed : Status::kOk;
  };
  const auto throwing = [](vexa_pthread_arg_t) { throw std::bad_alloc(); };
  EXPECT_EQ(vkt_create_threads_and_wait(4, failing), Status::kFailed);
  // The exception must come back as a status and not leave the thread, which would end the
  // process.
  EXPECT_EQ(vkt_create_threads_and_wait(2, throwing), Status::kFailed);
  EXPECT_OK(vkt_create_threads_and_wait(0, failing));
}

TEST(StageLink, IsABarrierThatAnAbortOpens) {
  for (const int failing : {0, 3}) {
    const ScopedFailure failure(Resource::kThread, failing);
    arx_vexa_link_t barrier;
    EXPECT_OK(wait_for_link(&barrier));
    init_link(barrier, 4);
    std::atomic<int> arrived = 0;
    vexa_pthread_t set;
    const Status started = vkt_create_threads(set, 4, [&](vexa_pthread_arg_t) {
      // Counted before the link goes down, so whoever gets past the wait must see all four.
      ++arrived;
      down_ref_link(barrier);
      RETURN_IF_FAILED(wait_for_link(&barrier));
      EXPECT_EQ(arrived, 4);
      return Status::kOk;
    });
    // With the third start failed, the link cannot count down to zero. The abort has to come
    // before the join, or the join would wait for strips that are themselves still waiting.
    if (failed(started)) abort_link(barrier);
    EXPECT_EQ(failed(started), failing != 0);
    EXPECT_EQ(vkt_join_threads(set), started);
  }
}

}  // namespace
}  // namespace arx::test
