/*
 * Finds each 3x3 median by sorting the three columns about it and passing them through the median
 * network, in vectors first where NEON is built in, then byte by byte from where those ended.
 */
#include "noise/median_row.h"

#include "platform/cpu.h"

namespace arx {
namespace {

struct OneByte {
  using Value = uint8_t;
  static Value min(Value a, Value b) { return a < b ? a : b; }
  static Value max(Value a, Value b) { return a > b ? a : b; }
};

}  // namespace

template <int kStep>
void medianRow3x3(MedianRows rows, uint8_t* __restrict medians, int count) {
  using Network = MedianNetwork<OneByte>;
  const auto column = [rows](int x) { return Network::sorted(rows.above[x], rows.centre[x], rows.below[x]); };
  int x = 0;
  if constexpr (kHasNeon) x = neon::medianRow3x3<kStep>(rows, medians, count);
  for (; x < count; ++x) medians[x] = Network::median(column(x - kStep), column(x), column(x + kStep));
}

// The header only declares the template, so another step needs its own line here.
template void medianRow3x3<1>(MedianRows, uint8_t*, int);
template void medianRow3x3<2>(MedianRows, uint8_t*, int);

}  // namespace arx
