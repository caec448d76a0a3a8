// Bursts whose steps are dumped, and the planes in their files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "image/plane.h"
#include "support/client.h"
#include "support/environment.h"

namespace arx::test {

// A device folder for one burst, with the level at which every step is dumped.
class Dumps {
 public:
  // `artifact` is a file name below "artifacts", such as "cnf_384x320.yuv".
  std::string read(const std::string& artifact) const { return readFile(path(artifact)); }
  bool has(const std::string& artifact) const { return std::filesystem::exists(path(artifact)); }

  const ScopedDeviceRoot root;

 private:
  std::filesystem::path path(const std::string& artifact) const {
    return std::filesystem::directory_iterator(root.path("/sdcard/Vexa"))->path() / "artifacts" / artifact;
  }

  const ScopedProperty mLevel{"persist.vexa.debug", "4"};
};

// A plane of that size at the start of a dump's bytes, which must outlive it.
template <typename T>
ConstPlane<T> dumpedPlane(const std::string& bytes, Size size) {
  EXPECT_GE(bytes.size(), size.area() * sizeof(T));
  return ConstPlane<T>::packed(reinterpret_cast<const T*>(bytes.data()), size);
}

// Fuses a burst with these override files, each a device path and its text, and with every step dumped.
// `check(dumps, output)` looks at them before they go.
template <typename Check>
Nv21Buffer fuseWithDumps(const Burst& burst, const Shot& shot,
                         std::initializer_list<std::pair<std::string_view, std::string>> files,
                         const Check& check) {
  const Dumps dumps;
  for (const auto& [path, text] : files) dumps.root.write(path, text);
  Nv21Buffer fused = fuse(burst, shot);
  check(dumps, fused);
  return fused;
}

// The text of a dither override file: on with these values and `more` after them, or off.
inline std::string ditherSettings(bool on, int gain, int most, const std::string& more = "") {
  return on ? "0 1 " + std::to_string(gain) + " " + std::to_string(most) + more + "\n" : "0 0\n";
}

}  // namespace arx::test
