// Tasks on their way to one consuming thread. A task stays queued until that thread is done with it, so an
// empty queue means that all work is finished.
#pragma once

#include <atomic>
#include <deque>
#include <list>
#include <vector>

#include "filtergraph/graph.h"
#include "runtime/mutex.h"

namespace arx::FilterGraph {

class TaskQueue {
 public:
  // An idle consumer blocks when `sleep` is set, and spins otherwise.
  explicit TaskQueue(bool sleep) : mSleep(sleep) {}

  // A task that cannot be queued is cancelled.
  void push(Task& task);
  void push(std::deque<Task>& tasks);  // wakes the consumer once, when all are there

  // The consumer's side: the next task, or null once the queue is closed and empty; then its result.
  Task* waitForItem();
  void pop(Status result);

  void open();
  void close();
  void waitForConsumer();

  // Returns the first failure since the last call.
  Status waitUntilEmpty();

  // Cancels the tasks that the consumer has not begun.
  void dropWaiting();

  void setSleep(bool sleep);
  bool sleeps() const { return mSleep; }
  bool isClosed() const { return mClosed; }
  int size() const { return mSize; }

  // Calls `visit` with each queued task, in order and under the queue's lock.
  template <typename Visit>
  void forEach(Visit visit) const {
    const Mutex::Autolock lock(mMutex);
    for (const TaskHold& item : mItems) visit(item.task());
  }

 private:
  void append(Task& task);
  void changed();

  mutable Mutex mMutex;  // guards every change; the atomics may be read without it
  Condition mCondition;
  std::list<TaskHold> mItems;
  std::atomic<int> mSize = 0;
  std::atomic<bool> mSleep;
  std::atomic<bool> mClosed = false;
  bool mHasConsumer = false;
  bool mFrontBegun = false;
  Status mResult = Status::kOk;
};

}  // namespace arx::FilterGraph
