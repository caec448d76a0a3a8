/*
 * Backs the platform services with what a host has: settings and paths come from environment
 * variables, log text goes to standard error.
 */
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/system.h"

namespace arx {
namespace {

std::string environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string systemProperty(const char* name) {
  std::string variable = "TARNIK_PROP_";
  // toupper is undefined for negative values, so the letters are taken as unsigned.
  for (const unsigned char letter : std::string_view(name)) {
    variable += letter == '.' ? '_' : static_cast<char>(std::toupper(letter));
  }
  return environmentVariable(variable.c_str());
}

// No separator is added: with the root "/tmp/fs", "/data/a" becomes "/tmp/fs/data/a".
std::string devicePath(std::string_view path) { return environmentVariable("TARNIK_FS_ROOT").append(path); }

void setCurrentThreadSchedulingClass(SchedulingClass) {}

LogLevel lowestSystemLogLevel() {
  const std::string name = environmentVariable("TARNIK_LOG");
  if (name == "debug") return LogLevel::kDebug;
  if (name == "info") return LogLevel::kInfo;
  if (name == "off") return LogLevel::kOff;
  // Also the answer for an unknown name.
  return LogLevel::kError;
}

void writeSystemLog(LogLevel level, const char* tag, const char* text) {
  const char letter = level == LogLevel::kDebug ? 'D' : level == LogLevel::kInfo ? 'I' : 'E';
  // A newline is added only to text without one, as some formats bring their own.
  std::fprintf(stderr, "%c/%s: %s%s", letter, tag, text, std::string_view(text).ends_with('\n') ? "" : "\n");
}

}  // namespace arx
