#include "filtergraph/link.h"

namespace arx::FilterGraph {

Status ILink::waitForReady() {
  const Mutex::Autolock lock(mMutex);
  mCondition.wait(mMutex, [this] { return mPendingWriters == 0; });
  return mResult;
}

void ILink::addWriter() {
  const Mutex::Autolock lock(mMutex);
  if (mPendingWriters++ == 0) mResult = Status::kOk;
}

void ILink::removeWriter(Status result) {
  const Mutex::Autolock lock(mMutex);
  --mPendingWriters;
  mResult = firstFailure(mResult, result);
  mCondition.broadcast();
}

int ILink::pendingWriters() const {
  const Mutex::Autolock lock(mMutex);
  return mPendingWriters;
}

bool ILink::removeReader() {
  const bool disposable = !persistent;  // read first: once we are counted out, another reader may delete it
  return --mReaders == 0 && disposable && pendingWriters() == 0;
}

}  // namespace arx::FilterGraph
