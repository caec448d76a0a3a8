/*
 * Fuses a burst in a single pass over short stretches of a row. For each stretch, fuse seeds the
 * sums with the reference, adds every other valid frame times its weights, then divides and
 * applies the gains before the next stretch begins. The sums lie in stack arrays, so a stretch
 * must not exceed kBlendRowChunk.
 */
#include "filtergraph/nodes/blend/blend_multi.h"

#include <algorithm>
#include <utility>

namespace arx {

using namespace FilterGraph;

BlendMulti::WeightedFrame::WeightedFrame(Node* node, int slot)
    : pixels(node, slotLumaTag(slot), slotChromaTag(slot)),
      weights(node, slotWeightsTag(slot), Sampling::halfSize()) {}

BlendMulti::BlendMulti(std::string name, const ImageDesc& desc, const BlendSlots& slots, BlendGains gains)
    : Node(std::move(name), desc),
      mRefWeight(slots.refWeight),
      mGains(gains),
      mReference(this, slotLumaTag(slots.refIndex), slotChromaTag(slots.refIndex)) {
  for (int slot = 0; slot < slots.count(); ++slot) {
    // The reference is left out because fuse seeds the sums with it; listed here too, it would
    // count twice.
    if (slots.isValid(slot) && slot != slots.refIndex) mOthers.emplace_back(this, slot);
  }
}

void BlendMulti::operator()(Range x) {
  forEachBlendStretch(x, mFused.chroma.due(), [this](BlendStretch stretch) { fuse(stretch); });
}

void BlendMulti::fuse(BlendStretch stretch) const {
  alignas(64) uint32_t sums[kBlendRowChunk];
  alignas(64) uint16_t weightSums[kBlendRowChunk];
  seedBlendRow(mReference.at(stretch), mRefWeight, sums, stretch.count);
  std::fill_n(weightSums, stretch.count, mRefWeight);
  for (const WeightedFrame& frame : mOthers) {
    alignas(64) uint8_t doubled[kBlendRowChunk + 2];
    // A stretch may begin inside a pair. With start 5 and count 4, three pairs are spread from map
    // element 2 on, and skipping one value leaves elements 2, 3, 3, 4 for columns 5 to 8.
    const int leadIn = stretch.start % 2;
    repeatInPairs<1>(frame.weights.line() + stretch.start / 2, doubled, (leadIn + stretch.count + 1) / 2);
    const uint8_t* weights = doubled + leadIn;
    addBlendRow(frame.pixels.at(stretch), weights, sums, stretch.count);
    addWeightRow(weights, weightSums, stretch.count);
  }

  // Writing starts only after every frame of the stretch is summed, which lets the output share
  // memory with an input.
  uint8_t* fused = mFused.at(stretch);
  divideBlendRow(sums, weightSums, fused, stretch.count);
  (stretch.chroma ? applyChromaGain : applyLumaGain)(fused, mGains, stretch.count);

  // The weight sum has one element for each chroma pair.
  if (!stretch.chroma) return;
  uint16_t* out = mWeightSumOut.line() + stretch.start / 2;
  for (int pair = 0; pair < stretch.count / 2; ++pair) out[pair] = weightSums[2 * pair];
}

}  // namespace arx
