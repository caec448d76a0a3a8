/*
 * Samples the difference of two planes and builds its histogram. Each histogram node counts
 * privately while lines pass, and takes the shared lock only once, after its last line.
 */
#include "filtergraph/nodes/weight/sampling_nodes.h"

#include "image/fixed_point.h"

namespace arx::FilterGraph {

void DifferenceSubset::operator()(Range x) {
  const uint8_t* frame = mFrame.line();
  const uint8_t* reference = mReference.line();
  uint8_t* __restrict out = mOut.line();
  for (int column = x.start; column < x.end; ++column) {
    // Only columns are skipped here; the ports' decimation thins out the rows.
    out[column] = absDifference(reference[kStep * column], frame[kStep * column]);
  }
}

Status YdiffHist::initialize() {
  // Counts left from an earlier run would otherwise be added to the totals again.
  mCounts = {};
  return Status::kOk;
}

void YdiffHist::operator()(Range x) {
  const uint8_t* values = mIn.line();
  for (int column = x.start; column < x.end; ++column) ++mCounts[values[column]];
}

void YdiffHist::onProcessedLastLine() {
  const Plane<uint32_t> totals = mTotals.result();
  // With no histogram bound, the counts are dropped.
  if (!totals.data) return;
  const Mutex::Autolock lock(mMutex);
  for (size_t value = 0; value < mCounts.size(); ++value) totals.data[value] += mCounts[value];
}

}  // namespace arx::FilterGraph
