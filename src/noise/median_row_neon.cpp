#include <arm_neon.h>

#include "noise/median_row.h"

namespace arx::neon {
namespace {

struct SixteenBytes {
  using Value = uint8x16_t;
  static Value min(Value a, Value b) { return vminq_u8(a, b); }
  static Value max(Value a, Value b) { return vmaxq_u8(a, b); }
};

using Network = MedianNetwork<SixteenBytes>;

// The 16 columns that begin kOffset columns into `first`.
template <int kOffset>
Network::Column shifted(Network::Column first, Network::Column second) {
  return {vextq_u8(first.low, second.low, kOffset), vextq_u8(first.middle, second.middle, kOffset),
          vextq_u8(first.high, second.high, kOffset)};
}

}  // namespace

// Each column is sorted once and serves three windows. That takes a block of columns in advance, so the steps
// end where that block would pass the last neighbour.
template <int kStep>
int medianRow3x3(MedianRows rows, uint8_t* medians, int count) {
  const auto columns = [rows](int x) {
    return Network::sorted(vld1q_u8(rows.above + x), vld1q_u8(rows.centre + x), vld1q_u8(rows.below + x));
  };
  const int lastStart = count + 2 * kStep - 32;
  if (lastStart < 0) return 0;
  Network::Column left = columns(-kStep);
  int x = 0;
  for (; x <= lastStart; x += 16) {
    const Network::Column next = columns(x - kStep + 16);
    vst1q_u8(medians + x, Network::median(left, shifted<kStep>(left, next), shifted<2 * kStep>(left, next)));
    left = next;
  }
  return x;
}

template int medianRow3x3<1>(MedianRows, uint8_t*, int);
template int medianRow3x3<2>(MedianRows, uint8_t*, int);

}  // namespace arx::neon
