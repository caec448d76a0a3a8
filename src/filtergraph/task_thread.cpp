#include "filtergraph/task_thread.h"

#include <unistd.h>

#include <algorithm>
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
  const unsigned processors =
      workerAffinityMask(mPoolSize, sysconf(_SC_NPROCESSORS_ONLN), sysconf(_SC_NPROCESSORS_CONF));

  for (bool isFirst = true;; isFirst = false) {
    const bool idle = mQueue.size() == 0;
    if (idle && !mQueue.sleeps()) setPriority(kNiceSpinning);
    Task* task = mQueue.waitForItem();
    if (!task) break;

    // The system drops the mask when it takes processors offline, so ask anew after every wait.
    if ((idle || isFirst) && processors != 0) setCurrentThreadAffinityMask(processors);
    if (!mQueue.sleeps()) setPriority(busyNice());
    mQueue.pop((*task)(mMemory));
  }
  setThreadId(0);
}

}  // namespace arx::FilterGraph
