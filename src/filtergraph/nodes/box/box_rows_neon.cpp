/*
 * Holds the vector loops for box sums over unsigned samples. Each function handles whole groups of
 * 8 or 16 columns and returns where it stopped, and the scalar loops in box_rows.h go on from
 * there. Returning `begin` therefore means that nothing was written and the whole row is still to
 * do. Vertical sums wrap in 16 bits, while horizontal ones are kept in 32 bits until they are
 * scaled.
 */
#include "filtergraph/nodes/box/box_rows_neon.h"

#include <arm_neon.h>

#include <algorithm>

#include "image/word_lanes_neon.h"

namespace arx::neon {
namespace {

// The number of bytes that a single vtbl1_u8 table holds.
constexpr int kBoxTableEntries = 8;

// Loads 16 bytes per step, so the range must be a multiple of 16 long or the last load passes
// `end`. No lines or an empty range gives 0.
uint8_t largestSample(std::span<const uint8_t* const> lines, int begin, int end) {
  uint8x16_t largest = vdupq_n_u8(0);
  for (const uint8_t* line : lines) {
    for (int x = begin; x < end; x += 16) largest = vmaxq_u8(largest, vld1q_u8(line + x));
  }
  uint8_t lanes[16];
  vst1q_u8(lanes, largest);
  return std::ranges::max(lanes);
}

// Lane i is in[i] + ... + in[i + kTaps - 1].
template <int kTaps, typename In>
WideLanes sumTaps(const In* in) {
  WideLanes sums = WideLanes::of(loadWords(in));
  for (int k = 1; k < kTaps; ++k) sums = sums + loadWords(in + k);
  return sums;
}

// A long box is kParts runs of 8 taps. Eight columns on, it has lost the first run and gained one.
template <int kTaps, typename In, typename Out>
int sumColumns(const In* in, BoxScale scale, Out* out, int x, int end) {
  // 5 taps make one run of 5 and 8 make one run of 8, while 16 and 32 make two and four runs of 8.
  constexpr int kRun = std::min(kTaps, 8), kParts = kTaps / kRun;
  if (x + 8 > end) return x;
  // vrshlq_u32 shifts left by a signed count, so the negative count makes it a rounding shift
  // right.
  const int32x4_t shift = vdupq_n_s32(-scale.shift);
  const uint16x8_t max = vdupq_n_u16(scale.max);

  WideLanes parts[kParts], sums = WideLanes::of(vdupq_n_u16(0));
  // Primes all runs but the last, which the loop loads itself. For 16 taps at x = 0, lane 0 of
  // parts[0] covers inputs 0 to 7, and the loop adds 8 to 15.
  for (int k = 0; k < kParts - 1; ++k) {
    parts[k] = sumTaps<kRun>(in + x + kRun * k);
    sums = sums + parts[k];
  }
  for (; x + 8 <= end; x += 8) {
    parts[kParts - 1] = sumTaps<kRun>(in + x + kTaps - kRun);
    // With a single run nothing carries over, so the sum is simply replaced.
    sums = kParts == 1 ? parts[0] : sums + parts[kParts - 1];
    const uint16x8_t scaled =
        vcombine_u16(vqmovn_u32(vrshlq_u32(sums.low, shift)), vqmovn_u32(vrshlq_u32(sums.high, shift)));
    storeWords(out + x, vminq_u16(scaled, max));
    // The oldest run must be taken off before the parts move down and overwrite it. At x = 8 the
    // former parts[1], inputs 8 to 15, is the first run.
    sums = sums - parts[0];
    for (int k = 0; k < kParts - 1; ++k) parts[k] = parts[k + 1];
  }
  return x;
}

}  // namespace

template <typename In>
int sumBoxLines(std::span<const In* const> lines, uint16_t* out, int begin, int end) {
  int x = begin;
  for (; x + 16 <= end; x += 16) {
    uint16x8_t left = vdupq_n_u16(0), right = left;
    for (const In* line : lines) {
      left = vaddq_u16(left, loadWords(line + x));
      right = vaddq_u16(right, loadWords(line + x + 8));
    }
    vst1q_u16(out + x, left);
    vst1q_u16(out + x + 8, right);
  }
  return x;
}

int sumBoxLinesThroughTable(std::span<const uint8_t* const> lines, const uint8_t* table, uint16_t* out,
                            int begin, int end) {
  // Rounds down to whole groups of 16: columns 3 to 40 give 35. The max keeps a reversed range
  // from moving backwards.
  const int reached = begin + std::max(end - begin, 0) / 16 * 16;
  const int largest = largestSample(lines, begin, reached);
  // vtbl1_u8 gives 0 for an index of 8 or more, so one larger sample anywhere sends the whole row
  // to the scalar loop.
  if (reached == begin || lines.empty() || largest >= kBoxTableEntries) return begin;

  // The table may end with the largest sample's entry.
  uint8_t entries[kBoxTableEntries] = {};
  std::copy_n(table, largest + 1, entries);
  const uint8x8_t lookup = vld1_u8(entries);
  for (int x = begin; x < reached; x += 16) {
    uint16x8_t left = vdupq_n_u16(0), right = left;
    for (const uint8_t* line : lines) {
      left = vaddw_u8(left, vtbl1_u8(lookup, vld1_u8(line + x)));
      right = vaddw_u8(right, vtbl1_u8(lookup, vld1_u8(line + x + 8)));
    }
    vst1q_u16(out + x, left);
    vst1q_u16(out + x + 8, right);
  }
  return reached;
}

template <typename In>
int slideBoxLines(const In* leaving, const In* entering, uint16_t* sums, int begin, int end) {
  int x = begin;
  for (; x + 8 <= end; x += 8) {
    // The difference may wrap below zero, but adding it modulo 65536 still gives the right sum.
    vst1q_u16(sums + x,
              vaddq_u16(vld1q_u16(sums + x), vsubq_u16(loadWords(entering + x), loadWords(leaving + x))));
  }
  return x;
}

template <typename In, typename Out>
int sumBoxColumns(const In* in, int taps, BoxScale scale, Out* out, int begin, int end) {
  switch (taps) {
    case 5:
      return sumColumns<5>(in, scale, out, begin, end);
    case 8:
      return sumColumns<8>(in, scale, out, begin, end);
    case 16:
      return sumColumns<16>(in, scale, out, begin, end);
    case 32:
      return sumColumns<32>(in, scale, out, begin, end);
    default:
      return begin;
  }
}

// The templates are defined only in this source file, so a new pair of types needs its own line
// here. The signed vertical box is absent because its output type keeps it on the scalar loops.
template int sumBoxLines(std::span<const uint8_t* const>, uint16_t*, int, int);
template int sumBoxLines(std::span<const uint16_t* const>, uint16_t*, int, int);
template int slideBoxLines(const uint8_t*, const uint8_t*, uint16_t*, int, int);
template int slideBoxLines(const uint16_t*, const uint16_t*, uint16_t*, int, int);
template int sumBoxColumns(const uint8_t*, int, BoxScale, uint8_t*, int, int);
template int sumBoxColumns(const uint8_t*, int, BoxScale, uint16_t*, int, int);
template int sumBoxColumns(const uint16_t*, int, BoxScale, uint8_t*, int, int);
template int sumBoxColumns(const uint16_t*, int, BoxScale, uint16_t*, int, int);

}  // namespace arx::neon
