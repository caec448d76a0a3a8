/*
 * Formats in two passes, one that measures the text and one that writes it into a string of that
 * length.
 */
#include "runtime/text.h"

#include <algorithm>

namespace arx {

std::string formatText(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = formatTextList(format, arguments);
  va_end(arguments);
  return text;
}

std::string formatTextList(const char* format, va_list arguments) {
  va_list measured;
  // The measuring pass uses up its list, so it gets a copy and leaves `arguments` for the second.
  va_copy(measured, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measured);
  va_end(measured);
  // A formatting error gives a negative length, which becomes an empty string.
  std::string text(std::max(length, 0), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

}  // namespace arx
