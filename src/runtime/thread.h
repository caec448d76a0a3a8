// The base of the engines' threads: a loop at a chosen priority on the phone's fast processors.
#pragma once

#include <atomic>

#include "platform/status.h"
#include "runtime/mutex.h"
#include "runtime/system_thread.h"

namespace arx {

inline constexpr int kNiceUrgent = -22;     // work that the client waits for
inline constexpr int kNiceBackground = -4;  // work done while the camera still captures

// Processors 4 to 7.
inline constexpr unsigned kFastProcessorsMask = 0xF0;

// A subclass must join before its own members go: by the time this destructor runs, threadLoop is gone.
class Thread {
 public:
  virtual ~Thread();

  // Starts the loop; a joined thread can be run again. `name` is kept for identification and may be null.
  Status run(const char* name, int nice);

  // Waits for the loop's end, if there is one to wait for. Fails when a pass ran out of memory.
  Status join() { return mThread.join(); }

  // Ends the loop before its next pass, without waiting.
  virtual void requestExit() { mExitPending = true; }

  bool isRunning() const { return mRunning; }
  const char* name() const { return mName; }
  int nice() const;

  // Raises the priority to `nice`, and by one step at least.
  void elevate(int nice);

 protected:
  // One pass of the work; returns whether to be called again.
  virtual bool threadLoop() = 0;

 private:
  Status threadMain();
  void setThreadId(int threadId);

  std::atomic<bool> mRunning = false;
  std::atomic<bool> mExitPending = false;
  const char* mName = nullptr;

  mutable Mutex mPriorityLock;  // guards the next two
  int mNice = 0;
  int mTid = 0;  // 0 unless the thread is alive: the system hands a dead thread's number to others

  SystemThread mThread;
};

}  // namespace arx
