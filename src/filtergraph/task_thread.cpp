#include "filtergraph/task_thread.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <limits>

#include "platform/system.h"

namespace arx::FilterGraph {
namespace {

constexpr int kNiceAtStart = 1;
constexpr int kNiceSpinning = 0;
constexpr long kFewestProcessorsToPin = 6;

}  // namespace

unsigned workerAffinityMask(int poolSize, long online, long configured) {
  if (online < kFewestProcessorsToPin || configured > std::numeric_limits<unsigned>::digits) return 0;
  unsigned mask = 0;
  for (long processor = std::max(configured - poolSize, 0L); processor < configured; ++processor) {
    mask |= 1u << processor;
  }
  return mask;
}

unsigned workerAffinityMask(int poolSize) {
  return workerAffinityMask(poolSize, sysconf(_SC_NPROCESSORS_ONLN), sysconf(_SC_NPROCESSORS_CONF));
}

unsigned workerHomeMask(unsigned processors, int index) {
  if (processors == 0) return 0;
  return std::bit_floor(processors) >> (index % std::popcount(processors));
}

Status TaskThread::run(bool wait) {
  if (!mThread.joinable()) RETURN_IF_FAILED(mThread.start([this] { threadMain(); }));
  if (wait) waitForRunning();
  return Status::kOk;
}

void TaskThread::waitForRunning() {
  if (mThread.joinable()) mQueue.waitForConsumer();
}

void TaskThread::stop() {
  mQueue.close();
  static_cast<void>(mThread.join());
  mQueue.open();
}

std::vector<Task*> TaskThread::getCurrentTasks() const {
  std::vector<Task*> tasks;
  mQueue.forEach([&](Task& task) { tasks.push_back(&task); });
  return tasks;
}

void TaskThread::elevate(int nice) {
  const Mutex::Autolock lock(mPriorityLock);
  mNice = std::min(nice, mNice - 1);
  if (mTid != 0) setThreadNice(mTid, mNice);
}

void TaskThread::demote(int nice) {
  const Mutex::Autolock lock(mPriorityLock);
  mNice = std::max(nice, mNice + 1);
  if (mTid != 0) setThreadNice(mTid, mNice);
}

void TaskThread::setPriority(int nice) {
  const Mutex::Autolock lock(mPriorityLock);
  if (mTid != 0) setThreadNice(mTid, nice);
}

int TaskThread::busyNice() {
  const Mutex::Autolock lock(mPriorityLock);
  return mNice;
}

void TaskThread::setThreadId(int threadId) {
  const Mutex::Autolock lock(mPriorityLock);
  mTid = threadId;
}

void TaskThread::threadMain() {
  setThreadId(currentThreadId());
  setPriority(kNiceAtStart);
  setCurrentThreadSchedulingClass(SchedulingClass::kAudioApplication);
  const unsigned processors = workerAffinityMask(mPoolSize);
  const unsigned home = workerHomeMask(processors, mIndex);

  for (;;) {
    // A system that saves power wakes threads on a processor that is awake already, where the tiles of a
    // graph would run one after another. So each worker waits on a processor of its own.
    if (home != 0) setCurrentThreadAffinityMask(home);
    if (mQueue.size() == 0 && !mQueue.sleeps()) setPriority(kNiceSpinning);
    Task* task = mQueue.waitForItem();
    if (!task) break;
    static_cast<void>(task->waitForInputs());  // the run reports a failure

    // It may work on any of the pool's. The system drops masks when it takes processors offline.
    if (processors != 0) setCurrentThreadAffinityMask(processors);
    if (!mQueue.sleeps()) setPriority(busyNice());
    mQueue.pop((*task)(mMemory));
  }
  setThreadId(0);
}

}  // namespace arx::FilterGraph
