// The queue and the state machine. The steps that they drive are in vexa_zoom_steps.cpp.
#include "engine/vexa_zoom.h"

#include <new>
#include <utility>

#include "engine/pipeline/feature_track.h"
#include "platform/log.h"

namespace arx {
namespace {

constexpr unsigned kEnginePoolBytes = 12'192'896;

}  // namespace

ARXVexaZoom::ARXVexaZoom(DoneCallback doneCb, void* user, PipelineVersion version)
    : mVersion(version), mDoneCb(doneCb), mUser(user) {}

// A subclass must have called shutDown in its own destructor: the threads call virtual steps, and
// by the time this body runs the overrides are gone. The second call then returns at once.
ARXVexaZoom::~ARXVexaZoom() { shutDown(); }

Status ARXVexaZoom::start(const start_params& params, VexaDebugInfo*) {
  const Mutex::Autolock lock(mLock);
  mNumFrames = params.numFrames;
  mInterScale = params.interScale;
  mTargetBoard = params.targetBoard;
  mTileList = readTileList();
  RETURN_IF_FAILED(mHandler.start());
  // The input opens only after the handler has started; if that fails, addInputFrame goes on
  // refusing frames.
  mInputState = InputState::kOpen;
  VEXA_LOG(kDebug, kTagVexa, "mProcessingState :%d", static_cast<int>(mProcessingState));
  return Status::kOk;
}

Status ARXVexaZoom::addInputFrame(const arx_vexa_buffer_t& frame) {
  const Mutex::Autolock lock(mLock);
  // The second test keeps mQueued within the announced number, and so the index below within the
  // queue, given that numFrames is at most kMaxFrames.
  if (mInputState != InputState::kOpen || mQueued == mNumFrames) return Status::kInvalid;
  mInputQueue[mQueued++].buffer = frame;
  mHandler.signal();
  mInputCond.broadcast();
  return Status::kOk;
}

void ARXVexaZoom::addDenoiseFrame(const arx_vexa_buffer_t& frame) {
  {
    const Mutex::Autolock lock(mLock);
    mDenoiseBuffer = frame;
  }
  signal();
}

void ARXVexaZoom::done(const arx_vexa_buffer_t* output) {
  const Mutex::Autolock lock(mLock);
  mOutput = output;
  mInputState = InputState::kClosed;
  // With a required count of 3, closing after 2 frames fails here; an engine that requires the
  // whole burst fails when even one announced frame is absent. Without this the wait below could
  // last forever, as no further frame can come.
  if (mProcessingState == ProcessingState::kChoosingReference && mQueued < getRequiredFrameCount()) {
    VEXA_LOG(kError, kTagVexa, "too few frames: %d of the %d needed", mQueued, getRequiredFrameCount());
    finishBurst(Status::kFailed);
  }
  mInputCond.broadcast();
  mHandler.signal();
  // From here the client is blocked, so the pre-processing no longer runs in the background.
  mPreProcessThread.elevate(kNiceUrgent);
  // The wait gives up the lock, which the other threads need to choose the reference. A failed
  // burst has left kChoosingReference too and ends it.
  mInputCond.wait(mLock, [this] { return mProcessingState != ProcessingState::kChoosingReference; });
}

void ARXVexaZoom::signal() {
  const Mutex::Autolock lock(mLock);
  mHandler.signal();
}

Status ARXVexaZoom::stop() {
  if (!mHandler.isRunning()) return Status::kOk;
  stopThreads();
  VEXA_LOG(kInfo, kTagVexa, "ARXVexaZoom thread joined");
  cleanUp();
  const Mutex::Autolock lock(mLock);
  // The restarted handler finds kFinished and delivers the callback if it is still due;
  // mDoneDelivered prevents a second one.
  return mHandler.start();
}

void ARXVexaZoom::shutDown() {
  if (std::exchange(mIsShutDown, true)) return;
  stopThreads();
  VEXA_LOG(kInfo, kTagVexa, "ARXVexaZoom thread to joined");
  cleanUp();
}

void ARXVexaZoom::stopThreads() {
  {
    const Mutex::Autolock lock(mLock);
    finishBurst(Status::kFailed);
    mHandler.requestExit();
  }
  VEXA_LOG(kInfo, kTagVexa, "ARXVexaZoom waiting for thread to join");
  // Joined without the lock, which the threads may need in order to finish. The handler goes first
  // because it is the one that starts registration, tracking and stage 2.
  static_cast<void>(mHandler.join());  // the burst has its result already
  joinWorkers();
}

Status ARXVexaZoom::createMemPool() {
  // cleanUp leaves the pool alone, so a handler that is started again finds it here.
  if (mMemPool) return Status::kOk;
  mMemPool.reset(new (std::nothrow) MemPool(kEnginePoolBytes));
  if (mMemPool) return Status::kOk;
  VEXA_LOG(kError, kTagVexa, "Mempool Malloc fail");
  return Status::kFailed;
}

void ARXVexaZoom::processInputQueue() {
  // One call hands out at most one frame. A step that fails moves the state to kFinished, so the
  // callback can follow in the same call.
  runStep([this] { return dispatchNextFrame(); });
  runStep([this] { return checkStage1Done(); });
  {
    const Mutex::Autolock lock(mLock);
    if (mProcessingState != ProcessingState::kFinished) return;
  }
  if (!std::exchange(mDoneDelivered, true)) callDoneCb();
}

// Gives the frame at mCurIndex to the step that the state calls for.
Status ARXVexaZoom::dispatchNextFrame() {
  ProcessingState state;
  int index = 0, nice = kNiceUrgent;
  {
    const Mutex::Autolock lock(mLock);
    if (isWaitingForInput()) return Status::kOk;
    state = mProcessingState;
    // While the reference is being chosen, processStage0 advances mCurIndex itself.
    if (state != ProcessingState::kChoosingReference) index = getAndIncIndex();
    // `state` keeps the old value, so this one call starts stage 2 and the registration, and the
    // calls after it track.
    if (state == ProcessingState::kReferenceChosen) setProcessingState(ProcessingState::kTracking);
    if (mInputState == InputState::kOpen) nice = kNiceBackground;
  }
  if (state == ProcessingState::kChoosingReference) return processStage0();
  if (state == ProcessingState::kTracking) return mTrackingThreads[index % 2].start(index, "Tracking", nice);

  if (index != mRefIndex) {
    VEXA_LOG(kError, kTagVexa, "Error: did not get reference frame index for registration");
  }
  RETURN_IF_FAILED(mStage2Thread.run(nullptr, kNiceUrgent));
  return mRegistrationThread.start(mRefIndex, "Registration", kNiceUrgent);
}

// From the reference down to frame 0, then upward from the frame after the reference.
int ARXVexaZoom::getAndIncIndex() {
  // With the reference at 2 in a burst of 5 the order is 2, 1, 0, 3, 4. With the reference at 0 it
  // is simply 0, 1, 2 and so on.
  const int index = mCurIndex;
  if (index > mRefIndex) {
    ++mCurIndex;
  } else {
    mCurIndex = index > 0 ? index - 1 : mRefIndex + 1;
  }
  return index;
}

// Once every frame has been given to a thread and no other can come, only those threads are left to wait for.
Status ARXVexaZoom::checkStage1Done() {
  {
    const Mutex::Autolock lock(mLock);
    if (mProcessingState != ProcessingState::kTracking || !isInputDone()) return Status::kOk;
  }
  // The joins are made without the lock, since the workers take it to report. If the burst ends
  // meanwhile, the move to kTracked below has no effect.
  RETURN_IF_FAILED(mRegistrationThread.join());
  for (TrackingThread& thread : mTrackingThreads) RETURN_IF_FAILED(thread.join());
  const Mutex::Autolock lock(mLock);
  setProcessingState(ProcessingState::kTracked);
  return Status::kOk;
}

void ARXVexaZoom::setProcessingState(ProcessingState state) {
  // Keeps the state from going back: a thread that reports late cannot take a burst out of
  // kFinished.
  if (state <= mProcessingState) return;
  mProcessingState = state;
  VEXA_LOG(kDebug, kTagVexa, "mProcessingState :%d", static_cast<int>(state));
  mInputCond.broadcast();
  mHandler.signal();
}

void ARXVexaZoom::setLastPreProcessed(int last) {
  const Mutex::Autolock lock(mLock);
  mLastPreProcessed = last;
  mPreProcCond.broadcast();
}

void ARXVexaZoom::setReference(int index) {
  const Mutex::Autolock lock(mLock);
  // Both indices change under the same lock as the state, so the handler cannot see
  // kReferenceChosen with an old index. Setting mCurIndex back makes the reference the first frame
  // to be dispatched.
  mCurIndex = mRefIndex = index;
  setProcessingState(ProcessingState::kReferenceChosen);
}

Status ARXVexaZoom::waitForPreProcess() {
  RETURN_IF_FAILED(mPreProcessThread.join());
  // The predicate is true at once, so this does not block; it only turns a burst that has ended
  // into a failure.
  return waitUntil(mPreProcCond, [] { return true; });  // it may have failed the burst
}

void ARXVexaZoom::handleError(Status status) {
  const Mutex::Autolock lock(mLock);
  finishBurst(status);
}

// The one way into kFinished. It releases everything that waits.
void ARXVexaZoom::finishBurst(Status status) {
  // The first result stands: a later failure, such as the one stopThreads reports, cannot replace
  // it.
  if (mProcessingState == ProcessingState::kFinished) return;
  mErrorStatus = failed(status) ? Status::kFailed : Status::kOk;
  VEXA_LOG(kDebug, kTagVexa, "Line no :%d , mErrorStatus : %d", __LINE__, static_cast<int>(mErrorStatus));
  mInputState = InputState::kClosed;
  setProcessingState(ProcessingState::kFinished);
  // setProcessingState wakes mInputCond and the handler; the waiters on the other two conditions
  // must be woken here or they would sleep on.
  mPreProcCond.broadcast();
  mTrackCond.broadcast();
  TrackFeatures_abort(mTracker);
}

// After a failure some worker may still be reading a frame, which the callback lets the client free.
void ARXVexaZoom::callDoneCb() {
  joinWorkers();
  mDoneCb(mErrorStatus, mUser);
  cleanUp();
}

// The stage-2 thread comes before the pre-processing thread, which it may be joining itself.
void ARXVexaZoom::joinWorkers() {
  for (Thread* thread : std::array<Thread*, 5>{&mRegistrationThread, &mTrackingThreads[0],
                                               &mTrackingThreads[1], &mStage2Thread, &mPreProcessThread}) {
    static_cast<void>(thread->join());  // a step that failed has failed the burst itself
  }
}

void ARXVexaZoom::cleanUp() {
  // The tracker and the context are released without the lock, so the workers must have been
  // joined first, as stop, shutDown and callDoneCb do.
  arx_vexa_trackfeature_release(mTracker);
  mContext.reset();
  const Mutex::Autolock lock(mLock);
  mInputState = InputState::kIdle;
  mOutput = nullptr;
}

}  // namespace arx
