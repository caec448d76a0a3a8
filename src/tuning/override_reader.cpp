/*
 * Keeps one line in a buffer and a position in it: nextLine refills the buffer and goes back to
 * its start, and each conversion continues where the last one ended, so the order of reads is the
 * order of columns.
 */
#include "tuning/override_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/system.h"

namespace arx {

OverrideReader::OverrideReader(std::string_view directory, const char* name)
    : mFile(openFile(devicePath(directory) + "/" + name, "r")) {}

bool OverrideReader::nextLine() {
  mPosition = 0;
  while (mFile && std::fgets(mLine.data(), static_cast<int>(mLine.size()), mFile.get())) {
    if (mLine[0] != '#') return true;
  }
  return false;
}

bool OverrideReader::convertInteger(int64_t& value, int base) {
  const char* start = &mLine[mPosition];
  char* end = nullptr;
  value = std::strtoll(start, &end, base);
  mPosition += end - start;
  return end != start;
}

bool OverrideReader::convert(float& field) {
  const char* start = &mLine[mPosition];
  char* end = nullptr;
  const float value = std::strtof(start, &end);
  // Checked before anything is stored, so "nan" or an overflowing 1e99 leaves the field and the
  // position as they were.
  if (end == start || !std::isfinite(value)) return false;
  mPosition += end - start;
  field = value;
  return true;
}

bool OverrideReader::convert(char& letter) {
  while (std::isspace(static_cast<unsigned char>(mLine[mPosition]))) ++mPosition;
  if (mLine[mPosition] == '\0') return false;
  letter = mLine[mPosition++];
  return true;
}

bool OverrideReader::convert(InAnyBase fields) {
  // Base 0 lets the prefix decide, so a leading zero matters: 010 is 8.
  return std::ranges::all_of(fields.values, [this](int16_t& field) { return convert(field, 0); });
}

}  // namespace arx
