// The row kernels that take each level's noise off the source. A residual is a row of pixels times 16, and
// each level's share is rounded to that scale by itself.
#pragma once

#include <array>
#include <cstdint>

namespace arx {

inline constexpr int kResidualBits = 4;
inline constexpr int kLevel1NoiseBits = 4;  // from the level's box sum to the residual's scale
inline constexpr int kLevel2NoiseBits = 8;

using Level2NoiseRows = std::array<const int16_t*, 4>;

// residual = 16 x source - noise
void subtractLevel0Noise(const uint8_t* source, const int16_t* noise, int16_t* residual, int width);

// Subtracts the 2x2 box sum of two noise rows, columns x - 1 and x.
void subtractLevel1Noise(const int16_t* upper, const int16_t* lower, int16_t* residual, int width);

// The 4x4 box of level 2 overflows 16 bits once the level removes eight grey levels, so it is summed in 32:
// first down the columns, then over the column sums x - 2 to x + 1.
void sumLevel2Columns(Level2NoiseRows rows, int32_t* sums, int width);
void subtractLevel2Noise(const int32_t* sums, int16_t* residual, int width);

// Rounds and saturates a residual to pixels.
void residualToPixels(const int16_t* residual, uint8_t* pixels, int width);

namespace neon {

int subtractLevel0Noise(const uint8_t* source, const int16_t* noise, int16_t* residual, int width);
int subtractLevel1Noise(const int16_t* upper, const int16_t* lower, int16_t* residual, int width);
int sumLevel2Columns(Level2NoiseRows rows, int32_t* sums, int width);
int subtractLevel2Noise(const int32_t* sums, int16_t* residual, int width);
int residualToPixels(const int16_t* residual, uint8_t* pixels, int width);

}  // namespace neon
}  // namespace arx
