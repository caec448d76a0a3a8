// Median filters for an interleaved chroma plane.
// A window holds samples of one channel, so its width counts pairs.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "image/plane.h"

namespace arx {

// Writes the medians of `region` to the same place in `destination`, which is another plane.
//
// The source's first and last pairs are copied, and so is a source smaller than the window. Elsewhere each
// window is centred on its row (an even height has its extra row below), and above and below the source its
// first and last rows repeat, so that colour that changes down the plane keeps its first and last rows.
// Across, a window that would leave the source moves back inside. The region may reach beyond the source's
// right and lower edges, where the last pair and the last row of the result repeat.
void sr_median_filter_2(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect region, Size window);
void sr_median_filter_3x3(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect region);

// The 3x3 median of two channels that lie `step` bytes apart in pixels of step + 1 bytes, from `region` of
// the source to the top left of `destination`. Every window must lie inside the source.
void sr_median_filter(ConstPlane<uint8_t> source, Rect region, Plane<uint8_t> destination, int step);

// Sorts upward.
void mySort(std::span<uint8_t, 9> samples);

// -1, 0 or 1 as `a` is less than, equal to or greater than `b`.
constexpr int compareChar(uint8_t a, uint8_t b) { return (a > b) - (a < b); }

// The histogram of a sliding window, and the sample of a given rank in it: half the window's size for the
// median, the upper middle one of an even number.
struct RunningMedian {
  std::array<int32_t, 256> count{};
  int median = 0;
  int below = 0;  // samples smaller than `median`
};

// Counts the window whose first sample is at `first` into an empty histogram, and finds its median.
void setFirstWindow(RunningMedian& running, ConstPlane<uint8_t> source, Point first, Size window, int rank);

// Moves the median to its place after samples have been counted out and in.
void updateMedian(RunningMedian& running, int rank);

}  // namespace arx
