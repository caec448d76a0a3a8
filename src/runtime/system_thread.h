// The one place where the library starts a thread, and the calls that tune the calling one.
#pragma once

#include <pthread.h>

#include <functional>
#include <utility>

#include "platform/status.h"

namespace arx {

// Owns one thread and joins it on destruction. Only its owner may call it.
class SystemThread {
 public:
  SystemThread() = default;
  ~SystemThread() { static_cast<void>(join()); }
  SystemThread(const SystemThread&) = delete;
  SystemThread& operator=(const SystemThread&) = delete;

  // Runs `body`, which returns a Status or nothing, on a new thread. When this fails, the body never runs.
  template <typename Body>
  Status start(Body body) {
    return withoutExceptions(
        [&] { return launch([body = std::move(body)]() mutable { return withoutExceptions(body); }); });
  }

  // Waits for the thread and returns its body's result; kOk at once when there is no thread.
  Status join();

  // Lets the thread run to its end unobserved.
  void detach();

  bool joinable() const { return mJoinable; }

 private:
  Status launch(std::function<Status()> body);

  pthread_t mHandle{};
  bool mJoinable = false;
};

// The kernel's number for the calling thread.
int currentThreadId();

// These are requests: a thread runs with whatever the system grants.
void setThreadNice(int threadId, int nice);
void setCurrentThreadAffinityMask(unsigned mask);  // bit n allows processor n

}  // namespace arx
