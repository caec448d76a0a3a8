/*
 * Takes the differences of neighbouring blur levels along one line, in groups of eight columns
 * where NEON exists and singly from the column where those stop.
 */
#include "filtergraph/nodes/edge/edge_signals.h"

#include "image/edge_gains.h"
#include "platform/cpu.h"

namespace arx::FilterGraph {

void EdgeSignals::operator()(Range columns) {
  const Lines lines{mLuma.line(), mLowPassS.line(), mLowPassM.line(), mLowPassL.line(),
                    mOutS.line(), mOutM.line(),     mOutL.line()};
  if constexpr (kHasNeon) columns.start = neon::edgeSignals(lines, columns);
  TARNIK_INDEPENDENT_ITERATIONS  // no two lines overlap
  for (int x = columns.start; x < columns.end; ++x) {
    const int16_t blur1 = lines.blur1[x], blur2 = lines.blur2[x];
    // Luma is in whole grey levels and the blurs are in Q4, so a luma of 100 becomes 1600 before
    // the subtraction.
    lines.s[x] = static_cast<int16_t>((lines.luma[x] << kBlurLevelBits) - blur1);
    lines.m[x] = static_cast<int16_t>(blur1 - blur2);
    lines.l[x] = static_cast<int16_t>(blur2 - lines.blur3[x]);
  }
}

}  // namespace arx::FilterGraph
