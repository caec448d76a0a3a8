/*
 * Rebuilds planes from wavelet bands, each output column from the corners of its support. Two of
 * the nodes loop over the columns themselves, and the others pass their corners to the shared row
 * kernels.
 */
#include "filtergraph/nodes/wavelet/reconstruct.h"

#include "image/fixed_point.h"
#include "platform/cpu.h"

namespace arx::FilterGraph {

void ReconstructL1::compute(Range x) {
  const Corners<int16_t> low = corners(mLL);
  const DetailCorners in = details();
  int16_t* out = mOut.line();
  TARNIK_INDEPENDENT_ITERATIONS
  for (int i = x.start; i < x.end; ++i) {
    const auto first = static_cast<int16_t>(low.at(i).sum() + in.lh.at(i).vert());
    const auto second = static_cast<int16_t>(in.hl.at(i).horz() + in.hh.at(i).diag());
    // The halves are added as int, so this sum cannot wrap. A flat plane of 10 has LL = 40 and no
    // details: 160 / 4 = 40.
    out[i] = static_cast<int16_t>(roundShift(first + second, 2));
  }
}

void ReconstructL2::compute(Range x) {
  cornerSumRow<uint16_t, 2, 2>(corners(mLL), mOutLowPass.line(), x);
  coarseDetailRow(details(), mRange, mOutDetail.line(), x);
}

void ReconstructLPF::compute(Range x) { cornerSumRow<int16_t, 2, 2>(corners(mIn), mOut.line(), x); }

void ReconstructL1S::compute(Range x) {
  const Corners<int16_t> hl = corners(mHL), lh = corners(mLH);
  int16_t* out = mOut.line();
  TARNIK_INDEPENDENT_ITERATIONS
  for (int i = x.start; i < x.end; ++i) {
    // Each pattern is rounded on its own: 2 and 2 give 1 + 1 = 2, where their sum of 4 would give
    // 1.
    out[i] =
        static_cast<int16_t>(roundedQuarter(lh.at<int>(i).vert()) + roundedQuarter(hl.at<int>(i).horz()));
  }
}

}  // namespace arx::FilterGraph
