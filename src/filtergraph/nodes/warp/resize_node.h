// Resamples the input's area onto the output's, with one step for both axes.
//
// Nothing right of or below the input's area is read. Its last row is repeated, and positions end 1/32 of a
// pixel (1/64 of a pair) before its last column.
#pragma once

#include <algorithm>
#include <string>
#include <utility>

#include "filtergraph/node.h"
#include "filtergraph/nodes/warp/column_table.h"
#include "filtergraph/nodes/warp/interpolation.h"
#include "filtergraph/nodes/warp/sampling_grid.h"

namespace arx::FilterGraph {

template <int kChannels, typename T>
class BilinearImpl final : public Node {
  using Formula = Interpolation<kChannels>;

 public:
  BilinearImpl(std::string name, const ImageDesc& in, const ImageDesc& out)
      : Node(std::move(name), in, kCellSupport, out), mGrid(SamplingGrid::between(in, out, kChannels)) {}

  Range getInputLine(const IInputPort&, int y) const override {
    const int upper = rowPosition(y) >> Formula::kShift;
    return clampedTo({upper, upper + 2}, {0, inDesc.input.bottom()});
  }

  Range getInputPos(const IInputPort&, Range) const override { return mColumns; }

 private:
  int rowPosition(int y) const { return mGrid.positionOf({0, y * kChannels}).y; }

  Status initialize() override {
    const Range x = xRange();
    const int last = std::max((inDesc.input.right() - kChannels) * kPositionOne - 1, 0);
    const auto positionOf = [&](int column) { return mGrid.positionOf({Formula::pixelStart(column), 0}).x; };
    const auto cellOf = [&](int column) { return Formula::column(std::clamp(positionOf(column), 0, last)); };
    mColumns = {cellOf(x.start), cellOf(x.end - 1) + 2 * kChannels};

    mTable = {.sourceWidth = mColumns.size(), .unitStep = mGrid.step == kPositionOne};
    RETURN_IF_FAILED(allocate(mTable.colIndex, x.size()));
    RETURN_IF_FAILED(allocate(mTable.colFrac, x.size()));
    const int first = mColumns.start * kPositionOne;
    fillColumns<kChannels>(mTable, positionOf(x.start) - first, mGrid.step, last - first, x.size());
    return Status::kOk;
  }

  void operator()(Range x) override {
    const Range rows = mInput.window();
    interpolateColumns<kChannels, T>(
        {mInput.row(rows.start) + mColumns.start, mInput.row(rows.end - 1) + mColumns.start,
         rowPosition(y()) & Formula::kFractionMask},
        mTable, mOutput.line() + x.start, x.size());
  }

  InputPort<T> mInput{this, kAnyTag, Sampling::mapped()};
  OutputPort<T> mOutput{this};
  const SamplingGrid mGrid;
  Range mColumns;      // of the input; the table counts from the first of them
  ColumnTable mTable;  // for xRange()
};

}  // namespace arx::FilterGraph
