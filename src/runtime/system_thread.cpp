/*
 * Wraps a POSIX thread and a few scheduler calls. launch passes a heap copy of the body to
 * runBody, which frees it and sends its status back through the thread's void* result, where join
 * picks it up. mJoinable tells whether mHandle names a thread still to be given up; join and
 * detach both clear it first, so that happens once per thread.
 */
#include "runtime/system_thread.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "platform/fault_injection.h"
#include "platform/log.h"

namespace arx {
namespace {

using Body = std::function<Status()>;

// The thread owns its body, so that it can outlive the object that started it.
void* runBody(void* argument) {
  const std::unique_ptr<Body> body(static_cast<Body*>(argument));
  return reinterpret_cast<void*>(static_cast<intptr_t>((*body)()));  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

Status SystemThread::launch(Body body) {
  if (mJoinable) return Status::kInvalid;
  auto owned = std::make_unique<Body>(std::move(body));
  if (isInjectedFailure(Resource::kThread) || pthread_create(&mHandle, nullptr, runBody, owned.get()) != 0) {
    VEXA_LOG(kError, kTagVexa, "unable to start a thread");
    return Status::kFailed;
  }
  // Given up only after a successful start; on failure `owned` still frees the body. The new
  // thread may have deleted it by now, but release does not touch the object.
  static_cast<void>(owned.release());
  mJoinable = true;
  return Status::kOk;
}

Status SystemThread::join() {
  if (!std::exchange(mJoinable, false)) return Status::kOk;
  void* result = nullptr;
  if (pthread_join(mHandle, &result) != 0) return Status::kInvalid;
  return static_cast<Status>(reinterpret_cast<intptr_t>(result));
}

void SystemThread::detach() {
  if (std::exchange(mJoinable, false)) pthread_detach(mHandle);
}

int currentThreadId() { return gettid(); }

// On Linux the nice value belongs to a thread, so PRIO_PROCESS with a thread's number changes that
// thread alone.
void setThreadNice(int threadId, int nice) { setpriority(PRIO_PROCESS, threadId, nice); }

void setCurrentThreadAffinityMask(unsigned mask) {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  for (int processor = 0; processor < std::numeric_limits<unsigned>::digits; ++processor) {
    // A mask of 0xF0 allows processors 4 to 7.
    if ((mask >> processor) & 1) CPU_SET(processor, &processors);
  }
  sched_setaffinity(currentThreadId(), sizeof processors, &processors);
}

}  // namespace arx
