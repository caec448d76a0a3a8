#include "runtime/thread.h"

#include <algorithm>

#include "platform/system.h"

namespace arx {

Thread::~Thread() {
  Thread::requestExit();
  static_cast<void>(join());
}

Status Thread::run(const char* name, int nice) {
  if (mThread.joinable()) return Status::kInvalid;
  mExitPending = false;
  mName = name;
  {
    const Mutex::Autolock lock(mPriorityLock);
    mNice = nice;
  }
  mRunning = true;  // before the start, or a short thread could clear it first
  const Status status = mThread.start([this] { return threadMain(); });
  if (failed(status)) mRunning = false;
  return status;
}

int Thread::nice() const {
  const Mutex::Autolock lock(mPriorityLock);
  return mNice;
}

void Thread::elevate(int nice) {
  const Mutex::Autolock lock(mPriorityLock);
  mNice = std::min(nice, mNice - 1);
  if (mTid != 0) setThreadNice(mTid, mNice);
}

void Thread::setThreadId(int threadId) {
  const Mutex::Autolock lock(mPriorityLock);
  mTid = threadId;
  if (mTid != 0) setThreadNice(mTid, mNice);
}

Status Thread::threadMain() {
  setThreadId(currentThreadId());
  setCurrentThreadSchedulingClass(SchedulingClass::kAudioApplication);
  const Status status = withoutExceptions([this] {
    for (bool again = true; again && !mExitPending;) {
      // The system drops the mask when it takes processors offline, so each pass asks anew.
      setCurrentThreadAffinityMask(kFastProcessorsMask);
      again = threadLoop();
    }
  });
  setThreadId(0);
  mRunning = false;
  return status;
}

}  // namespace arx
