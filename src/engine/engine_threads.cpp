/*
 * Runs the engine's work on its threads. HandlerThread loops: it sees to the memory pool, sleeps
 * until there is input, a wake-up or an exit, then processes the queue. The others do one step and
 * end.
 */
#include "engine/engine_threads.h"

#include "engine/vexa_zoom.h"

namespace arx {

Status HandlerThread::start() {
  if (isRunning()) return Status::kOk;
  RETURN_IF_FAILED(join());
  mExit = false;
  return run("VexaZoom", kNiceUrgent);
}

void HandlerThread::signal() {
  mWakePending = true;
  mCond.signal();
}

void HandlerThread::requestExit() {
  Thread::requestExit();
  mExit = true;
  mCond.signal();
}

bool HandlerThread::threadLoop() {
  mEngine.runStep([this] { return mEngine.createMemPool(); });
  {
    const Mutex::Autolock lock(mEngine.mLock);
    // mWakePending keeps a signal that came while the queue was being processed, so the next wait
    // returns at once.
    mCond.wait(mEngine.mLock, [this] { return mExit || mWakePending || !mEngine.isWaitingForInput(); });
    if (mExit) return false;
    mWakePending = false;
  }
  mEngine.processInputQueue();
  return true;
}

Status PreProcessThread::start(int first) {
  mFirst = first;
  return run("PreProcess", kNiceBackground);
}

bool PreProcessThread::threadLoop() {
  mEngine.runStep([this] { return mEngine.doPreProcess(mFirst); });
  return false;
}

bool Stage2Thread::threadLoop() {
  mEngine.handleError(withoutExceptions([this] { return mEngine.processStage2(); }));
  return false;
}

Status TrackingThread::start(int index, const char* name, int nice) {
  // The earlier run reads mIndex, so it must end before the index changes.
  RETURN_IF_FAILED(join());
  mIndex = index;
  return run(name, nice);
}

bool TrackingThread::threadLoop() {
  mEngine.runStep([this] { return mEngine.processStage1(mIndex); });
  return false;
}

}  // namespace arx
