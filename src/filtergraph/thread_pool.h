// The workers of a scheduler, and what it needs to know to choose among them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "filtergraph/task_thread.h"

namespace arx::FilterGraph {

class ThreadPool {
 public:
  using DependencyMap = std::map<const ILink*, int>;

  ThreadPool(int count, size_t memSize, bool sleep);

  int size() const { return static_cast<int>(mThreads.size()); }

  // These act on every worker in turn.
  Status run(bool wait);
  void waitForRunning();
  void stop();
  Status waitForAllTasks();
  void reset();
  void setSleepMode(bool sleep);
  void elevate(int nice);
  void demote(int nice);

  // The rest is for one thread at a time.
  void addTask(Task& task, int worker);

  // The worker with the fewest tasks; when all have as many, the one that has gone longest without a new one.
  int getLeastLoaded() const;

  // For each plane that a queued task writes, the first worker that has such a task.
  const DependencyMap& updateDependencyMap();

 private:
  std::deque<TaskThread> mThreads;
  DependencyMap mDependencyMap;
  std::vector<uint64_t> mLastAssign;  // per worker, the value of mAssignments at its latest task
  uint64_t mAssignments = 0;
};

}  // namespace arx::FilterGraph
