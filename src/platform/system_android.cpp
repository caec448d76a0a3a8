#include <android/log.h>
#include <dlfcn.h>
#include <sys/system_properties.h>

#include "platform/system.h"

namespace arx {

std::string systemProperty(const char* name) {
  char value[PROP_VALUE_MAX] = "";
  __system_property_get(name, value);
  return value;
}

std::string devicePath(std::string_view path) { return std::string(path); }

void setCurrentThreadSchedulingClass(SchedulingClass schedulingClass) {
  // The NDK has no library to link this from, but the camera process has it loaded.
  using SetPolicy = int(int tid, int policy);
  static const auto set_sched_policy = reinterpret_cast<SetPolicy*>(dlsym(RTLD_DEFAULT, "set_sched_policy"));
  constexpr int kCallingThread = 0;
  if (set_sched_policy) set_sched_policy(kCallingThread, static_cast<int>(schedulingClass));
}

LogLevel lowestSystemLogLevel() { return LogLevel::kDebug; }

void writeSystemLog(LogLevel level, const char* tag, const char* text) {
  __android_log_print(static_cast<int>(level), tag, "%s", text);
}

}  // namespace arx
