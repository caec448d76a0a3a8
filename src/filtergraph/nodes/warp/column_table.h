// The row kernel of the resize and of the block warp. In both, a stretch of an output row reads just two
// source rows, at columns that are the same for many output rows and therefore come from a table.
#pragma once

#include <cstdint>

namespace arx::FilterGraph {

// A view of one entry per output element: the source element to its left, and the share of the one to its
// right, up to and including Interpolation::kOne.
struct ColumnTable {
  uint16_t* colIndex = nullptr;
  uint16_t* colFrac = nullptr;
  int sourceWidth = 0;    // elements that may be read of a source row: two pixels at least
  bool unitStep = false;  // the source is read at its own scale

  ColumnTable from(int x) const { return {colIndex + x, colFrac + x, sourceWidth, unitStep}; }
};

// Fills `count` entries for pixels at the Q5 positions start, start + step, ..., limited to [0, last].
template <int kChannels>
void fillColumns(ColumnTable table, int start, int step, int last, int count);

template <typename T>
struct RowPair {
  const T* upper;
  const T* lower;
  int fraction;  // the share of the lower row
};

// Interpolates `count` elements whose entries come from one call of fillColumns. The block warp calls this
// for every block, where copying the records would cost as much as the pixels do.
template <int kChannels, typename T>
void interpolateColumns(const RowPair<T>& rows, const ColumnTable& table, T* out, int count);

namespace neon {

template <int kChannels>
int interpolateColumns(RowPair<uint8_t> rows, ColumnTable table, uint8_t* out, int count);

}  // namespace neon
}  // namespace arx::FilterGraph
