// The first-generation engine. The second generation builds on its queue, state machine and threads.
//
//   client          addInputFrame ... addInputFrame      done
//   handler         processStage0 per frame | starts the threads below                        | done callback
//   pre-processing  doPreProcess . . . . . . . . . . . . . . . . . .
//   registration                            | processStage1(reference)
//   tracking (two)                          | processStage1(each other frame) . . |
//   stage 2                                 | processStage2 . . . . . . . . . . . . . . . . . |
//   state           kChoosingReference      | kReferenceChosen, kTracking         | kTracked  | kFinished
#pragma once

#include <array>
#include <memory>

#include "engine/engine_threads.h"
#include "engine/pipeline/context.h"
#include "engine/tile_list.h"
#include "image/buffer.h"
#include "image/frame.h"
#include "image/stage_records.h"
#include "platform/status.h"
#include "registration/track_features.h"
#include "runtime/mutex.h"
#include "runtime/page_pool.h"

struct VexaDebugInfo;

namespace arx {

// One engine serves one burst. Its public operations are called from one thread at a time.
class ARXVexaZoom {
 public:
  // Called once, on the handler thread, when the burst has succeeded or failed; a failure may come before
  // `done`. From then on the engine touches neither the frames nor the output.
  using DoneCallback = void (*)(Status status, void* user);

  struct start_params {
    int numFrames;  // 1 to kMaxFrames
    float interScale;
    int targetBoard;
  };

  ARXVexaZoom(DoneCallback doneCb, void* user) : ARXVexaZoom(doneCb, user, PipelineVersion::kFirst) {}
  virtual ~ARXVexaZoom();
  ARXVexaZoom(const ARXVexaZoom&) = delete;
  ARXVexaZoom& operator=(const ARXVexaZoom&) = delete;

  // Opens the input. `debugInfo` is for the engines that fill it.
  virtual Status start(const start_params& params, VexaDebugInfo* debugInfo);

  // Calls `access` with the engine's lock held. It is the way to the debug record while the burst runs.
  template <typename Access>
  auto withLock(Access access) {
    const Mutex::Autolock lock(mLock);
    return access();
  }

  // The board may be changed until the first frame is added.
  int targetBoard() const { return mTargetBoard; }
  void setTargetBoard(int board) { mTargetBoard = board; }

  // Queues a frame of even size, whose pixels must last until the callback. Refused once the input is closed.
  Status addInputFrame(const arx_vexa_buffer_t& frame);

  // Keeps the first frame's record for the final stage.
  void addDenoiseFrame(const arx_vexa_buffer_t& frame);

  // Hands in the output, which must last until the callback, and closes the input. Returns once the reference
  // is chosen or the burst has failed, as it does with too few frames.
  void done(const arx_vexa_buffer_t* output);

  // Makes the handler look at the state again.
  void signal();

  // Abandons the burst and returns when nothing uses its frames any more.
  // The callback follows, if it is still due.
  Status stop();

 protected:
  enum class InputState { kOpen = 0, kClosed = 1, kIdle = 2 };

  // It only moves forward. kFinished is also where every failure leads.
  enum class ProcessingState {
    kChoosingReference = 0,
    kReferenceChosen = 1,
    kTracking = 2,
    kTracked = 3,
    kFinished = 4
  };

  struct arx_input_t {
    arx_vexa_buffer_t buffer;
    arx_vexa_corners_t corners;  // empty until the frame is tracked
  };

  ARXVexaZoom(DoneCallback doneCb, void* user, PipelineVersion version);

  // Stops every thread, without a callback. A subclass calls it first thing in its destructor.
  void shutDown();

  // The steps of a burst. Each is called without the lock, and its failure fails the burst.

  // On the handler thread, for frame mCurIndex until the reference is chosen. It advances mCurIndex.
  virtual Status processStage0();
  // Starts mPreProcessThread.
  virtual Status startPreProcess();
  // On that thread.
  virtual Status doPreProcess(int first);
  // Finds the reference's corners, or tracks them into another frame.
  virtual Status processStage1(int index);
  // On the stage-2 thread, once the reference is chosen. Its result ends the burst.
  virtual Status processStage2();

  // The reference is one of this many first frames.
  virtual int getSelectFrameRange() const { return 3; }
  // A burst that is closed with fewer frames fails.
  virtual int getRequiredFrameCount() const { return getSelectFrameRange(); }
  virtual int getTrackingDownsampleFactor() const { return 0; }

  // What the steps are made of. These take the lock themselves.

  // Creates mContext from the first frame.
  Status createContext();
  // Lists the frames queued so far.
  arx_vexa_sr_params_t stageParams();
  // Reports that the frames up to `last` are pre-processed.
  void setLastPreProcessed(int last);
  // Sets off registration, tracking and the final stage.
  void setReference(int index);
  // Gathers the tracked points of the first params.count frames in `table`, and points `params` to it.
  Status collectCorners(arx_vexa_sr_params_t& params, Buffer<Point2f>& table) const;
  // Scales `window` of the fused image into the client's output and dumps the outcome of registration.
  // The input must be closed.
  Status deliverOutput(const arx_vexa_sr_params_t& params, const arx_vexa_sr_result_t& result,
                       SubPixelRect window);

  // Waits on one of the three conditions until `isReady`, which is called with the lock held. Fails when the
  // burst has ended instead.
  template <typename Predicate>
  Status waitUntil(Condition& condition, Predicate isReady) {
    const Mutex::Autolock lock(mLock);
    condition.wait(mLock, [&] { return mProcessingState == ProcessingState::kFinished || isReady(); });
    return mProcessingState == ProcessingState::kFinished ? Status::kFailed : Status::kOk;
  }

  // For the stage-2 thread: waits for the end of the pre-processing thread.
  Status waitForPreProcess();

  // With a `file`, the label is preceded by that place.
  static void printBufferInfo(const arx_vexa_buffer_t& buffer, const char* label, const char* file = nullptr,
                              int line = 0);

  // Dump a frame's corners and transform; with frame 0 also the list of the burst's files.
  void dumpDebugInfo(int index, const arx_vexa_buffer_t& fused, const AffineTransform& transform) const;
  void dumpDebugInfoPerspective(int index, const arx_vexa_buffer_t& fused,
                                const PerspectiveTransform& transform) const;

  // Fixed before the first frame is queued.
  const PipelineVersion mVersion;
  int mNumFrames = 0;  // announced
  float mInterScale = 1;
  int mTargetBoard = -1;

  // An entry's record is fixed once it is queued, and its corners once it is tracked.
  PerFrame<arx_input_t> mInputQueue{};
  std::unique_ptr<arx_vexa_private_t> mContext;
  TrackingState mTracker;

  Mutex mLock;             // guards everything from here to the threads
  Condition mInputCond;    // a frame was queued, the input closed, or the state changed
  Condition mPreProcCond;  // mLastPreProcessed advanced
  Condition mTrackCond;    // mRefRegistered or mTrackedCount changed
  InputState mInputState = InputState::kIdle;
  ProcessingState mProcessingState = ProcessingState::kChoosingReference;
  Status mErrorStatus = Status::kOk;
  int mQueued = 0;
  int mCurIndex = 0;   // the next frame for the handler
  int mRefIndex = -1;  // fixed from kReferenceChosen on
  int mLastPreProcessed = -1;
  bool mRefRegistered = false;
  int mTrackedCount = 0;  // without the reference
  const arx_vexa_buffer_t* mOutput = nullptr;
  arx_vexa_buffer_t mDenoiseBuffer;

  PreProcessThread mPreProcessThread{*this};

 private:
  friend class HandlerThread;
  friend class PreProcessThread;
  friend class Stage2Thread;
  friend class TrackingThread;

  template <typename Step>
  void runStep(Step step) {
    if (failed(withoutExceptions(step))) handleError(Status::kFailed);
  }

  // Ends the burst with `status`, unless it has ended already.
  void handleError(Status status);

  // Fails the burst, unless it has ended, and waits for the handler and the workers.
  void stopThreads();

  // The handler's work.
  Status createMemPool();
  void processInputQueue();
  Status dispatchNextFrame();
  Status checkStage1Done();
  void callDoneCb();
  void joinWorkers();
  void cleanUp();

  // These want the lock held.
  bool isInputAvailable() const { return mCurIndex < mQueued; }
  bool isWaitingForInput() const {
    return !isInputAvailable() || mProcessingState >= ProcessingState::kTracked;
  }
  bool isInputDone() const { return !isInputAvailable() && mInputState == InputState::kClosed; }
  int getAndIncIndex();
  void setProcessingState(ProcessingState state);
  void finishBurst(Status status);

  int chooseReference() const;
  Status preProcessQueuedFrames();
  void dumpTracking(int index, const arx_vexa_buffer_t& fused, const char* transformKind) const;

  const DoneCallback mDoneCb;
  void* const mUser;
  TileList mTileList;
  bool mIsShutDown = false;

  // The handler's own.
  bool mDoneDelivered = false;
  std::unique_ptr<MemPool> mMemPool;

  HandlerThread mHandler{*this};
  Stage2Thread mStage2Thread{*this};
  TrackingThread mRegistrationThread{*this};
  std::array<TrackingThread, 2> mTrackingThreads{TrackingThread(*this), TrackingThread(*this)};  // even, odd
};

}  // namespace arx
