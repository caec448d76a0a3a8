/*
 * Keeps one TaskThread per worker and passes the pool's commands to them in turn. A task goes to
 * the worker whose number the caller gives; to choose one, the caller can ask for the least loaded
 * worker or for the map of planes that queued tasks still have to write.
 */
#include "filtergraph/thread_pool.h"

#include <algorithm>

namespace arx::FilterGraph {

ThreadPool::ThreadPool(int count, size_t memSize, bool sleep) : mLastAssign(std::max(count, 0)) {
  for (int index = 0; index < count; ++index) mThreads.emplace_back(index, count, memSize, sleep);
}

Status ThreadPool::run(bool wait) {
  // Starts them all before waiting for any, so they come up side by side. A failure returns at
  // once and leaves the earlier workers running.
  for (TaskThread& thread : mThreads) RETURN_IF_FAILED(thread.run(false));
  if (wait) waitForRunning();
  return Status::kOk;
}

void ThreadPool::waitForRunning() { std::ranges::for_each(mThreads, &TaskThread::waitForRunning); }
void ThreadPool::stop() { std::ranges::for_each(mThreads, &TaskThread::stop); }
void ThreadPool::reset() { std::ranges::for_each(mThreads, &TaskThread::reset); }

Status ThreadPool::waitForAllTasks() {
  Status status = Status::kOk;
  // The wait is an argument, so a failure in one worker does not cut short the wait for the
  // others.
  for (TaskThread& thread : mThreads) status = firstFailure(status, thread.waitForAllTasks());
  return status;
}

void ThreadPool::setSleepMode(bool sleep) {
  for (TaskThread& thread : mThreads) thread.setSleepMode(sleep);
}

void ThreadPool::elevate(int nice) {
  for (TaskThread& thread : mThreads) thread.elevate(nice);
}

void ThreadPool::demote(int nice) {
  for (TaskThread& thread : mThreads) thread.demote(nice);
}

void ThreadPool::addTask(Task& task, int worker) {
  // Counting from 1 leaves 0 to workers that never had a task, which therefore win a tie.
  mLastAssign[worker] = ++mAssignments;
  mThreads[worker].addTask(task);
}

int ThreadPool::getLeastLoaded() const {
  int emptiest = 0, fewest = 0, most = 0;
  for (int worker = 0; worker < size(); ++worker) {
    const int load = mThreads[worker].queue().size();
    most = std::max(most, load);
    // Worker 0 has to set the first minimum, because `fewest` starts at 0.
    if (worker > 0 && load >= fewest) continue;
    emptiest = worker;
    fewest = load;
  }
  // Loads of 2, 1, 1 give worker 1. Loads of 1, 1, 1 leave it to the oldest assignment.
  return fewest < most ? emptiest
                       : static_cast<int>(std::ranges::min_element(mLastAssign) - mLastAssign.begin());
}

const ThreadPool::DependencyMap& ThreadPool::updateDependencyMap() {
  mDependencyMap.clear();
  for (int worker = 0; worker < size(); ++worker) {
    mThreads[worker].queue().forEach([&](const Task& task) {
      // A worker found earlier keeps its entry.
      for (const auto& [tag, link] : task.outputs) mDependencyMap.try_emplace(link, worker);
    });
  }
  return mDependencyMap;
}

}  // namespace arx::FilterGraph
