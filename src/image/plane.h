// Non-owning views of one plane and of an NV21 image. Pass them by value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "image/geometry.h"

namespace arx {

template <typename T>
struct Plane {
  T* data = nullptr;
  int width = 0;   // elements; a pair of an interleaved chroma plane counts as two
  int height = 0;  // rows
  int stride = 0;  // elements from one row to the next

  // A plane whose rows follow one another without a gap.
  static constexpr Plane packed(T* data, Size size) { return {data, size.width, size.height, size.width}; }

  constexpr Size size() const { return {width, height}; }
  constexpr Rect bounds() const { return Rect::of(size()); }
  constexpr bool empty() const { return size().empty(); }

  constexpr T* row(int y) const { return data + static_cast<ptrdiff_t>(y) * stride; }
  constexpr T& at(int x, int y) const { return row(y)[x]; }

  // Outside the plane, the nearest row or element inside it.
  constexpr T* clampedRow(int y) const { return row(std::clamp(y, 0, height - 1)); }
  constexpr T& clampedAt(int x, int y) const { return clampedRow(y)[std::clamp(x, 0, width - 1)]; }

  constexpr Plane window(Rect rect) const {
    return {row(rect.top) + rect.left, rect.width, rect.height, stride};
  }
  constexpr Plane rows(int top, int count) const { return window({0, top, width, count}); }

  constexpr operator Plane<const T>() const { return {data, width, height, stride}; }
};

template <typename T>
using ConstPlane = Plane<const T>;

// Luma, and chroma as interleaved V, U pairs: as many bytes in a row, and height / 2 rows.
template <typename Byte>
struct BasicNv21 {
  Plane<Byte> luma;
  Plane<Byte> chroma;

  // An image whose chroma follows its luma, all rows without a gap.
  static constexpr BasicNv21 packed(Byte* data, Size size) {
    return {Plane<Byte>::packed(data, size), Plane<Byte>::packed(data + size.area(), chromaSize(size))};
  }
  static constexpr Size chromaSize(Size size) { return {size.width, size.height / 2}; }
  static constexpr size_t packedBytes(Size size) { return size.area() + chromaSize(size).area(); }

  constexpr Size size() const { return luma.size(); }

  // The window's left and top must be even, so that it splits no chroma pair.
  constexpr BasicNv21 window(Rect rect) const {
    return {luma.window(rect), chroma.window({rect.left, rect.top / 2, rect.width, rect.height / 2})};
  }

  constexpr operator BasicNv21<const Byte>() const { return {luma, chroma}; }
};

using Nv21 = BasicNv21<uint8_t>;
using ConstNv21 = BasicNv21<const uint8_t>;

inline constexpr int kNeutralChroma = 128;

// Copies `source` into the top left of `destination`. The two are the same plane or do not overlap.
template <typename T>
void copyPlane(std::type_identity_t<ConstPlane<T>> source, Plane<T> destination) {
  if (source.data == destination.data) return;
  for (int y = 0; y < source.height; ++y) std::copy_n(source.row(y), source.width, destination.row(y));
}

inline void copyImage(ConstNv21 source, Nv21 destination) {
  copyPlane(source.luma, destination.luma);
  copyPlane(source.chroma, destination.chroma);
}

template <typename T>
void fillPlane(Plane<T> plane, std::type_identity_t<T> value) {
  for (int y = 0; y < plane.height; ++y) std::fill_n(plane.row(y), plane.width, value);
}

}  // namespace arx
