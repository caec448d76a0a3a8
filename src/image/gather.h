// Picks bytes from scattered but nearby places of a row. Compilers do not vectorise such look-ups, yet a
// resampler near the identity reads a short span for a whole run of pixels, and one byte shuffle serves it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if TARNIK_HAS_NEON
#include <arm_neon.h>
#endif

namespace arx {

static_assert(std::endian::native == std::endian::little);

// How many bytes one shuffle reads and yields. Results never depend on it.
#if defined(__AVX512VBMI__)
inline constexpr int kGatherSpan = 64;
#elif defined(__AVX2__)
inline constexpr int kGatherSpan = 32;
#else
inline constexpr int kGatherSpan = 16;
#endif

using GatherBytes [[gnu::vector_size(kGatherSpan)]] = uint8_t;
using GatherWords [[gnu::vector_size(kGatherSpan)]] = uint16_t;

template <typename Lanes>
Lanes loadLanes(const void* source) {
  Lanes lanes;
  std::memcpy(&lanes, source, sizeof lanes);
  return lanes;
}

template <typename Lanes>
void storeLanes(void* destination, Lanes lanes) {
  std::memcpy(destination, &lanes, sizeof lanes);
}

// Lane i is span[offsets[i]]. Offsets are below kGatherSpan, and all kGatherSpan bytes of the span are read.
inline GatherBytes gatherBytes(const uint8_t* span, GatherBytes offsets) {
#if TARNIK_HAS_NEON
  const uint8x16_t bytes = vld1q_u8(span), lanes = std::bit_cast<uint8x16_t>(offsets);
  const uint8x8x2_t table = {{vget_low_u8(bytes), vget_high_u8(bytes)}};
  return std::bit_cast<GatherBytes>(
      vcombine_u8(vtbl2_u8(table, vget_low_u8(lanes)), vtbl2_u8(table, vget_high_u8(lanes))));
#elif defined(__SSSE3__) && !defined(__clang__)
  return __builtin_shuffle(loadLanes<GatherBytes>(span), offsets);
#else
  GatherBytes picked = {};
  for (int i = 0; i < kGatherSpan; ++i) picked[i] = span[offsets[i]];
  return picked;
#endif
}

// Fetches the 2 x 2 cells of `count` bilinear samples from a plane of kChannels interleaved channels:
//   upper[i] = row[columns[i]] | row[columns[i] + kChannels] << 8,  row = rowAt(rows[i])
// and lower[i] likewise from rowAt(rows[i] + 1).
//
// Consecutive samples cycle through the channels, and columns are in bytes. From pixel to pixel, columns and
// rows each move in one direction only, as they do along any straight line. Nothing outside the `rowBytes` of
// the rows named is read.
template <int kChannels, typename RowAt>
void gatherCells(const RowAt& rowAt, int rowBytes, const uint16_t* columns, const uint16_t* rows, int count,
                 uint16_t* __restrict upper, uint16_t* __restrict lower) {
  constexpr int kRun = kGatherSpan / 2;
  const auto gatherSingly = [&](int begin, int end) {
    for (int i = begin; i < end; ++i) {
      const uint8_t* above = rowAt(rows[i]) + columns[i];
      const uint8_t* below = rowAt(rows[i] + 1) + columns[i];
      upper[i] = static_cast<uint16_t>(above[0] | above[kChannels] << 8);
      lower[i] = static_cast<uint16_t>(below[0] | below[kChannels] << 8);
    }
  };

  int i = 0;
  for (; i + kRun <= count && rowBytes >= kGatherSpan; i += kRun) {
    const int firstColumn = columns[i], lastColumn = columns[i + kRun - 1];
    const int firstRow = rows[i], lastRow = rows[i + kRun - 1];
    if (lastColumn < firstColumn || lastColumn - firstColumn + kChannels >= kGatherSpan ||
        std::abs(lastRow - firstRow) > 1) [[unlikely]] {
      gatherSingly(i, i + kRun);
      continue;
    }

    const auto spanStart = static_cast<uint16_t>(std::min(firstColumn, rowBytes - kGatherSpan));
    const GatherWords left = loadLanes<GatherWords>(columns + i) - spanStart;
    const auto offsets = std::bit_cast<GatherBytes>(left | (left + uint16_t{kChannels}) << 8);
    const auto pick = [&](int y) {
      return std::bit_cast<GatherWords>(gatherBytes(rowAt(y) + spanStart, offsets));
    };
    GatherWords above = pick(firstRow), below = pick(firstRow + 1);
    if (lastRow != firstRow) {
      // The two rows are neighbours, so their lowest bit tells them apart.
      const GatherWords inLastRow = -((loadLanes<GatherWords>(rows + i) ^ rows[i]) & 1);
      above ^= (above ^ pick(lastRow)) & inLastRow;
      below ^= (below ^ pick(lastRow + 1)) & inLastRow;
    }
    storeLanes(upper + i, above);
    storeLanes(lower + i, below);
  }
  gatherSingly(i, count);
}

}  // namespace arx
