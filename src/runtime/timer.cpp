/*
 * Measures intervals as differences between 32-bit microsecond readings of the system clock. A
 * timer that is not stopped is read against the present moment. The functions on handles forward
 * to Timer and put up with null.
 */
#include "runtime/timer.h"

#include <sys/time.h>

#include <new>

namespace arx {
namespace {

uint32_t nowInMicroseconds() {
  timeval now{};
  gettimeofday(&now, nullptr);
  // The product wraps modulo 2^32 by design; only differences are used.
  return static_cast<uint32_t>(now.tv_sec) * 1'000'000u + static_cast<uint32_t>(now.tv_usec);
}

}  // namespace

void Timer::start() {
  stopped = false;
  mStart = nowInMicroseconds();
}

void Timer::stop() {
  stopped = true;
  mEnd = nowInMicroseconds();
}

// Unsigned subtraction survives a wrap between the readings: from 4294967290 to 10 is 16
// microseconds.
uint32_t Timer::getElapsedTimeInMicroSec() const { return (stopped ? mEnd : nowInMicroseconds()) - mStart; }

Timer* cross_timer_create() { return new (std::nothrow) Timer; }

void cross_timer_delete(Timer* handle) { delete handle; }

void cross_timer_start(Timer* handle) {
  if (handle) handle->start();
}

void cross_timer_stop(Timer* handle) {
  if (handle) handle->stop();
}

uint32_t cross_timer_getmilli(const Timer* handle) { return cross_timer_getmicro(handle) / 1000; }

uint32_t cross_timer_getmicro(const Timer* handle) { return handle ? handle->getElapsedTimeInMicroSec() : 0; }

}  // namespace arx
