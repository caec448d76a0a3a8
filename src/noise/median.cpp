#include "noise/median.h"

#include <algorithm>

#include "noise/chroma_row.h"
#include "noise/median_row.h"

namespace arx {
namespace {

constexpr Size kMedian3x3{3, 3};

// The rows of the window about one row of the source. The window is centred on that row, and rows beyond the
// source's first and last repeat them, so that a colour that changes down the plane keeps its edge rows.
struct WindowRows {
  ConstPlane<uint8_t> source;
  int top;  // may lie above the source
  int height;

  const uint8_t* operator[](int row) const { return source.clampedRow(top + row); }
};

// Copies the border columns of each row. filter(rows, begin, end, out) fills columns `begin` to end - 1 of
// the row `out` from the window rows `rows`.
template <typename Filter>
void forEachMedianRow(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect region, Size window,
                      Filter filter) {
  if (region.empty()) return;
  const bool fits = !window.empty() && window.height <= source.height && 2 * window.width <= source.width;
  const int begin = std::clamp(2, region.left, region.right());
  const int end = fits ? std::clamp(source.width - 2, begin, region.right()) : begin;
  for (int y = region.top; y < region.bottom(); ++y) {
    uint8_t* out = destination.row(y);
    copyChromaColumns(source.clampedRow(y), source.width, region.left, begin, out + region.left);
    if (begin < end) {
      // Rows beyond the source repeat the last row of the result.
      const int centre = std::clamp(y, 0, source.height - 1);
      filter(WindowRows{source, centre - (window.height - 1) / 2, window.height}, begin, end, out);
    }
    copyChromaColumns(source.clampedRow(y), source.width, end, region.right(), out + end);
  }
}

void countSample(RunningMedian& running, uint8_t sample, int change) {
  running.count[sample] += change;
  if (sample < running.median) running.below += change;
}

// Filters columns begin, begin + 2, ... below `end`, which belong to one channel, of rows `width` bytes long.
void slideMedianWindow(WindowRows rows, int width, int pairs, int begin, int end, uint8_t* out) {
  const int channel = begin & 1;
  const auto firstColumn = [&](int x) {
    return 2 * std::clamp(x / 2 - (pairs - 1) / 2, 0, width / 2 - pairs) + channel;
  };
  RunningMedian running;
  const auto countColumn = [&](int x, int change) {
    for (int y = 0; y < rows.height; ++y) countSample(running, rows[y][x], change);
  };
  const int rank = pairs * rows.height / 2;
  int first = firstColumn(begin);
  // Nothing lies below an empty histogram's median of 0, so the first window's median is found as any other.
  for (int pair = 0; pair < pairs; ++pair) countColumn(first + 2 * pair, 1);
  updateMedian(running, rank);
  for (int x = begin; x < end; x += 2) {
    if (firstColumn(x) != first) {
      countColumn(first, -1);
      countColumn(first + 2 * pairs, 1);
      first += 2;
      updateMedian(running, rank);
    }
    out[x] = static_cast<uint8_t>(running.median);
  }
}

}  // namespace

void sr_median_filter_3x3(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect region) {
  forEachMedianRow(
      source, destination, region, kMedian3x3, [](WindowRows rows, int begin, int end, uint8_t* out) {
        medianRow3x3<2>({rows[0] + begin, rows[1] + begin, rows[2] + begin}, out + begin, end - begin);
      });
}

void sr_median_filter_2(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect region, Size window) {
  if (window == kMedian3x3) return sr_median_filter_3x3(source, destination, region);
  forEachMedianRow(source, destination, region, window,
                   [&](WindowRows rows, int begin, int end, uint8_t* out) {
                     for (const int first : {begin, begin + 1})
                       slideMedianWindow(rows, source.width, window.width, first, end, out);
                   });
}

void sr_median_filter(ConstPlane<uint8_t> source, Rect region, Plane<uint8_t> destination, int step) {
  const int pixelBytes = step + 1;
  const auto medianAt = [&](int x, int y) {
    std::array<uint8_t, 9> samples;
    for (int i = 0; i < 9; ++i) samples[i] = source.at(x + (i % 3 - 1) * pixelBytes, y + i / 3 - 1);
    mySort(samples);
    return samples[4];
  };
  for (int y = 0; y < region.height; ++y) {
    for (int x = 0; x < region.width; x += pixelBytes) {
      for (const int column : {x, x + step}) {
        destination.at(column, y) = medianAt(region.left + column, region.top + y);
      }
    }
  }
}

void mySort(std::span<uint8_t, 9> samples) {
  std::array<uint8_t, 256> count{};
  for (const uint8_t sample : samples) ++count[sample];
  auto next = samples.begin();
  for (int value = 0; next != samples.end(); ++value) {
    next = std::fill_n(next, count[value], static_cast<uint8_t>(value));
  }
}

void setFirstWindow(RunningMedian& running, ConstPlane<uint8_t> source, Point first, Size window, int rank) {
  running.below = 0;
  for (int y = 0; y < window.height; ++y) {
    for (int pair = 0; pair < window.width; ++pair) {
      ++running.count[source.at(first.x + 2 * pair, first.y + y)];
    }
  }
  for (int value = 0; value < std::ssize(running.count); ++value) {
    if (running.below + running.count[value] > rank) {
      running.median = value;
      return;
    }
    running.below += running.count[value];
  }
}

void updateMedian(RunningMedian& running, int rank) {
  while (running.below > rank) running.below -= running.count[--running.median];
  while (running.below + running.count[running.median] <= rank) {
    running.below += running.count[running.median++];
  }
}

}  // namespace arx
