// A stopwatch over the wall clock, for one thread at a time.
#pragma once

#include <cstdint>

namespace arx {

// A running timer measures up to the query. Intervals wrap at 2^32 microseconds, some 71 minutes.
class Timer {
 public:
  void start();
  void stop();

  uint32_t getElapsedTimeInMicroSec() const;
  double getElapsedTimeInMilliSec() const { return getElapsedTimeInMicroSec() / 1e3; }
  double getElapsedTimeInSec() const { return getElapsedTimeInMicroSec() / 1e6; }
  double getElapsedTime() const { return getElapsedTimeInSec(); }

 private:
  bool stopped = false;
  uint32_t mStart = 0;  // microseconds since the epoch, modulo 2^32
  uint32_t mEnd = 0;
};

// The stopwatch behind a handle. A failed creation gives a null handle, which is ignored and reads 0.
[[nodiscard]] Timer* cross_timer_create();
void cross_timer_delete(Timer* handle);
void cross_timer_start(Timer* handle);
void cross_timer_stop(Timer* handle);
uint32_t cross_timer_getmilli(const Timer* handle);
uint32_t cross_timer_getmicro(const Timer* handle);

}  // namespace arx
