// The NEON forms of the blend's row loops. Those that return an int return the column they reached.
#pragma once

#include <cstdint>

namespace arx::neon {

inline constexpr int kBlendGroup = 8;

int seedSumRow(const uint8_t* samples, uint16_t weight, uint32_t* sums, int count);
int accumulateSumRow(const uint8_t* samples, const uint16_t* weights, uint32_t* sums, int count);
int divideSumRow(const uint32_t* sums, const uint16_t* weightSums, uint8_t* out, int count);

// For any map step, over whole groups. The map pointer starts at the first pixel and follows `colOffsets`.
void blend_neonasm_yloops(uint32_t* acc, const uint8_t* src, const uint16_t* weightRow,
                          const int32_t* colOffsets, int groups);
void blend_neonasm_ycloops(uint32_t* accY, const uint8_t* srcY, const uint16_t* weightRow,
                           const int32_t* colOffsets, int groups, uint32_t* accUV, const uint8_t* srcUV);
void normalize_luma_loop_asm(const uint32_t* acc, uint8_t* out, const uint16_t* sumRow,
                             const int32_t* colOffsets, int groups);
void normalize_croma_loop_asm(const uint32_t* acc, uint8_t* out, const uint16_t* sumRow,
                              const int32_t* colOffsets, int groups);

}  // namespace arx::neon
