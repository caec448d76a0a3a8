// From a frame's error map to its blend weights.
//
// Both functions take whole maps of one size, repeat their border pixels and write only `rect`. They need no
// scratch memory, so disjoint rectangles may run at the same time once the map that they read is complete.
#pragma once

#include <array>
#include <cstdint>

#include "image/plane.h"

namespace arx {

inline constexpr int kWorstErrorClass = 3;  // class 0 agrees with the reference
using ClassWeights = std::array<uint8_t, kWorstErrorClass + 1>;

// Weights fall to zero where a frame disagrees with the reference, so a moving subject leaves no ghost.
inline constexpr ClassWeights kBlendClassWeights = {7, 3, 1, 0};
inline constexpr int kReferenceBlendWeight = 448;  // also the weight of a frame that agrees everywhere
inline constexpr int kMaxBlendWeight = 2047;       // 30 frames of these still fit the 16-bit weight sum

// class = min(round(S / 2^level), 3), S being the error summed from 16 before to 15 after the pixel on both
// axes. Each row of that box counts for at most 65535. The level is from 0 to 24.
void vkt_errorFilter(ConstPlane<uint16_t> error, Plane<uint8_t> classes, Rect rect, int level);

// weight = min(S, kMaxBlendWeight), S being the class weights summed from 4 before to 3 after the pixel on
// both axes. The weight is also added to `weightSum`.
void vkt_computeBlendWeight(ConstPlane<uint8_t> classes, Plane<uint16_t> weights, Plane<uint16_t> weightSum,
                            Rect rect, const ClassWeights& classWeights = kBlendClassWeights);

}  // namespace arx
