#include <algorithm>

#include "filtergraph/nodes/warp/column_table.h"
#include "filtergraph/nodes/warp/interpolation_neon.h"

namespace arx::FilterGraph::neon {
namespace {

constexpr int kColumnGroup = 16;  // output bytes per step
constexpr int kColumnSpan = 32;   // source bytes that a group can reach

uint8x8x4_t loadColumnSpan(const uint8_t* span) {
  const uint8x16_t low = vld1q_u8(span), high = vld1q_u8(span + 16);
  return {{vget_low_u8(low), vget_high_u8(low), vget_low_u8(high), vget_high_u8(high)}};
}

}  // namespace

template <int kChannels>
int interpolateColumns(RowPair<uint8_t> rows, ColumnTable table, uint8_t* out, int count) {
  const int lastSpan = table.sourceWidth - kColumnSpan;
  if (lastSpan < 0) return 0;
  const uint8x8_t fractionY = vdup_n_u8(rows.fraction);

  int x = 0;
  // neighboursAt(row, x) fetches from the upper (0) or lower (1) row for the eight samples from x on.
  const auto storeGroup = [&](auto neighboursAt) {
    const auto half = [&](int at) {
      return interpolateCells<kChannels>(neighboursAt(0, at), neighboursAt(1, at),
                                         vmovn_u16(vld1q_u16(table.colFrac + at)), fractionY);
    };
    vst1q_u8(out + x, vcombine_u8(half(x), half(x + 8)));
  };
  for (; x + kColumnGroup <= count; x += kColumnGroup) {
    const int first = table.colIndex[x], last = table.colIndex[x + kColumnGroup - 1];
    if (table.unitStep && last - first == kColumnGroup - 1) {
      // The samples follow one another, as they do away from the borders: nothing needs looking up.
      storeGroup([&](int row, int at) {
        const uint8_t* left = (row == 0 ? rows.upper : rows.lower) + first + (at - x);
        return Neighbours{vld1_u8(left), vld1_u8(left + kChannels)};
      });
      continue;
    }

    const int span = std::min(first, lastSpan);
    if (last + kChannels - span >= kColumnSpan) break;
    const uint8x8x4_t upper = loadColumnSpan(rows.upper + span), lower = loadColumnSpan(rows.lower + span);
    storeGroup([&](int row, int at) {
      const uint8x8_t left = vmovn_u16(vsubq_u16(vld1q_u16(table.colIndex + at), vdupq_n_u16(span)));
      const uint8x8x4_t& bytes = row == 0 ? upper : lower;
      return Neighbours{vtbl4_u8(bytes, left), vtbl4_u8(bytes, vadd_u8(left, vdup_n_u8(kChannels)))};
    });
  }
  return x;
}

template int interpolateColumns<1>(RowPair<uint8_t>, ColumnTable, uint8_t*, int);
template int interpolateColumns<2>(RowPair<uint8_t>, ColumnTable, uint8_t*, int);

}  // namespace arx::FilterGraph::neon
