// The host's stand-ins for the phone, set for the length of a scope.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"
#include "runtime/mutex.h"

namespace arx::test {

// Change the environment only while none of the library's threads runs.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::string& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string mName;
  std::optional<std::string> mPrevious;
};

// ScopedProperty board("vexa.targetBoard", "4");
class ScopedProperty : ScopedVariable {
 public:
  ScopedProperty(std::string_view name, const std::string& value);
};

// A fresh folder that holds the device's paths and is the working directory.
class ScopedDeviceRoot {
 public:
  ScopedDeviceRoot();
  ~ScopedDeviceRoot();

  // All three take a device path, such as "/data/vexa/1x/blend_settings.txt".
  std::filesystem::path path(std::string_view devicePath) const;
  void write(std::string_view devicePath, std::string_view contents) const;
  std::string read(std::string_view devicePath) const;

 private:
  std::filesystem::path mPreviousDirectory;
  std::filesystem::path mRoot;
  ScopedVariable mVariable;
};

// A whole file; empty when there is none.
std::string readFile(const std::filesystem::path& path);

// Collects the log messages of all threads and levels.
class LogCapture {
 public:
  struct Message {
    LogLevel level;
    std::string tag;
    std::string text;
  };

  LogCapture();
  ~LogCapture();

  std::vector<Message> messages() const;
  int count(std::string_view textPart) const;
  bool contains(std::string_view textPart) const { return count(textPart) > 0; }

 private:
  mutable Mutex mLock;
  std::vector<Message> mMessages;
};

}  // namespace arx::test
