/*
 * Checks what the platform layer takes from environment variables, namely properties, the root of
 * device paths and the log level, and the form of a log message. Each variable is set by a scoped
 * object, after the default has been checked where there is one.
 */
#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/system.h"
#include "support/environment.h"

namespace arx::test {
namespace {

TEST(Platform, PropertiesComeFromTheEnvironment) {
  EXPECT_EQ(systemPropertyInt("vexa.targetBoard", 12), 12);
  // The variable's name is the property's in capitals, with the dot as an underscore. An integer
  // is read from the leading digits, so "4th" gives 4.
  const ScopedVariable variable("TARNIK_PROP_VEXA_TARGETBOARD", "4th");
  EXPECT_EQ(systemProperty("vexa.targetBoard"), "4th");
  EXPECT_EQ(systemPropertyInt("vexa.targetBoard", 12), 4);
}

TEST(Platform, DevicePathsLieBelowTheRoot) {
  EXPECT_EQ(devicePath("/data/vexa"), "/data/vexa");
  const ScopedVariable root("TARNIK_FS_ROOT", "/tmp/phone");
  EXPECT_EQ(devicePath("/data/vexa"), "/tmp/phone/data/vexa");
}

TEST(Platform, TheEnvironmentNamesTheLowestLogLevel) {
  const std::pair<const char*, LogLevel> cases[] = {{"debug", LogLevel::kDebug},
                                                    {"info", LogLevel::kInfo},
                                                    {"off", LogLevel::kOff},
                                                    {"", LogLevel::kError}};
  for (const auto& [name, level] : cases) {
    const ScopedVariable variable("TARNIK_LOG", name);
    EXPECT_EQ(lowestSystemLogLevel(), level) << name;
  }
}

TEST(Platform, AMessageNamesItsFunctionAndLine) {
  const LogCapture log;
  VEXA_LOG(kInfo, kTagNoise, "%d levels", 3);
  // Must stay directly below the logging call, whose line it works out.
  const std::string line = std::to_string(__LINE__ - 1);
  ASSERT_EQ(log.messages().size(), 1u);
  // TestBody is the method that the TEST macro defines around this code.
  EXPECT_EQ(log.messages()[0].text, "TestBody:" + line + " 3 levels");
  EXPECT_EQ(log.messages()[0].tag, "VEXA_NOISE");
}

}  // namespace
}  // namespace arx::test
