/*
 * Hands tasks to one consumer, which alternates waitForItem() and pop(). The task stays at the
 * front meanwhile, so waitUntilEmpty() also waits for the one in progress. Failures collect in one
 * result, of which the first is kept until it is fetched.
 */
#include "filtergraph/task_queue.h"

#include <sched.h>

#include <iterator>
#include <utility>

namespace arx::FilterGraph {

// Call with the lock held. It broadcasts because the consumer and the waiting callers share one
// condition.
void TaskQueue::changed() {
  mSize = static_cast<int>(mItems.size());
  mCondition.broadcast();
}

void TaskQueue::append(Task& task) {
  const Status status = withoutExceptions([&] { mItems.emplace_back(task); });
  if (failed(status)) task.cancel();
  mResult = firstFailure(mResult, status);
}

void TaskQueue::push(Task& task) {
  const Mutex::Autolock lock(mMutex);
  append(task);
  changed();
}

void TaskQueue::push(std::deque<Task>& tasks) {
  const Mutex::Autolock lock(mMutex);
  for (Task& task : tasks) append(task);
  changed();
}

Task* TaskQueue::waitForItem() {
  const Mutex::Autolock lock(mMutex);
  if (!std::exchange(mHasConsumer, true)) changed();
  while (mItems.empty() && !mClosed) {
    if (mSleep) {
      mCondition.wait(mMutex);
      continue;
    }
    // Spins on the atomics without the lock, so that push() can get in; `mItems` is tested again
    // under it.
    mMutex.unlock();
    while (mSize == 0 && !mClosed && !mSleep) sched_yield();
    mMutex.lock();
  }
  mFrontBegun = !mItems.empty();
  return mFrontBegun ? &mItems.front().task() : nullptr;
}

void TaskQueue::pop(Status result) {
  const Mutex::Autolock lock(mMutex);
  mItems.pop_front();
  mFrontBegun = false;
  mResult = firstFailure(mResult, result);
  changed();
}

void TaskQueue::open() {
  const Mutex::Autolock lock(mMutex);
  mClosed = false;
  mHasConsumer = false;
}

void TaskQueue::close() {
  const Mutex::Autolock lock(mMutex);
  mClosed = true;
  changed();
}

void TaskQueue::waitForConsumer() {
  const Mutex::Autolock lock(mMutex);
  mCondition.wait(mMutex, [this] { return mHasConsumer; });
}

Status TaskQueue::waitUntilEmpty() {
  const Mutex::Autolock lock(mMutex);
  mCondition.wait(mMutex, [this] { return mItems.empty(); });
  return std::exchange(mResult, Status::kOk);
}

void TaskQueue::dropWaiting() {
  const Mutex::Autolock lock(mMutex);
  // Skips a begun front, whose pointer the consumer still holds: of three tasks with the first
  // begun, two are cancelled.
  for (auto item = std::next(mItems.begin(), mFrontBegun); item != mItems.end(); item = mItems.erase(item)) {
    item->task().cancel();
    mResult = firstFailure(mResult, Status::kFailed);
  }
  changed();
}

void TaskQueue::setSleep(bool sleep) {
  const Mutex::Autolock lock(mMutex);
  mSleep = sleep;
  changed();
}

}  // namespace arx::FilterGraph
