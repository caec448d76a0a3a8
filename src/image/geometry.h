// Sizes, rectangles and points, in pixels.
#pragma once

#include <algorithm>
#include <cstddef>

namespace arx {

struct Size {
  int width = 0;
  int height = 0;

  constexpr bool empty() const { return width <= 0 || height <= 0; }
  constexpr size_t area() const { return empty() ? 0 : static_cast<size_t>(width) * height; }
  friend constexpr bool operator==(Size, Size) = default;
};

struct Point {
  int x = 0;
  int y = 0;

  friend constexpr bool operator==(Point, Point) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  static constexpr Rect of(Size size) { return {0, 0, size.width, size.height}; }

  // One past the last column and row.
  constexpr int right() const { return left + width; }
  constexpr int bottom() const { return top + height; }

  constexpr Size size() const { return {width, height}; }
  constexpr bool empty() const { return size().empty(); }
  friend constexpr bool operator==(Rect, Rect) = default;
};

// The pixels that lie in both; a side is 0 where they do not meet.
constexpr Rect intersection(Rect a, Rect b) {
  const int left = std::max(a.left, b.left);
  const int top = std::max(a.top, b.top);
  return {left, top, std::max(std::min(a.right(), b.right()) - left, 0),
          std::max(std::min(a.bottom(), b.bottom()) - top, 0)};
}

// A rectangle whose edges may fall inside pixels. Pixel i of a plane spans i - 0.5 to i + 0.5, so the
// rectangle spans left - 0.5 to left + width - 0.5, as the pixels of a Rect do.
struct SubPixelRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;

  static constexpr SubPixelRect of(Rect rect) {
    return {static_cast<double>(rect.left), static_cast<double>(rect.top), static_cast<double>(rect.width),
            static_cast<double>(rect.height)};
  }

  friend constexpr bool operator==(SubPixelRect, SubPixelRect) = default;
};

// A sub-pixel position. A point that registration has lost keeps its place in its list as kLostPoint.
struct Point2f {
  float x = 0;
  float y = 0;

  constexpr bool lost() const { return x == -1.0f || y == -1.0f; }
  friend constexpr bool operator==(Point2f, Point2f) = default;
};

inline constexpr Point2f kLostPoint{-1.0f, -1.0f};

}  // namespace arx
