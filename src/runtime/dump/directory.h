// The debug level and the directory that receives the dumps. Both belong to the process; any thread may call.
//
// Every dump names the lowest debug level at which it is written. It returns false when it should have been
// written and could not be; dumps are a developer's aid, so that never fails a burst.
#pragma once

#include <string>
#include <string_view>

#include "runtime/text.h"

namespace arx {

enum class OperationMode { kLowLight = 0, kBestFrame = 1, kZoom = 2 };

// Reads the debug level from "persist.vexa.debug" and, from level 1, names a time-stamped directory below the
// device path `base`. The directory comes into being with its first file. False for a null base.
bool dump_init_directory(const char* base, OperationMode mode);

int dump_get_debug_level();
inline bool dump_is_wanted(int level) { return dump_get_debug_level() >= level; }

// Empty until it is named.
std::string dump_get_directory();
std::string dump_get_file_path(std::string_view name);

// Creates the missing directories on the way to a file, and remembers them until dump_forget_directories.
void dump_create_directory(std::string_view filePath);
void dump_forget_directories();

// Creates the file's directories, opens it with the stdio `mode`, writes `contents` and logs the outcome.
bool dump_write_file(const std::string& path, const char* mode, std::string_view contents);
// The same, but only a failure is logged.
bool dump_write_file_quietly(const std::string& path, const char* mode, std::string_view contents);

}  // namespace arx
