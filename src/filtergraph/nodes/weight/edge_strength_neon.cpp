/*
 * Computes eight edge strengths at a time from unaligned loads, each of which fetches one
 * neighbour for all eight centres. The loads reach no further than column count + 1, as in the
 * scalar loop.
 */
#include <arm_neon.h>

#include "filtergraph/nodes/weight/edge_strength.h"

namespace arx::FilterGraph::neon {

int edgeStrengthRow(const uint8_t* above, const uint8_t* middle, const uint8_t* below, uint16_t* out,
                    int count) {
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const auto at = [x](const uint8_t* row, int column) { return vld1_u8(row + x + column); };
    const uint16x8_t axes = vabal_u8(vabdl_u8(at(middle, 0), at(middle, 2)), at(above, 1), at(below, 1));
    const uint16x8_t diagonals = vabal_u8(vabdl_u8(at(above, 0), at(below, 2)), at(above, 2), at(below, 0));
    // Halves the diagonals with rounding and adds them in one step; the total is at most 765.
    vst1q_u16(out + x, vrsraq_n_u16(axes, diagonals, 1));
  }
  return x;
}

}  // namespace arx::FilterGraph::neon
