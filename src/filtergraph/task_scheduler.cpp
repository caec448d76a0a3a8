#include "filtergraph/task_scheduler.h"

#include <sys/prctl.h>

#include <algorithm>
#include <utility>

#include "platform/log.h"

namespace arx::FilterGraph {

Status TaskScheduler::run(bool wait) {
  const Mutex::Autolock lock(mScheduleMutex);
  return start(wait);
}

Status TaskScheduler::start(bool wait) {
  if (mThread.joinable()) return Status::kOk;
  if (mPool.size() == 0) return Status::kInvalid;
  RETURN_IF_FAILED(mPool.run(wait));
  RETURN_IF_FAILED(mThread.start([this] { threadMain(); }));
  if (wait) mQueue.waitForConsumer();
  return Status::kOk;
}

void TaskScheduler::waitForRunning() {
  const Mutex::Autolock lock(mScheduleMutex);
  mPool.waitForRunning();
  if (mThread.joinable()) mQueue.waitForConsumer();
}

void TaskScheduler::stop() {
  const Mutex::Autolock lock(mScheduleMutex);
  mQueue.close();
  static_cast<void>(mThread.join());
  mPool.stop();
  mQueue.open();
}

Status TaskScheduler::scheduleTask(std::deque<Task>& tasks) {
  const Mutex::Autolock lock(mScheduleMutex);
  Status status = start(true);
  if (!failed(status)) status = markQueued(tasks);
  mStartResult = firstFailure(mStartResult, status);
  if (failed(status)) {
    std::ranges::for_each(tasks, &Task::cancel);
  } else {
    mQueue.push(tasks);
  }
  return status;
}

// The tasks run on their workers in the order that they are queued, and each waits only for writers queued
// before it. So the first unfinished task always proceeds.
Status TaskScheduler::markQueued(std::deque<Task>& tasks) {
  for (Task& task : tasks) {
    if (!failed(task.markQueued())) continue;
    VEXA_LOG(kError, kTagFilterGraph, "%s: the writer of a plane that it reads is not queued yet",
             task.graph.name.c_str());
    return Status::kInvalid;
  }
  return Status::kOk;
}

Status TaskScheduler::waitForAllTasks() {
  const Status dispatched = mQueue.waitUntilEmpty();
  const Status ran = mPool.waitForAllTasks();
  const Mutex::Autolock lock(mScheduleMutex);
  return firstFailure(std::exchange(mStartResult, Status::kOk), firstFailure(dispatched, ran));
}

void TaskScheduler::reset() {
  mQueue.dropWaiting();
  mPool.reset();
}

void TaskScheduler::threadMain() {
  prctl(PR_SET_NAME, "TaskScheduler");
  setThreadNice(currentThreadId(), mSleepMode ? 0 : kNiceUrgent);
  // The worker that waits on this thread's processor displaces it on waking, so let that be the last one.
  const unsigned home = workerHomeMask(workerAffinityMask(mPool.size()), mPool.size() - 1);
  if (home != 0) setCurrentThreadAffinityMask(home);

  while (Task* task = mQueue.waitForItem()) {
    const Status status = withoutExceptions([&] { return dispatch(*task); });
    if (failed(status)) task->cancel();
    mQueue.pop(status);
  }
}

// A task follows the writer of its input, whose result is warm in that worker's cache. Its siblings, which
// read the same planes, spread out.
int TaskScheduler::chooseWorker(const Task& task) {
  if (task.inputs != mPreviousInputs) {
    const ThreadPool::DependencyMap& writers = mPool.updateDependencyMap();
    for (const auto& [tag, link] : task.inputs) {
      if (const auto found = writers.find(link); found != writers.end()) return found->second;
    }
  }
  return mPool.getLeastLoaded();
}

Status TaskScheduler::dispatch(Task& task) {
  if (task.threadId == Task::kUnassigned) task.threadId = chooseWorker(task);
  if (task.threadId < 0 || task.threadId >= mPool.size()) return Status::kInvalid;
  mPreviousInputs = task.inputs;
  mPool.addTask(task, task.threadId);
  return Status::kOk;
}

}  // namespace arx::FilterGraph
