/*
 * Keeps the process-wide debug level and dump directory, and writes the files below it.
 * dump_init_directory sets the level and names the directory, but creates nothing. Each write
 * first makes the missing parent directories, remembering them to spare later file system calls,
 * and then opens the file.
 */
#include "runtime/dump/directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/log.h"
#include "platform/system.h"
#include "runtime/mutex.h"

namespace arx {
namespace {

constexpr int kMaxDebugLevel = 6;

// Atomic, so that the level test before every dump takes no lock.
std::atomic<int> gDebugLevel = 0;

Mutex gMutex;  // guards the next two
std::string gDirectory;
std::vector<std::string> gKnownDirectories;

const char* prefixOf(OperationMode mode) {
  switch (mode) {
    case OperationMode::kLowLight:
      return "LLS_";
    case OperationMode::kBestFrame:
      return "QUO_LIN_";
    case OperationMode::kZoom:
      return "TARNIK_";
  }
  return "";
}

// Resolves to one second: two calls within the same second return the same text.
std::string timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32] = "";
  std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
  return stamp;
}

bool ensureDirectory(const std::string& path) {
  if (DIR* directory = opendir(path.c_str())) {
    closedir(directory);
    return true;
  }
  // Only a missing directory is worth creating. Other errors, such as a denied permission, end
  // here without a log line.
  if (errno != ENOENT) return false;
  if (mkdir(path.c_str(), 0777) == 0) return true;
  VEXA_LOG(kError, kTagDump, "Error while creating the directory : %s", path.c_str());
  return false;
}

}  // namespace

bool dump_init_directory(const char* base, OperationMode mode) {
  const int level = std::min(systemPropertyInt("persist.vexa.debug"), kMaxDebugLevel);
  const Mutex::Autolock lock(gMutex);
  // Stored ahead of the returns below, so the level changes even when no directory is named;
  // gDirectory then keeps its former value.
  gDebugLevel = level;
  if (level < 1) return true;
  if (!base) return false;
  gDirectory = formatText("%s/%s%s", devicePath(base).c_str(), prefixOf(mode), timeStamp().c_str());
  VEXA_LOG(kDebug, kTagDump, "Debug files located at:%s", gDirectory.c_str());
  return true;
}

int dump_get_debug_level() { return gDebugLevel; }

std::string dump_get_directory() {
  const Mutex::Autolock lock(gMutex);
  // The copy is made before the lock is released, so a concurrent dump_init_directory cannot
  // change it halfway.
  return gDirectory;
}

std::string dump_get_file_path(std::string_view name) {
  return dump_get_directory().append("/").append(name);
}

void dump_create_directory(std::string_view filePath) {
  // Held across the check and mkdir, so that two threads cannot both find a directory missing and
  // the slower one fail because it now exists.
  const Mutex::Autolock lock(gMutex);
  // Starting at 1 skips the root's slash. "/a/b/c.txt" yields "/a", then "/a/b"; the part after
  // the last slash is the file and is not created.
  for (size_t slash = filePath.find('/', 1); slash != std::string_view::npos;
       slash = filePath.find('/', slash + 1)) {
    std::string directory(filePath.substr(0, slash));
    if (std::ranges::find(gKnownDirectories, directory) != gKnownDirectories.end()) continue;
    // Nothing deeper can be created once a parent is missing. The caller learns of it when opening
    // the file fails.
    if (!ensureDirectory(directory)) return;
    gKnownDirectories.push_back(std::move(directory));
  }
}

void dump_forget_directories() {
  const Mutex::Autolock lock(gMutex);
  gKnownDirectories.clear();
}

bool dump_write_file_quietly(const std::string& path, const char* mode, std::string_view contents) {
  dump_create_directory(path);
  const File file = openFile(path, mode);
  if (!file) {
    VEXA_LOG(kError, kTagDump, "Failed to open %s", path.c_str());
    return false;
  }
  // fwrite may only fill the stdio buffer, so an error such as a full disk can first show in the
  // flush.
  if (std::fwrite(contents.data(), 1, contents.size(), file.get()) != contents.size() ||
      std::fflush(file.get()) != 0) {
    VEXA_LOG(kError, kTagDump, "Failed to write %s", path.c_str());
    return false;
  }
  return true;
}

bool dump_write_file(const std::string& path, const char* mode, std::string_view contents) {
  if (!dump_write_file_quietly(path, mode, contents)) return false;
  VEXA_LOG(kDebug, kTagDump, "dump %s", path.c_str());
  return true;
}

}  // namespace arx
