/*
 * Formats each message into a stack buffer, then passes it to the installed sink or, without one,
 * to the system's log.
 */
#include "platform/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/system.h"

namespace arx {
namespace {

constexpr int kMaxMessageSize = 1024;

std::mutex gSinkMutex;
LogSink gSink;
std::atomic<bool> gHasSink = false;  // spares silent levels the lock

}  // namespace

void logMessage(LogLevel level, const char* tag, const char* format, ...) {
  static const LogLevel lowestLevel = lowestSystemLogLevel();
  if (level < lowestLevel && !gHasSink) return;

  // vsnprintf cuts longer text to 1023 characters and a terminator.
  char text[kMaxMessageSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);

  if (gHasSink) {
    const std::lock_guard lock(gSinkMutex);
    // Tested again because the sink may be gone since the flag was read. It runs under the mutex,
    // so it must not log.
    if (gSink) gSink(level, tag, text);
  } else {
    writeSystemLog(level, tag, text);
  }
}

void setLogSink(LogSink sink) {
  const std::lock_guard lock(gSinkMutex);
  gHasSink = static_cast<bool>(sink);
  gSink = std::move(sink);
}

}  // namespace arx
