// The tags by which the blend nodes find their edges, and the blend graphs their planes.
#pragma once

namespace arx::BlendTag {

// Inputs.
inline constexpr int kLuma = 0;  // of the frame, 8 bits
inline constexpr int kChroma = 2;
inline constexpr int kWeights = 4;

// Outputs. The sums are read and updated in place.
inline constexpr int kLumaSums = 0;
inline constexpr int kChromaSums = 2;
inline constexpr int kFusedLuma = 1;  // 8 bits
inline constexpr int kFusedChroma = 3;

// 16 bits. An output of the graphs that add a frame, and an input of the one that only divides.
inline constexpr int kWeightSum = 5;

// The inputs of the multi-frame blend, 8 bits each. The reference's slot has no weights.
inline constexpr int kMaxSlots = 100;
constexpr int slotLuma(int slot) { return 100 + slot; }
constexpr int slotChroma(int slot) { return 200 + slot; }
constexpr int slotWeights(int slot) { return 300 + slot; }

}  // namespace arx::BlendTag
