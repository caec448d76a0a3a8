/*
 * Turns the corners of the bands into output rows. Where NEON is present, its kernels run first
 * and return the column they reached, from which the scalar loops go on; both must round alike, or
 * the last columns of a range would differ from the others. Details of any range bypass NEON,
 * whose lanes are 16 bits wide, and are summed in 32 bits.
 */
#include "filtergraph/nodes/wavelet/reconstruct_rows.h"

#include "platform/cpu.h"

namespace arx::FilterGraph {
namespace {

// Each band's pattern is divided by 2^kPatternShift and rounded before the three are added.
template <typename Sum, int kPatternShift, int kAddend, int kShift>
void addPatterns(const DetailCorners in, int16_t* __restrict out, Range columns) {
  // A pattern shift of 0 makes the addend 0 too, so the patterns pass through unchanged.
  constexpr auto scaled = addAndShift<(1 << kPatternShift) / 2, kPatternShift, Sum>;
  for (int x = columns.start; x < columns.end; ++x) {
    // With a pattern shift of 2, patterns of 100, 20 and -8 give 25 + 5 - 2 = 28, and the last
    // shift by 2 makes that 7.
    const auto sum = static_cast<Sum>(scaled(in.lh.at<Sum>(x).vert()) + scaled(in.hl.at<Sum>(x).horz()) +
                                      scaled(in.hh.at<Sum>(x).diag()));
    out[x] = static_cast<int16_t>(addAndShift<kAddend, kShift>(sum));
  }
}

}  // namespace

template <int kAddend, int kShift>
void detailRow(DetailCorners in, DetailRange range, int16_t* out, Range columns) {
  if (range == DetailRange::kAny) return addPatterns<int32_t, 0, kAddend, kShift>(in, out, columns);
  // The range is a copy, so moving its start leaves the caller's range as it was.
  if constexpr (kHasNeon) columns.start = neon::detailRow<kAddend, kShift>(in, out, columns);
  addPatterns<int16_t, 0, kAddend, kShift>(in, out, columns);
}

void coarseDetailRow(DetailCorners in, DetailRange range, int16_t* out, Range columns) {
  if (range == DetailRange::kAny) return addPatterns<int32_t, 2, 2, 2>(in, out, columns);
  if constexpr (kHasNeon) columns.start = neon::coarseDetailRow(in, out, columns);
  addPatterns<int16_t, 2, 2, 2>(in, out, columns);
}

template <typename Sum, int kAddend, int kShift>
void cornerSumRow(Corners<int16_t> in, int16_t* __restrict out, Range columns) {
  int x = columns.start;
  if constexpr (kHasNeon) x = neon::cornerSumRow<Sum, kAddend, kShift>(in, out, columns);
  for (; x < columns.end; ++x) {
    // As uint16_t, a sum of 65,280 with addend 10 and shift 4 gives (32,640 + 5) >> 3 = 4080; as
    // int16_t it would have wrapped to -256.
    out[x] = static_cast<int16_t>(addAndShift<kAddend, kShift>(in.at<Sum>(x).sum()));
  }
}

void meanAndEdgeRow(Corners<int16_t> in, int16_t* __restrict means, int16_t* __restrict edges,
                    Range columns) {
  if constexpr (kHasNeon) columns.start = neon::meanAndEdgeRow(in, means, edges, columns);
  for (int x = columns.start; x < columns.end; ++x) {
    // The edge is taken from the rounded mean, so the mean comes first: a sum of 22 gives mean 6
    // and edge 2, though 22 / 16 is nearer 1.
    means[x] = roundedQuarter(in.at(x).sum());
    edges[x] = roundedQuarter(means[x]);
  }
}

// Node templates in headers call these, so a new addend and shift needs a line here and one among
// the NEON instantiations.
template void detailRow<0, 0>(DetailCorners, DetailRange, int16_t*, Range);
template void detailRow<2, 2>(DetailCorners, DetailRange, int16_t*, Range);
template void cornerSumRow<int16_t, 2, 2>(Corners<int16_t>, int16_t*, Range);
template void cornerSumRow<uint16_t, 2, 2>(Corners<int16_t>, int16_t*, Range);
template void cornerSumRow<uint16_t, 10, 4>(Corners<int16_t>, int16_t*, Range);

}  // namespace arx::FilterGraph
