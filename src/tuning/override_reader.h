// Reads the lines and values of one override file.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/text.h"

namespace arx {

// Values that may also be written in hexadecimal (0x10) or octal (020).
struct InAnyBase {
  std::span<int16_t> values;
};

class OverrideReader {
 public:
  // `directory` is a path of the device. A file that cannot be opened has no lines.
  OverrideReader(std::string_view directory, const char* name);

  bool isOpen() const { return mFile != nullptr; }

  // Moves to the next line that does not begin with '#'; false at the end. A line of more than 1023
  // characters counts as several.
  bool nextLine();

  // Converts the line's next values into the fields, in order, up to the first that is missing or no finite
  // number. An integer keeps the low bits that fit its field. Returns whether all were converted.
  bool read(auto&&... fields) { return (convert(fields) && ...); }

 private:
  bool convertInteger(int64_t& value, int base);
  bool convert(float& field);
  bool convert(char& letter);
  bool convert(InAnyBase fields);

  template <std::integral T>
  bool convert(T& field, int base = 10) {
    int64_t value = 0;
    if (!convertInteger(value, base)) return false;
    field = static_cast<T>(value);
    return true;
  }

  template <typename T, size_t kSize>
  bool convert(std::array<T, kSize>& fields) {
    for (T& field : fields) {
      if (!convert(field)) return false;
    }
    return true;
  }

  File mFile;
  std::array<char, 1024> mLine{};
  size_t mPosition = 0;
};

}  // namespace arx
