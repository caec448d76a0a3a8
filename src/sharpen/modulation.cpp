/*
 * Stretches one row of the weight-sum map over a run of pixels. At half resolution and from an
 * even column, most pixels are filled by doubling elements, with NEON where the processor has it;
 * all others are looked up one by one.
 */
#include "sharpen/modulation.h"

#include "platform/cpu.h"

namespace arx {
namespace {

void repeatElements(const uint16_t* __restrict elements, int count, uint16_t* __restrict out) {
  int i = 0;
  if constexpr (kHasNeon) i = neon::repeatElements(elements, count, out);
  // Does what the vector version left over, or everything without NEON.
  for (; i < count; ++i) out[2 * i] = out[2 * i + 1] = elements[i];
}

}  // namespace

void spreadWeightSums(const WeightSumMap& map, int mapRow, int left, int count, uint16_t* out) {
  const uint16_t* sums = map.sums.row(mapRow);
  int x = 0;
  if (map.step == kHalfResolutionStep && left % 2 == 0 && count > 0) {
    // Element k serves the pixels 2k - 1 and 2k.
    const int first = map.column(left);
    // The second bound keeps the reads inside the map row. With left 4 and count 8, element 2
    // fills the first pixel, elements 3 to 5 fill the next six, and the loop below looks up the
    // last.
    const int pairs = std::min((count - 1) / 2, map.sums.width - 1 - first);
    out[0] = sums[first];
    repeatElements(sums + first + 1, pairs, out + 1);
    x = 1 + 2 * pairs;
  }
  for (; x < count; ++x) out[x] = sums[map.column(left + x)];
}

}  // namespace arx
