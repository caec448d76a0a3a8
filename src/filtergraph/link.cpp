/*
 * Keeps, under one mutex, the counts that order the tasks sharing a plane. A writer task counts as
 * pending and unqueued from addTaskWriter(), loses the second count in queueWriter() and the first
 * in removeTaskWriter(), which wakes the waiters. A reader task goes through addReader(),
 * queueReader() and removeReader().
 */
#include "filtergraph/link.h"

namespace arx::FilterGraph {

Status ILink::waitForReady() {
  const Mutex::Autolock lock(mMutex);
  mCondition.wait(mMutex, [this] { return mPendingWriters == 0; });
  return mResult;
}

void ILink::addWriterLocked() {
  // The first writer after an idle spell clears the old result. Later ones join it, so a failure
  // lasts until all have finished.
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

void ILink::ownByGraph() {
  const Mutex::Autolock lock(mMutex);
  mOwnedByGraph = true;
}

// A caller's own persistent link may go before the tasks that list it, once they have run.
bool ILink::addTask() {
  const Mutex::Autolock lock(mMutex);
  if (persistent && !mOwnedByGraph) return false;
  ++mTasks;
  return true;
}

bool ILink::removeTask() {
  const Mutex::Autolock lock(mMutex);
  --mTasks;
  return !persistent && isUnused();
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

void ILink::removeTaskWriter(Status result, bool queued) {
  const Mutex::Autolock lock(mMutex);
  // A writer released before it was queued still holds this count, which would otherwise make
  // queueReader() refuse every later reader.
  if (!queued) --mUnqueuedWriters;
  removeWriterLocked(result);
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

void ILink::removeReader(bool queued) {
  const Mutex::Autolock lock(mMutex);
  --mReaders;
  if (queued) --mQueuedReaders;
}

bool ILink::disown() {
  const Mutex::Autolock lock(mMutex);
  // With no task left to delete the link, the caller must do it.
  if (isUnused()) return true;
  persistent = false;
  return false;
}

}  // namespace arx::FilterGraph
