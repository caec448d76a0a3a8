#include "fusion/box_sums.h"

#include <utility>

#include "fusion/weights_neon.h"
#include "platform/cpu.h"

namespace arx {
namespace {

void addSaturating(const uint16_t* a, const uint16_t* b, uint16_t* __restrict out, int count) {
  int i = 0;
  if constexpr (kHasNeon) i = neon::addSaturatingRows(a, b, out, count);
  for (; i < count; ++i) out[i] = std::min(a[i], static_cast<uint16_t>(~b[i])) + b[i];
}

}  // namespace

// A running sum would not vectorise; doubling the reach does. No value is negative, so saturating the partial
// sums gives the saturated total.
void sumAlongRow(uint16_t* values, uint16_t* spare, int side, uint16_t* out, int count) {
  for (int reach = 1; reach < side; reach *= 2) {
    addSaturating(values, values + reach, 2 * reach == side ? out : spare, count + side - 2 * reach);
    std::swap(values, spare);
  }
}

}  // namespace arx
