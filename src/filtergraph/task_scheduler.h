// Runs the tiles of graphs in parallel. Its own thread hands the tasks, in order, to a pool of workers.
#pragma once

#include <cstddef>
#include <deque>

#include "filtergraph/graph.h"
#include "filtergraph/task_queue.h"
#include "filtergraph/thread_pool.h"

namespace arx::FilterGraph {

// Schedule a graph after those whose outputs it reads: its tasks hold their workers while they wait, so one
// that comes before them is refused.
class TaskScheduler {
 public:
  // Each worker starts with `memSize` bytes of line memory, and takes more when it needs to. Idle workers
  // block when `sleep` is set, and spin otherwise.
  TaskScheduler(int workers, size_t memSize, bool sleep)
      : mPool(workers, memSize, sleep), mSleepMode(sleep) {}
  ~TaskScheduler() { stop(); }

  // Starts the threads that are not running yet.
  Status run(bool wait);
  void waitForRunning();

  // Finishes the tasks that were scheduled and ends the threads.
  void stop();
  bool isStopping() const { return mQueue.isClosed(); }

  // Queues the tasks in order and returns. When the threads cannot be started, or a task reads a plane whose
  // writer is not queued yet, the tasks are cancelled.
  Status scheduleTask(std::deque<Task>& tasks);
  Status scheduleTask(Graph& graph) { return scheduleTask(graph.tasks); }

  // Returns the first failure among the tasks scheduled since the last wait.
  Status waitForAllTasks();

  // Cancels the tasks that have not begun.
  void reset();

  void setSleepMode(bool sleep) { mPool.setSleepMode(sleep); }
  void elevate(int nice) { mPool.elevate(nice); }
  void demote(int nice) { mPool.demote(nice); }
  int getThreadPoolSize() const { return mPool.size(); }

 private:
  Status start(bool wait);
  Status markQueued(std::deque<Task>& tasks);
  void threadMain();
  Status dispatch(Task& task);
  int chooseWorker(const Task& task);

  ThreadPool mPool;
  const bool mSleepMode;
  TaskQueue mQueue{true};
  LinkMap mPreviousInputs;  // the scheduler thread's own

  Mutex mScheduleMutex;  // guards the next two, and keeps a graph's tasks together
  Status mStartResult = Status::kOk;
  SystemThread mThread;
};

}  // namespace arx::FilterGraph
