/*
 * Handles eight bytes at a time, with their 32-bit sums in two registers of four. accumulateSumRow
 * and divideSumRow load map values that are already spread to one per byte, while the functions
 * that take column offsets collect them from the map row through followOffsets. Both kinds end in
 * accumulateGroup or divideGroup, so equal map values give equal results. Columns that do not fill
 * a group are left to the caller.
 */
#include "fusion/blend_neon.h"

#include <arm_neon.h>

#include "image/quotient_neon.h"
#include "image/word_lanes_neon.h"

namespace arx::neon {
namespace {

// Multiplies to 32 bits and adds in one step, the low four lanes into sums[0] to sums[3] and the
// high four into the next. The addition wraps, so the weights of all frames together must keep a
// sum below 2^32.
void accumulateGroup(const uint8_t* samples, uint16x8_t weights, uint32_t* sums) {
  const uint16x8_t wide = loadWords(samples);
  vst1q_u32(sums, vmlal_u16(vld1q_u32(sums), vget_low_u16(wide), vget_low_u16(weights)));
  vst1q_u32(sums + 4, vmlal_u16(vld1q_u32(sums + 4), vget_high_u16(wide), vget_high_u16(weights)));
}

void divideGroup(const uint32_t* sums, uint16x8_t weightSums, uint8_t* out) {
  vst1_u8(out, pixelQuotients(vld1q_u32(sums), vld1q_u32(sums + 4), weightSums));
}

// Calls visit(column, its group's map values) for each group.
template <typename Visit>
void followOffsets(const uint16_t* mapValue, const int32_t* colOffsets, int groups, Visit visit) {
  for (int x = 0; x < groups * kBlendGroup; x += kBlendGroup) {
    uint16_t values[kBlendGroup];
    // Picked one by one, because neighbouring columns may share a map value or skip some. Entries
    // of 0, 2, 0, 2 give the first value twice and then the second twice.
    for (int i = 0; i < kBlendGroup; ++i) {
      values[i] = *mapValue;
      // Entries count bytes, but the pointer moves by 16-bit values. Dividing by an int keeps the
      // result signed.
      mapValue += colOffsets[x + i] / int{sizeof *mapValue};
    }
    visit(x, vld1q_u16(values));
  }
}

// Both bytes of a chroma pair take the value of its even column.
uint16x8_t repeatEvenLanes(uint16x8_t values) { return vtrnq_u16(values, values).val[0]; }

}  // namespace

int seedSumRow(const uint8_t* samples, uint16_t weight, uint32_t* sums, int count) {
  int i = 0;
  // Stops before a group that would pass `count`: 20 returns 16, and anything below 8 returns 0
  // with nothing written.
  for (; i + kBlendGroup <= count; i += kBlendGroup) {
    const uint16x8_t wide = loadWords(samples + i);
    vst1q_u32(sums + i, vmull_n_u16(vget_low_u16(wide), weight));
    vst1q_u32(sums + i + 4, vmull_n_u16(vget_high_u16(wide), weight));
  }
  return i;
}

int accumulateSumRow(const uint8_t* samples, const uint16_t* weights, uint32_t* sums, int count) {
  int i = 0;
  for (; i + kBlendGroup <= count; i += kBlendGroup) {
    accumulateGroup(samples + i, vld1q_u16(weights + i), sums + i);
  }
  return i;
}

int divideSumRow(const uint32_t* sums, const uint16_t* weightSums, uint8_t* out, int count) {
  int i = 0;
  for (; i + kBlendGroup <= count; i += kBlendGroup) {
    divideGroup(sums + i, vld1q_u16(weightSums + i), out + i);
  }
  return i;
}

void blend_neonasm_yloops(uint32_t* acc, const uint8_t* src, const uint16_t* weightRow,
                          const int32_t* colOffsets, int groups) {
  followOffsets(weightRow, colOffsets, groups,
                [=](int x, uint16x8_t weights) { accumulateGroup(src + x, weights, acc + x); });
}

void blend_neonasm_ycloops(uint32_t* accY, const uint8_t* srcY, const uint16_t* weightRow,
                           const int32_t* colOffsets, int groups, uint32_t* accUV, const uint8_t* srcUV) {
  // One walk along the map row serves both planes. Luma takes lanes 0 to 7 as they are, chroma
  // takes lanes 0, 0, 2, 2, 4, 4, 6, 6.
  followOffsets(weightRow, colOffsets, groups, [=](int x, uint16x8_t weights) {
    accumulateGroup(srcY + x, weights, accY + x);
    accumulateGroup(srcUV + x, repeatEvenLanes(weights), accUV + x);
  });
}

void normalize_luma_loop_asm(const uint32_t* acc, uint8_t* out, const uint16_t* sumRow,
                             const int32_t* colOffsets, int groups) {
  followOffsets(sumRow, colOffsets, groups,
                [=](int x, uint16x8_t sums) { divideGroup(acc + x, sums, out + x); });
}

void normalize_croma_loop_asm(const uint32_t* acc, uint8_t* out, const uint16_t* sumRow,
                              const int32_t* colOffsets, int groups) {
  // Chroma walks the map row by itself here, so a row with chroma follows the table twice, from
  // the same first divisor.
  followOffsets(sumRow, colOffsets, groups,
                [=](int x, uint16x8_t sums) { divideGroup(acc + x, repeatEvenLanes(sums), out + x); });
}

}  // namespace arx::neon
