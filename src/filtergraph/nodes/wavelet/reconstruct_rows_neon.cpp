/*
 * Computes the inverse wavelet rows in groups of eight columns. Each kernel gives storeGroups a
 * function from a column to eight result lanes; storeGroups walks the range, stores the lanes and
 * returns the first column not done. Sums are kept in unsigned lanes, which may wrap, and are read
 * as signed only where a shift or a store needs it.
 */
#include <arm_neon.h>

#include <type_traits>

#include "filtergraph/nodes/wavelet/corners_neon.h"
#include "filtergraph/nodes/wavelet/reconstruct_rows.h"

namespace arx::FilterGraph::neon {
namespace {

// addAndShift for lanes that hold values of type Sum.
template <typename Sum, int kAddend, int kShift>
uint16x8_t addAndShiftLanes(uint16x8_t sums) {
  // True when the addend is half the divisor, as the rounding shifts assume: 2 with shift 2
  // qualifies, 10 with shift 4 does not.
  constexpr bool kRounds = 2 * kAddend == 1 << kShift;
  if constexpr (kShift == 0) {
    return sums;
  } else if constexpr (std::is_signed_v<Sum>) {
    static_assert(kRounds);
    return vreinterpretq_u16_s16(vrshrq_n_s16(signedLanes(sums), kShift));
  } else if constexpr (kRounds) {
    return vrshrq_n_u16(sums, kShift);
  } else {
    // The halving add keeps the carry that a plain 16-bit add would lose: 65,280 + 10 halves to
    // 32,645, and >> 3 gives 4080, as in the scalar form.
    return vshrq_n_u16(vhaddq_u16(sums, vdupq_n_u16(kAddend)), kShift - 1);
  }
}

template <typename LanesAt>
int storeGroups(int16_t* out, Range columns, LanesAt lanesAt) {
  int x = columns.start;
  // Only full groups are stored, so nothing is written past the end: columns 5 to 27 take two
  // groups and return 21.
  for (; x + 8 <= columns.end; x += 8) vst1q_s16(out + x, signedLanes(lanesAt(x)));
  return x;
}

template <int kPatternShift, int kAddend, int kShift>
int addPatterns(DetailCorners in, int16_t* out, Range columns) {
  return storeGroups(out, columns, [in](int x) {
    constexpr auto scaled = addAndShiftLanes<int16_t, (1 << kPatternShift) / 2, kPatternShift>;
    // A partial sum may wrap as long as the total fits: 30,000 + 10,000 - 20,000 still ends as
    // 20,000.
    const uint16x8_t two = vaddq_u16(scaled(cornersAt(in.lh, x).vert()), scaled(cornersAt(in.hl, x).horz()));
    return addAndShiftLanes<int16_t, kAddend, kShift>(vaddq_u16(two, scaled(cornersAt(in.hh, x).diag())));
  });
}

}  // namespace

template <int kAddend, int kShift>
int detailRow(DetailCorners in, int16_t* out, Range columns) {
  return addPatterns<0, kAddend, kShift>(in, out, columns);
}

int coarseDetailRow(DetailCorners in, int16_t* out, Range columns) {
  return addPatterns<2, 2, 2>(in, out, columns);
}

template <typename Sum, int kAddend, int kShift>
int cornerSumRow(Corners<int16_t> in, int16_t* out, Range columns) {
  return storeGroups(out, columns,
                     [in](int x) { return addAndShiftLanes<Sum, kAddend, kShift>(cornersAt(in, x).sum()); });
}

int meanAndEdgeRow(Corners<int16_t> in, int16_t* means, int16_t* edges, Range columns) {
  // One pass fills both rows: the function stores the means itself and returns the edges for
  // storeGroups to store.
  return storeGroups(edges, columns, [in, means](int x) {
    const uint16x8_t mean = addAndShiftLanes<int16_t, 2, 2>(cornersAt(in, x).sum());
    vst1q_s16(means + x, signedLanes(mean));
    return addAndShiftLanes<int16_t, 2, 2>(mean);
  });
}

// These match the calls in reconstruct_rows.cpp, which sees only the declarations.
template int detailRow<0, 0>(DetailCorners, int16_t*, Range);
template int detailRow<2, 2>(DetailCorners, int16_t*, Range);
template int cornerSumRow<int16_t, 2, 2>(Corners<int16_t>, int16_t*, Range);
template int cornerSumRow<uint16_t, 2, 2>(Corners<int16_t>, int16_t*, Range);
template int cornerSumRow<uint16_t, 10, 4>(Corners<int16_t>, int16_t*, Range);

}  // namespace arx::FilterGraph::neon
