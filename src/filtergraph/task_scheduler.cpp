#include "filtergraph/task_scheduler.h"

#include <sys/prctl.h>

#include <optional>
#include <utility>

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

Status TaskScheduler::scheduleTask(Graph& graph) {
  const Mutex::Autolock lock(mScheduleMutex);
  const Status status = start(true);
  mStartResult = firstFailure(mStartResult, status);
  for (Task& task : graph.tasks) {
    if (failed(status)) {
      task.cancel();
    } else {
      mQueue.push(task);
    }
  }
  return status;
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
  while (Task* task = mQueue.waitForItem()) {
    const Status status = withoutExceptions([&] { return dispatch(*task); });
    if (failed(status)) task->cancel();
    mQueue.pop(status);
  }
}

// A task follows the writer of its input, whose result is warm in that worker's cache. Its siblings, which
// read the same planes, spread out.
Status TaskScheduler::dispatch(Task& task) {
  if (task.threadId == Task::kUnassigned) {
    const auto writer = task.inputs == mPreviousInputs ? std::nullopt : mPool.findWriter(task.inputs);
    task.threadId = writer ? *writer : mPool.getLeastLoaded();
  }
  if (task.threadId < 0 || task.threadId >= mPool.size()) return Status::kInvalid;
  mPreviousInputs = task.inputs;
  mPool.addTask(task, task.threadId);
  return Status::kOk;
}

}  // namespace arx::FilterGraph
