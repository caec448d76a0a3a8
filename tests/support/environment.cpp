/*
 * Sets up environment variables, a device folder and a log sink for a test, and undoes each when
 * its object goes out of scope. Properties are environment variables under a derived name, and the
 * device folder is announced through a variable too, so both rely on ScopedVariable to restore
 * what was there. Nested scopes must end in reverse order, or an older value comes back too early.
 */
#include "support/environment.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace arx::test {
namespace {

namespace fs = std::filesystem;

// "vexa.targetBoard" becomes TARNIK_PROP_VEXA_TARGETBOARD.
std::string variableOfProperty(std::string_view name) {
  std::string variable = "TARNIK_PROP_" + std::string(name);
  std::ranges::transform(variable, variable.begin(), [](char c) { return c == '.' ? '_' : std::toupper(c); });
  return variable;
}

fs::path makeTemporaryFolder() {
  // mkdtemp writes the final name over the X's, so it needs this modifiable string.
  std::string name = fs::temp_directory_path() / "tarnik-XXXXXX";
  if (!mkdtemp(name.data())) std::abort();
  return name;
}

}  // namespace

ScopedVariable::ScopedVariable(std::string name, const std::string& value) : mName(std::move(name)) {
  // Copied before setenv, which may invalidate the pointer. Unset stays distinct from empty, so
  // the destructor knows whether to unset.
  if (const char* previous = std::getenv(mName.c_str())) mPrevious = previous;
  setenv(mName.c_str(), value.c_str(), 1);
}

ScopedVariable::~ScopedVariable() {
  if (mPrevious) {
    setenv(mName.c_str(), mPrevious->c_str(), 1);
  } else {
    unsetenv(mName.c_str());
  }
}

ScopedProperty::ScopedProperty(std::string_view name, const std::string& value)
    : ScopedVariable(variableOfProperty(name), value) {}

ScopedDeviceRoot::ScopedDeviceRoot()
    : mPreviousDirectory(fs::current_path()),
      mRoot(makeTemporaryFolder()),
      mVariable("TARNIK_FS_ROOT", mRoot) {
  fs::current_path(mRoot);
}

ScopedDeviceRoot::~ScopedDeviceRoot() {
  // Leave the folder before deleting it. The variable is restored last, when mVariable is
  // destroyed.
  fs::current_path(mPreviousDirectory);
  fs::remove_all(mRoot);
}

fs::path ScopedDeviceRoot::path(std::string_view devicePath) const {
  // Without relative_path, joining an absolute device path would discard mRoot.
  return mRoot / fs::path(devicePath).relative_path();
}

void ScopedDeviceRoot::write(std::string_view devicePath, std::string_view contents) const {
  fs::create_directories(path(devicePath).parent_path());
  std::ofstream(path(devicePath), std::ios::binary) << contents;
}

std::string ScopedDeviceRoot::read(std::string_view devicePath) const { return readFile(path(devicePath)); }

std::string readFile(const fs::path& path) {
  std::ostringstream contents;
  contents << std::ifstream(path, std::ios::binary).rdbuf();
  return contents.str();
}

LogCapture::LogCapture() {
  setLogSink([this](LogLevel level, std::string_view tag, std::string_view text) {
    const Mutex::Autolock lock(mLock);
    mMessages.push_back({level, std::string(tag), std::string(text)});
  });
}

LogCapture::~LogCapture() { setLogSink(nullptr); }

std::vector<LogCapture::Message> LogCapture::messages() const {
  const Mutex::Autolock lock(mLock);
  return mMessages;
}

int LogCapture::count(std::string_view textPart) const {
  // Searches a copy, so logging threads are not held up. A message counts once however often it
  // contains the text.
  return static_cast<int>(std::ranges::count_if(messages(), [textPart](const Message& message) {
    return message.text.find(textPart) != std::string::npos;
  }));
}

}  // namespace arx::test
