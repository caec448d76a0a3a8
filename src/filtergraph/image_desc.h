// The small records that graphs, nodes and edges pass around.
#pragma once

#include <algorithm>

#include "image/geometry.h"

namespace arx::FilterGraph {

using arx::Rect;

// Columns or rows from `start` up to, not including, `end`.
struct Range {
  int start = 0;
  int end = 0;

  constexpr int size() const { return std::max(end - start, 0); }
  constexpr bool empty() const { return end <= start; }
  constexpr bool contains(int index) const { return index >= start && index < end; }
  constexpr bool contains(Range other) const {
    return other.empty() || (other.start >= start && other.end <= end);
  }
  friend constexpr bool operator==(Range, Range) = default;
};

constexpr Range columnsOf(Rect rect) { return {rect.left, rect.right()}; }
constexpr Range rowsOf(Rect rect) { return {rect.top, rect.bottom()}; }

constexpr Range commonRange(Range a, Range b) { return {std::max(a.start, b.start), std::min(a.end, b.end)}; }

// The smallest range that contains both.
constexpr Range hull(Range a, Range b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.start, b.start), std::max(a.end, b.end)};
}

// Where the indices of `range` land when each is clamped to `bounds`.
constexpr Range clampedTo(Range range, Range bounds) {
  if (range.empty() || bounds.empty()) return {};
  return {std::clamp(range.start, bounds.start, bounds.end - 1),
          std::clamp(range.end, bounds.start + 1, bounds.end)};
}

// Calls compute(part) for whole blocks of `columns`. The last overlaps the one before, which is much quicker
// than single columns. Unless a column `mayRepeat`, and for less than a block, the one part is all of them.
template <int kBlock>
[[gnu::always_inline]] inline void inWholeBlocks(Range columns, bool mayRepeat, const auto& compute) {
  const int rest = mayRepeat && columns.size() >= kBlock ? columns.size() % kBlock : 0;
  compute(Range{columns.start, columns.end - rest});
  if (rest > 0) compute(Range{columns.end - kBlock, columns.end});
}

// How many elements and lines a node reads around each output element.
struct FilterDesc {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;

  // From `before` elements left of and above the output element to `after` right of and below it.
  static constexpr FilterDesc square(int before, int after) { return {before, after, before, after}; }

  friend constexpr bool operator==(FilterDesc, FilterDesc) = default;
};

// The input and output element types that a node factory is asked for.
enum InOutType : int { U8_U8 = 0, U8_U16 = 1, U16_U8 = 2, U16_U16 = 3, S8_S16 = 4, U8_U32 = 6 };

inline constexpr Rect kWholeImage{-1, -1, -1, -1};

// Where an image lies in its buffer, and which part of it is to be computed. Columns count elements.
struct ImageDesc {
  Rect input = kWholeImage;  // the valid image
  Rect calc = kWholeImage;   // the part to compute
  float scale = 1.0f;        // full-resolution rows per row: 2 for chroma
  int stepX = 1;             // elements per pixel: 2 for interleaved chroma
  int stepY = 1;
  int stride = -1;  // elements from one row to the next
  int rows = -1;    // rows in the buffer
  // How far beyond the image, on every side, a node computes what its consumers read there. Nodes whose
  // margin is at least their graph's reach give what they would on the inputs grown by repeating their
  // borders. An even margin keeps chroma pairs whole.
  int margin = 0;

  // A packed plane, all of it to be computed.
  static constexpr ImageDesc of(Size size) {
    return {Rect::of(size), Rect::of(size), 1.0f, 1, 1, size.width, size.height};
  }

  // The interleaved chroma plane that goes with this luma plane.
  constexpr ImageDesc chroma() const {
    const auto halve = [](Rect r) {
      return r == kWholeImage ? r : Rect{r.left, r.top >> 1, r.width, r.height >> 1};
    };
    return {halve(input), halve(calc), 2.0f, 2, 1, stride, rows >> 1};
  }

  constexpr ImageDesc withCalc(Rect rect) const {
    ImageDesc desc = *this;
    desc.calc = rect;
    return desc;
  }

  constexpr ImageDesc withMargin(int columnsAndRows) const {
    ImageDesc desc = *this;
    desc.margin = columnsAndRows;
    return desc;
  }

  // `calc`, with kWholeImage spelt out.
  constexpr Rect calcRect() const { return calc == kWholeImage ? input : calc; }

  friend constexpr bool operator==(const ImageDesc&, const ImageDesc&) = default;
};

// Whether the two lie alike in their buffers, whatever the buffers' own sizes.
constexpr bool sameGeometry(const ImageDesc& a, const ImageDesc& b) {
  return a.input == b.input && a.calc == b.calc && a.scale == b.scale;
}

// The share of `desc` that falls to one tile. `tiled` is the plane that was cut, with the tile as its `calc`.
// The result's `input` is the area that `desc` computes, and its `calc` is the tile scaled into that area.
// The parts of neighbouring tiles meet exactly.
ImageDesc tilePart(const ImageDesc& desc, const ImageDesc& tiled);

}  // namespace arx::FilterGraph
