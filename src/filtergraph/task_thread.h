// One worker: a thread with its own queue of tasks and its own line memory.
#pragma once

#include <cstddef>
#include <vector>

#include "filtergraph/line_memory.h"
#include "filtergraph/task_queue.h"
#include "runtime/system_thread.h"
#include "runtime/thread.h"

namespace arx::FilterGraph {

// The processors of a pool: the highest-numbered ones, which are the fast ones, where there are six or more.
// 0 leaves the choice to the system.
unsigned workerAffinityMask(int poolSize, long online, long configured);
unsigned workerAffinityMask(int poolSize);  // on this machine

// The processor of that mask on which worker `index` waits, as a mask; 0 for none.
unsigned workerHomeMask(unsigned processors, int index);

class TaskThread {
 public:
  TaskThread(int index, int poolSize, size_t memSize, bool sleep)
      : mIndex(index), mPoolSize(poolSize), mQueue(sleep), mMemory(memSize) {}
  ~TaskThread() { stop(); }

  Status run(bool wait);
  void waitForRunning();

  // Finishes the queued tasks and ends the thread.
  void stop();
  bool isStopping() const { return mQueue.isClosed(); }

  void addTask(Task& task) { mQueue.push(task); }
  Status waitForAllTasks() { return mQueue.waitUntilEmpty(); }
  void reset() { mQueue.dropWaiting(); }
  const TaskQueue& queue() const { return mQueue; }
  std::vector<Task*> getCurrentTasks() const;

  void setSleepMode(bool sleep) { mQueue.setSleep(sleep); }

  // Change the nice value used while busy: to `nice`, and by one step at least.
  void elevate(int nice);
  void demote(int nice);
  // Applies a nice value without remembering it.
  void setPriority(int nice);

 private:
  void threadMain();
  void setThreadId(int threadId);
  int busyNice();

  const int mIndex;  // in the pool
  const int mPoolSize;
  TaskQueue mQueue;
  LineMemAllocator mMemory;

  Mutex mPriorityLock;  // guards the next two
  int mNice = kNiceBackground;
  int mTid = 0;  // 0 unless the thread is alive

  SystemThread mThread;
};

}  // namespace arx::FilterGraph
