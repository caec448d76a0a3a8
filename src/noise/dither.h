// Measures the noise that a filter removed, and gives part of it back so that the result looks natural.
// A noise plane is centred on 128. The planes of one call have the same size.
#pragma once

#include <cstdint>

#include "image/plane.h"
#include "platform/status.h"

namespace arx {

inline constexpr int kNoDitherNoise = 128;
inline constexpr int kDitherGainBits = 12;

// noise = before - after + 128, wrapped to 8 bits.
void DitherDiff(ConstPlane<uint8_t> before, ConstPlane<uint8_t> after, Plane<uint8_t> noise);

// Adds the noise times `gain` (Q12) to `luma`, changing no pixel by more than `maximum`.
void Dither(ConstPlane<uint8_t> noise, Plane<uint8_t> luma, uint16_t gain, uint8_t maximum);

// The same two on four threads.
Status DitherMeasureNoise(ConstPlane<uint8_t> before, ConstPlane<uint8_t> after, Plane<uint8_t> noise);
Status DitherProcess(ConstPlane<uint8_t> noise, Plane<uint8_t> luma, uint16_t gain, uint8_t maximum);

namespace neon {

int ditherDiffRow(const uint8_t* before, const uint8_t* after, uint8_t* noise, int width);
int ditherRow(const uint8_t* noise, uint8_t* luma, int width, uint16_t gain, uint8_t maximum);

}  // namespace neon
}  // namespace arx
