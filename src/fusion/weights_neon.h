// The NEON forms of the row loops over the maps. Those that return an int return the column they reached.
#pragma once

#include <cstdint>

#include "fusion/blend_weights.h"
#include "fusion/box_sums.h"

namespace arx::neon {

int addSaturatingRows(const uint16_t* a, const uint16_t* b, uint16_t* out, int count);

// Advances eight box sums and stores their classes. A negative shift is a rounding shift to the right.
void verticalsum_asm(uint32_t* columnSums, const uint16_t* addRow, const uint16_t* subtractRow, uint8_t* out,
                     int shift);
int classifyErrorRow(BoxRowStep step, int level, uint8_t* classes);

int lookUpClassWeights(const uint8_t* classes, const ClassWeights& table, uint16_t* values, int count);
int storeBlendWeightRow(BoxRowStep step, uint16_t* weights, uint16_t* weightSum);

// weightSum -= weights
int withdrawWeights(const uint16_t* weights, uint16_t* weightSum, int count);

}  // namespace arx::neon
