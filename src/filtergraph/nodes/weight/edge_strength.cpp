/*
 * Measures edge strength over 3 x 3 neighbourhoods, either for a whole plane or for one line of a
 * graph node. Both ways end in the same row function, where NEON takes the leading groups of eight
 * and the scalar loop does what is left. The row function wants pointers to the left neighbour of
 * the first centre, and its callers differ only in how they find them.
 */
#include "filtergraph/nodes/weight/edge_strength.h"

#include <utility>

#include "image/fixed_point.h"
#include "platform/cpu.h"

namespace arx::FilterGraph {
namespace {

void edgeStrengthRow(const uint8_t* above, const uint8_t* middle, const uint8_t* below,
                     uint16_t* __restrict out, int count) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::edgeStrengthRow(above, middle, below, out, count);
  for (; x < count; ++x) {
    // With rows 10 20 30, 40 50 60 and 70 80 90, the diagonals give 80 + 40 = 120, and the result
    // is 20 + 60 + 60 = 140.
    const int diagonals = absDifference(above[x], below[x + 2]) + absDifference(above[x + 2], below[x]);
    out[x] = static_cast<uint16_t>(absDifference(middle[x], middle[x + 2]) +
                                   absDifference(above[x + 1], below[x + 1]) + roundShift(diagonals, 1));
  }
}

}  // namespace

void ESF_process(ConstPlane<uint8_t> source, Plane<uint16_t> destination) {
  // A width of 21 gives 16 columns; the last five keep what they held.
  const int count = roundDownTo(destination.width, kEdgeStrengthGroup);
  for (int y = 0; y < destination.height; ++y) {
    edgeStrengthRow(source.row(y), source.row(y + 1), source.row(y + 2), destination.row(y), count);
  }
}

ESF::ESF(std::string name, const ImageDesc& in, const ImageDesc& out)
    : Node(std::move(name), in, FilterDesc::square(1, 1), out),
      mOffset{in.calcRect().left - out.calcRect().left, in.calcRect().top - out.calcRect().top} {}

Range ESF::getInputLine(const IInputPort&, int y) const {
  return {y + mOffset.y - filter.top, y + mOffset.y + filter.bottom + 1};
}

Range ESF::getInputPos(const IInputPort&, Range x) const {
  return {x.start + mOffset.x - filter.left, x.end + mOffset.x + filter.right};
}

void ESF::operator()(Range x) {
  // The mapped range already begins one column left of the first centre, so no further shift is
  // due here.
  const int first = getInputPos(mIn, x).start;
  edgeStrengthRow(mIn.line(0) + first, mIn.line(1) + first, mIn.line(2) + first, mOut.line() + x.start,
                  x.size());
}

}  // namespace arx::FilterGraph
