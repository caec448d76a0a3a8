// The library's log: the Android log on a phone, standard error on a host.
#pragma once

#include <functional>
#include <string_view>

namespace arx {

enum class LogLevel { kDebug = 3, kInfo = 4, kError = 6, kOff = 8 };

inline constexpr char kTagVexa[] = "VEXA";                   // first engine, threads, registration, tuning
inline constexpr char kTagInterface[] = "VEXA_TRK";          // exported interface, second engine
inline constexpr char kTagPipeline[] = "VEXA_SR_INTERFACE";  // pipeline stages
inline constexpr char kTagNoise[] = "VEXA_NOISE";
inline constexpr char kTagAccumulate[] = "VEXA_ACCUM";
inline constexpr char kTagFilterGraph[] = "VEXA_FILTER";
inline constexpr char kTagDump[] = "VEXA_DUMP";
inline constexpr char kTagProfile[] = "VEXA_PROFILE";
inline constexpr char kTagSceneMotion[] = "VEXA_SCENEANALYSISMOTION";

// Logs one message as it stands. Most code wants VEXA_LOG instead.
[[gnu::format(printf, 3, 4)]] void logMessage(LogLevel level, const char* tag, const char* format, ...);

// While a sink is set, it receives the messages of every level, one at a time, in place of the system's log.
using LogSink = std::function<void(LogLevel level, std::string_view tag, std::string_view text)>;
void setLogSink(LogSink sink);

}  // namespace arx

// Logs a message behind the name of the calling function and the source line:
//   VEXA_LOG(kError, kTagDump, "Failed to open %s", path);
#define VEXA_LOG(level, tag, format, ...)                                   \
  ::arx::logMessage(::arx::LogLevel::level, tag, "%s:%d " format, __func__, \
                    __LINE__ __VA_OPT__(, ) __VA_ARGS__)
