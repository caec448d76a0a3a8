// The services in which a phone and a host differ. system_android.cpp and system_host.cpp each implement all.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/log.h"

namespace arx {

// The value of a system property, empty when it is not set.
// On a host, "a.b.c" is the environment variable TARNIK_PROP_A_B_C.
std::string systemProperty(const char* name);

// The leading decimal digits of a system property; `fallback` when it is unset or empty.
inline int systemPropertyInt(const char* name, int fallback = 0) {
  const std::string value = systemProperty(name);
  return value.empty() ? fallback : std::atoi(value.c_str());
}

// Where an absolute path of the device ("/data/...", "/sdcard/...") lies.
// On a host, below the folder in TARNIK_FS_ROOT when that is set.
std::string devicePath(std::string_view path);

// Android's scheduling classes. A host has none.
enum class SchedulingClass { kAudioApplication = 3 };
void setCurrentThreadSchedulingClass(SchedulingClass schedulingClass);

// The back end of log.h. On a host, TARNIK_LOG names the lowest level: debug, info, error (default) or off.
LogLevel lowestSystemLogLevel();
void writeSystemLog(LogLevel level, const char* tag, const char* text);

}  // namespace arx
