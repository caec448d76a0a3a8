// The library's mutex and condition variable.
#pragma once

#include <pthread.h>

namespace arx {

class Mutex {
 public:
  // Holds a mutex for the length of a scope.
  class [[nodiscard]] Autolock {
   public:
    explicit Autolock(Mutex& mutex) : mMutex(mutex) { mMutex.lock(); }
    ~Autolock() { mMutex.unlock(); }
    Autolock(const Autolock&) = delete;
    Autolock& operator=(const Autolock&) = delete;

   private:
    Mutex& mMutex;
  };

  Mutex() = default;
  ~Mutex() { pthread_mutex_destroy(&mMutex); }
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Both return 0 unless they are misused.
  int lock() { return -pthread_mutex_lock(&mMutex); }
  int unlock() { return pthread_mutex_unlock(&mMutex); }

 private:
  friend class Condition;
  pthread_mutex_t mMutex = PTHREAD_MUTEX_INITIALIZER;
};

class Condition {
 public:
  Condition() = default;
  ~Condition() { pthread_cond_destroy(&mCondition); }
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  // One wait, which may end for no reason. The caller holds `mutex`.
  int wait(Mutex& mutex) { return -pthread_cond_wait(&mCondition, &mutex.mMutex); }

  // Waits until `done()` holds.
  template <typename Predicate>
  void wait(Mutex& mutex, Predicate done) {
    while (!done()) wait(mutex);
  }

  void signal() { pthread_cond_signal(&mCondition); }
  void broadcast() { pthread_cond_broadcast(&mCondition); }

 private:
  pthread_cond_t mCondition = PTHREAD_COND_INITIALIZER;
};

}  // namespace arx
