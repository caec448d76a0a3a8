// What the plain and the NEON row kernels of the magnification share.
#pragma once

#include <array>
#include <cstdint>

#include "engine/pipeline/magnify.h"
#include "image/gather.h"

namespace arx {

inline constexpr int kCubicTaps = 4;
inline constexpr int kCubicRowShift = 8;      // Q12 weights x pixels -> Q4
inline constexpr int kCubicColumnShift = 16;  // Q12 weights x Q4 -> pixels
inline constexpr int kChromaFractionBits = 6;
inline constexpr int kChromaFractionOne = 1 << kChromaFractionBits;

using CubicWeights = std::array<int16_t, kCubicTaps>;
using CubicRows = std::array<const int16_t*, kCubicTaps>;

template <typename T>
using PerMagnifiedColumn = std::array<T, kMaxMagnifiedWidth>;

// Where each byte of an output row finds its first tap in a source row. As the image is magnified, a group of
// kGatherSpan bytes finds them among as many consecutive source bytes, and one lookup fetches them all.
struct ColumnSources {
  int width = 0;
  int groupedWidth = 0;  // the whole groups; none if the source is narrower than a lookup
  std::array<int32_t, kMaxMagnifiedWidth / kGatherSpan> groupStart;
  PerMagnifiedColumn<uint8_t> offset;  // from the start of the byte's group
};

struct LumaColumns : ColumnSources {
  std::array<PerMagnifiedColumn<int16_t>, kCubicTaps> weights;
};

struct ChromaColumns : ColumnSources {
  PerMagnifiedColumn<uint8_t> fraction;  // of the way to the next pair
};

// Each does the whole groups of a row and returns the column that it reached.
namespace neon {

int stretchLumaRow(const uint8_t* source, const LumaColumns& columns, int16_t* stretched);
int stretchChromaRow(const uint8_t* source, const ChromaColumns& columns, uint8_t* stretched);
int combineLumaRows(const CubicRows& rows, const CubicWeights& weights, uint8_t* output, int width);
int combineChromaRows(const uint8_t* upper, const uint8_t* lower, int fraction, uint8_t* output, int width);

}  // namespace neon
}  // namespace arx
