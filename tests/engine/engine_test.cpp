// The state machine on its own: the steps of this engine do no work, and only say that they ran.
#include <gtest/gtest.h>

#include <future>
#include <new>
#include <vector>

#include "engine/vexa_zoom.h"
#include "support/planes.h"
#include "support/status.h"

namespace arx::test {
namespace {

// Notes which frames the base has tracked, and hands the callback's status to the test through a
// promise. One engine serves one burst, as the promise can be set only once.
class RecordingEngine : public ARXVexaZoom {
 public:
  RecordingEngine() : ARXVexaZoom(onDone, this) {}
  // The base's destructor would be too late: by then the overrides and the members they use are
  // gone.
  ~RecordingEngine() override { shutDown(); }

  void addFrames(const std::vector<int>& scores) {
    EXPECT_OK(start({static_cast<int>(scores.size()), 1.5f, 0}, nullptr));
    for (const int score : scores) {
      arx_vexa_buffer_t frame;
      frame.width = frame.height = frame.crop_width = frame.crop_height = 8;
      frame.data = mPixels.luma.data;
      frame.zoom = 1;
      frame.score = score;
      static_cast<void>(addInputFrame(frame));
    }
  }

  Status runBurst(const std::vector<int>& scores) {
    addFrames(scores);
    done(&mOutputRecord);
    return outcome();
  }

  // Blocks until the callback has come, and works once per engine, as a second get_future throws.
  Status outcome() { return mOutcome.get_future().get(); }

  int reference() const { return mRefIndex; }

  int spoiltFrame = -1;                     // runs out of memory in tracking
  std::array<std::vector<int>, 2> tracked;  // by the thread for even frames and that for odd ones

 private:
  static void onDone(Status status, void* user) {
    static_cast<RecordingEngine*>(user)->mOutcome.set_value(status);
  }

  Status processStage1(int index) override {
    if (index == spoiltFrame) throw std::bad_alloc();
    // Even and odd frames go to separate lists, so the two threads need no lock. The reference is
    // left out.
    if (index != mRefIndex) tracked[index % 2].push_back(index);
    return Status::kOk;
  }

  // Holds the burst until tracking has ended, so that the lists are complete when the test reads
  // them.
  Status processStage2() override {
    return waitUntil(mInputCond, [this] { return mProcessingState == ProcessingState::kTracked; });
  }

  Nv21Buffer mPixels = flatImage({8, 8}, 0);
  arx_vexa_buffer_t mOutputRecord;
  std::promise<Status> mOutcome;  // setting it twice throws
};

// With the scores 5, 2, 9, 0 the reference is frame 1: the even list gets 0 and then 2, the odd
// one only 3.
TEST(Engine, TracksDownwardFromTheReferenceAndThenUpward) {
  const struct {
    std::vector<int> scores;
    int reference;
    std::vector<int> even, odd;
  } cases[] = {
      {{-1, -1, -1}, 2, {0}, {1}},    {{-1, -1, -1, -1, -1, -1, -1}, 2, {0, 4, 6}, {1, 3, 5}},
      {{5, 2, 9, 0}, 1, {0, 2}, {3}}, {{2, 2, 9}, 0, {2}, {1}},
      {{4, 4, 4}, 2, {0}, {1}},
  };
  // A lost wake-up shows only now and then.
  for (int round = 0; round < 6; ++round) {
    for (const auto& [scores, reference, even, odd] : cases) {
      RecordingEngine engine;
      ASSERT_OK(engine.runBurst(scores));
      EXPECT_EQ(engine.reference(), reference);
      EXPECT_EQ(engine.tracked, (std::array{even, odd}));
      EXPECT_EQ(engine.addInputFrame({}), Status::kInvalid);
    }
  }
}

// The step throws before it compares the index with the reference, so frame 2 fails the burst
// whatever its role.
TEST(Engine, AStepThatRunsOutOfMemoryFailsTheBurst) {
  for (const int frame : {0, 2, 4}) {
    RecordingEngine engine;
    engine.spoiltFrame = frame;
    EXPECT_EQ(engine.runBurst(std::vector(6, -1)), Status::kFailed);
  }
}

// If the callback did not come, outcome would wait for ever.
TEST(Engine, StopAbandonsTheBurstAndTheCallbackStillComes) {
  for (int frames = 1; frames <= 5; ++frames) {
    RecordingEngine engine;
    engine.addFrames(std::vector(frames, -1));
    ASSERT_OK(engine.stop());
    EXPECT_EQ(engine.outcome(), Status::kFailed);
  }
}

}  // namespace
}  // namespace arx::test
