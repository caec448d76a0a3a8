// The tags by which the blend nodes find their edges, and the blend graphs their planes.
#pragma once

namespace arx {

enum BlendTag : int {
  // Inputs.
  kTagBlendLuma = 0,  // of the frame, 8-bit
  kTagBlendChroma = 2,
  kTagBlendWeights = 4,

  // Outputs. The sums are read and updated in place.
  kTagLumaSums = 0,
  kTagChromaSums = 2,
  kTagFusedLuma = 1,  // 8-bit
  kTagFusedChroma = 3,

  // Unsigned 16-bit. An output of the graphs that add a frame, and an input of the one that only divides.
  kTagBlendWeightSum = 5,
};

// The inputs of the multi-frame blend, all 8-bit. The reference's slot has no weights.
inline constexpr int kMaxBlendSlots = 100;
constexpr int slotLumaTag(int slot) { return kMaxBlendSlots + slot; }
constexpr int slotChromaTag(int slot) { return 2 * kMaxBlendSlots + slot; }
constexpr int slotWeightsTag(int slot) { return 3 * kMaxBlendSlots + slot; }

}  // namespace arx
