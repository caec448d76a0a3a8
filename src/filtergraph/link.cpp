#include "filtergraph/link.h"

namespace arx::FilterGraph {

Status ILink::waitForReady() {
  const Mutex::Autolock lock(mMutex);
  mCondition.wait(mMutex, [this] { return mPendingWriters == 0; });
  return mResult;
}

void ILink::addWriterLocked() {
  if (mPendingWriters++ == 0) mResult = Status::kOk;
}

void ILink::removeWriterLocked(Status result) {
  --mPendingWriters;
  mResult = firstFailure(mResult, result);
  mCondition.broadcast();
}

void ILink::addWriter() {
  const Mutex::Autolock lock(mMutex);
  addWriterLocked();
}

void ILink::removeWriter(Status result) {
  const Mutex::Autolock lock(mMutex);
  removeWriterLocked(result);
}

int ILink::pendingWriters() const {
  const Mutex::Autolock lock(mMutex);
  return mPendingWriters;
}

int ILink::readers() const {
  const Mutex::Autolock lock(mMutex);
  return mReaders;
}

Status ILink::addTaskWriter() {
  const Mutex::Autolock lock(mMutex);
  if (mQueuedReaders > 0) return Status::kInvalid;
  ++mUnqueuedWriters;
  addWriterLocked();
  return Status::kOk;
}

void ILink::queueWriter() {
  const Mutex::Autolock lock(mMutex);
  --mUnqueuedWriters;
}

bool ILink::removeTaskWriter(Status result, bool queued) {
  const Mutex::Autolock lock(mMutex);
  if (!queued) --mUnqueuedWriters;
  removeWriterLocked(result);
  return isDisposable();
}

void ILink::addReader() {
  const Mutex::Autolock lock(mMutex);
  ++mReaders;
}

bool ILink::queueReader() {
  const Mutex::Autolock lock(mMutex);
  if (mUnqueuedWriters > 0) return false;
  ++mQueuedReaders;
  return true;
}

void ILink::unqueueReader() {
  const Mutex::Autolock lock(mMutex);
  --mQueuedReaders;
}

bool ILink::removeReader(bool queued) {
  const Mutex::Autolock lock(mMutex);
  --mReaders;
  if (queued) --mQueuedReaders;
  return isDisposable();
}

bool ILink::disown() {
  const Mutex::Autolock lock(mMutex);
  if (mPendingWriters == 0 && mReaders == 0) return true;
  persistent = false;
  return false;
}

}  // namespace arx::FilterGraph
