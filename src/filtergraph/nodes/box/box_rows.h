// The row loops of the separable box sum. Each takes columns [begin, end) of lines addressed by column.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>

#include "filtergraph/nodes/box/box_rows_neon.h"
#include "filtergraph/nodes/box/box_scale.h"
#include "platform/cpu.h"

namespace arx {

// What a vertical box adds for a sample: the sample itself ...
template <typename In>
struct no_lut {
  static constexpr bool kLooksUp = false;
  int operator()(In sample) const { return sample; }
};

// ... or its entry in a table. For signed samples `table` points at the entry of 0.
template <typename In>
struct const_lut {
  static constexpr bool kLooksUp = true;
  const uint8_t* table;
  int operator()(In sample) const { return table[sample]; }
};

// The box of the engine's graphs, for which the loops are unrolled.
inline constexpr int kSmallBoxTaps = 5;

// out[x] = value(lines[0][x]) + value(lines[1][x]) + ..., wrapping in the output type.
template <typename In, typename Out, typename Lut>
void sumBoxLines(std::span<const In* const> lines, Lut value, Out* __restrict out, int begin, int end) {
  if constexpr (kHasNeon && std::is_same_v<Out, uint16_t>) {
    if constexpr (!Lut::kLooksUp) {
      begin = neon::sumBoxLines(lines, out, begin, end);
    } else if constexpr (std::is_same_v<In, uint8_t>) {
      begin = neon::sumBoxLinesThroughTable(lines, value.table, out, begin, end);
    }
  }
  if (lines.size() == kSmallBoxTaps) {
    const In *a = lines[0], *b = lines[1], *c = lines[2], *d = lines[3], *e = lines[4];
    for (int x = begin; x < end; ++x) {
      out[x] = static_cast<Out>(value(a[x]) + value(b[x]) + value(c[x]) + value(d[x]) + value(e[x]));
    }
    return;
  }
  for (int x = begin; x < end; ++x) out[x] = 0;
  for (const In* line : lines) {
    for (int x = begin; x < end; ++x) out[x] = static_cast<Out>(out[x] + value(line[x]));
  }
}

// Moves such sums down by one line. Wrapping does no harm: what was added is taken off again.
template <typename In, typename Out, typename Lut>
void slideBoxLines(const In* leaving, const In* entering, Lut value, Out* __restrict sums, int begin,
                   int end) {
  if constexpr (kHasNeon && std::is_same_v<Out, uint16_t> && !Lut::kLooksUp) {
    begin = neon::slideBoxLines(leaving, entering, sums, begin, end);
  }
  for (int x = begin; x < end; ++x) {
    sums[x] = static_cast<Out>(sums[x] + value(entering[x]) - value(leaving[x]));
  }
}

namespace detail {

template <int kTaps, typename In, typename Out>
void sumFewBoxColumns(const In* in, BoxScale scale, Out* __restrict out, int begin, int end) {
  for (int x = begin; x < end; ++x) {
    uint32_t sum = 0;
    for (int k = 0; k < kTaps; ++k) sum += in[x + k];
    out[x] = static_cast<Out>(scale(sum));
  }
}

}  // namespace detail

// out[x] = scale(in[x] + ... + in[x + taps - 1]).
template <typename In, typename Out>
void sumBoxColumns(const In* in, int taps, BoxScale scale, Out* __restrict out, int begin, int end) {
  if constexpr (kHasNeon) begin = neon::sumBoxColumns(in, taps, scale, out, begin, end);
  if (begin >= end) return;
  if (taps <= 0) return std::fill(out + begin, out + end, Out{0});
  if (taps == kSmallBoxTaps) return detail::sumFewBoxColumns<kSmallBoxTaps>(in, scale, out, begin, end);
  if (taps == 8) return detail::sumFewBoxColumns<8>(in, scale, out, begin, end);

  uint32_t sum = 0;
  for (int k = 0; k < taps - 1; ++k) sum += in[begin + k];
  for (int x = begin; x < end; ++x) {
    sum += in[x + taps - 1];
    out[x] = static_cast<Out>(scale(sum));
    sum -= in[x];
  }
}

}  // namespace arx
