/*
 * Interpolates rows in two stages. fillColumns turns source positions into element indices and
 * fractions, and interpolateColumns uses them to blend four neighbours from two source rows for
 * each output element. Bytes go through a vector loop first, which returns how many elements it
 * finished; the scalar loop does the rest, and all of the 16-bit elements.
 */
#include "filtergraph/nodes/warp/column_table.h"

#include <algorithm>
#include <type_traits>

#include "filtergraph/nodes/warp/interpolation.h"
#include "platform/cpu.h"

namespace arx::FilterGraph {
namespace {

// Stops at the first run that reaches farther than one shuffle does, as beyond a 2:1 reduction.
template <int kChannels>
int interpolateColumnRuns(RowPair<uint8_t> rows, ColumnTable table, uint8_t* out, int count) {
  // The last start from which kGatherSpan elements still lie within the source row. A narrower row
  // is left entirely to the scalar loop.
  const int lastSpan = table.sourceWidth - kGatherSpan;
  if (lastSpan < 0) return 0;
  int x = 0;
  for (; x + kSampleRun <= count; x += kSampleRun) {
    // Near the row's end the start moves back to stay inside, and the shuffle's indices are taken
    // relative to it.
    const auto span = static_cast<int16_t>(std::min<int>(table.colIndex[x], lastSpan));
    // The last entry plus kChannels is its right neighbour, the farthest element of a run whose
    // columns ascend. It must fall within the span.
    if (table.colIndex[x + kSampleRun - 1] + kChannels - span >= kGatherSpan) break;
    const NeighbourShuffle<kChannels> pick(loadLanes<SampleLanes>(table.colIndex + x) - span);
    interpolateRun<kChannels>(pick(rows.upper + span), pick(rows.lower + span),
                              loadLanes<SampleLanes>(table.colFrac + x), static_cast<int16_t>(rows.fraction),
                              out + x);
  }
  return x;
}

}  // namespace

template <int kChannels>
void fillColumns(ColumnTable table, int start, int step, int last, int count) {
  using Formula = Interpolation<kChannels>;
  // The last pixel itself counts as the far end of the cell before it, so that no cell leaves the row.
  const int lastInCell = Formula::lastPosition(table.sourceWidth) - 1;
  uint16_t* __restrict columns = table.colIndex;
  uint16_t* __restrict fractions = table.colFrac;
  for (int x = 0; x < count; ++x) {
    const int position = std::max(std::min(start + step * Formula::pixelStart(x), last), 0);
    // Only the column uses the tighter limit. In a one-channel row of 10 pixels, position 288 is
    // pixel 9: the column stays 8 and the fraction becomes 288 - 256 = 32, the full share of the
    // right neighbour.
    const int column = Formula::column(std::min(position, lastInCell));
    columns[x] = static_cast<uint16_t>(column + Formula::channel(x));
    fractions[x] = static_cast<uint16_t>(position - column * kPositionOne);
  }
}

template <int kChannels, typename T>
void interpolateColumns(const RowPair<T>& rows, const ColumnTable& table, T* out, int count) {
  int x = 0;
  if constexpr (std::is_same_v<T, uint8_t>) {
    if constexpr (kHasNeon) {
      x = neon::interpolateColumns<kChannels>(rows, table, out, count);
    } else {
      x = interpolateColumnRuns<kChannels>(rows, table, out, count);
    }
  }
  for (; x < count; ++x) {
    // The right neighbour is kChannels elements on, so V blends with V and U with U.
    const T* upper = rows.upper + table.colIndex[x];
    const T* lower = rows.lower + table.colIndex[x];
    out[x] = static_cast<T>(Interpolation<kChannels>::cell(
        upper[0], upper[kChannels], lower[0], lower[kChannels], table.colFrac[x], rows.fraction));
  }
}

template void fillColumns<1>(ColumnTable, int, int, int, int);
template void fillColumns<2>(ColumnTable, int, int, int, int);
template void interpolateColumns<1>(const RowPair<uint8_t>&, const ColumnTable&, uint8_t*, int);
template void interpolateColumns<2>(const RowPair<uint8_t>&, const ColumnTable&, uint8_t*, int);
template void interpolateColumns<1>(const RowPair<uint16_t>&, const ColumnTable&, uint16_t*, int);
template void interpolateColumns<2>(const RowPair<uint16_t>&, const ColumnTable&, uint16_t*, int);

}  // namespace arx::FilterGraph
