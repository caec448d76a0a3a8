// The nodes that resample an 8-bit plane through a frame's transform, affine or perspective.
//
// The input's area only places the output on the frame. A warp reads all of the plane around it, and beyond
// the plane the nearest pixel.
#pragma once

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>

#include "filtergraph/node.h"
#include "filtergraph/nodes/warp/column_table.h"
#include "filtergraph/nodes/warp/warp_row.h"

namespace arx::FilterGraph {

template <int kChannels, bool kPerspective>
class WarpNode : public Node {
 public:
  using Transform = std::conditional_t<kPerspective, PerspectiveTransform, AffineTransform>;

  WarpNode(std::string name, const ImageDesc& in, const ImageDesc& out, const Transform& transform)
      : Node(std::move(name), in, kCellSupport, out),
        mGrid(SamplingGrid::between(in, out, kChannels)),
        mTransform(transform) {}

  Range getInputPos(const IInputPort&, Range) const override { return mColumns; }

 protected:
  using Formula = Interpolation<kChannels>;

  // The kernels repeat the border themselves, so the plane's rows serve without a padded copy. Where the
  // border is to be zeros, they are given one pixel of it on each side.
  Status initialize() override {
    const Size plane =
        mInput.plane().empty() ? Size{inDesc.input.right(), inDesc.input.bottom()} : mInput.plane().size();
    const int margin = mInput.edge()->padsWithZeros() ? kChannels : 0;
    mColumns = {-margin, std::max(Formula::pixelStart(plane.width), 2 * kChannels) + margin};
    mRows = {0, plane.height};
    return Status::kOk;
  }

  // The source rows of the cells on the way from one pixel to another, each moved down by `offset` (Q5).
  Range rowsBetween(Point from, Point to, int offset) const {
    if constexpr (kPerspective) {
      // Across the horizon, the positions do not lie between those of the ends.
      const int64_t a = mGrid.depthOf(from, mTransform), b = mGrid.depthOf(to, mTransform);
      if (std::min(a, b) <= 0 && std::max(a, b) >= 0) return mRows;
    }
    const auto rowOf = [&](Point pixel) { return (positionOf(pixel).y + offset) >> Formula::kShift; };
    const int first = rowOf(from), last = rowOf(to);
    return clampedTo({std::min(first, last), std::max(first, last) + 2}, mRows);
  }

  Point positionOf(Point pixel) const { return mGrid.positionOf(pixel, mTransform); }
  SourceRows source() const { return {mInput.lines(), mInput.window(), mColumns}; }

  InputPort<uint8_t> mInput{this, kAnyTag, Sampling::mapped()};
  OutputPort<uint8_t> mOutput{this};
  const SamplingGrid mGrid;
  const Transform mTransform;
  Range mColumns, mRows;  // what may be read of the input
};

// The exact warp: maps every output pixel.
template <int kChannels, bool kPerspective>
class BilinearAffineImpl final : public WarpNode<kChannels, kPerspective> {
 public:
  using WarpNode<kChannels, kPerspective>::WarpNode;

  Range getInputLine(const IInputPort&, int y) const override {
    const Range x = this->xRange();
    const int last = Interpolation<kChannels>::pixelStart(x.end - 1);
    return this->rowsBetween({x.start, y * kChannels}, {last, y * kChannels}, 0);
  }

 private:
  void operator()(Range x) override {
    warpRow<kChannels>(this->source(), this->mGrid, this->mTransform, {x.start, this->y() * kChannels},
                       this->mOutput.line() + x.start, x.size());
  }
};

// The block warp: maps the centre of each square block, and resizes the block around that position. Blocks
// are counted in luma pixels from the output's corner, whatever the tile.
template <int kChannels, bool kPerspective>
class BilinearBlockAffineImpl final : public WarpNode<kChannels, kPerspective> {
  using Base = WarpNode<kChannels, kPerspective>;
  using Formula = Interpolation<kChannels>;

 public:
  BilinearBlockAffineImpl(std::string name, const ImageDesc& in, const ImageDesc& out,
                          const typename Base::Transform& transform, int blockSize)
      : Base(std::move(name), in, out, transform), mBlockSize(blockSize) {}

  Range getInputLine(const IInputPort&, int y) const override {
    const int blockRow = blockRowOf(y);
    return this->rowsBetween({centreOf(mBlocks.start), centreOf(blockRow)},
                             {centreOf(mBlocks.end - 1), centreOf(blockRow)}, belowCentre(y));
  }

 private:
  static constexpr int kNoBlockRow = -1;

  int centreOf(int block) const { return block * mBlockSize + mBlockSize / 2; }
  int blockRowOf(int y) const { return y * kChannels / mBlockSize; }
  int belowCentre(int y) const { return this->mGrid.step * (y * kChannels - centreOf(blockRowOf(y))); }
  Range columnsOfBlock(int block) const {
    return commonRange({block * mBlockSize, (block + 1) * mBlockSize}, this->xRange());
  }

  Status initialize() override {
    RETURN_IF_FAILED(Base::initialize());
    const Range x = this->xRange();
    mBlocks = {x.start / mBlockSize, divideRoundingUp(x.end, mBlockSize)};
    mBlockRow = kNoBlockRow;
    mTable = {.sourceWidth = this->mColumns.size(), .unitStep = this->mGrid.step == kPositionOne};
    RETURN_IF_FAILED(this->allocate(mTable.colIndex, x.end));
    RETURN_IF_FAILED(this->allocate(mTable.colFrac, x.end));
    return this->allocate(mCentreRows, mBlocks.end);
  }

  void enterBlockRow(int blockRow) {
    const int step = this->mGrid.step, firstPosition = this->source().firstPosition();
    for (int block = mBlocks.start; block < mBlocks.end; ++block) {
      const Point centre = this->positionOf({centreOf(block), centreOf(blockRow)});
      const Range x = columnsOfBlock(block);
      fillColumns<kChannels>(mTable.from(x.start),
                             centre.x + step * (x.start - centreOf(block)) - firstPosition, step,
                             Formula::lastPosition(mTable.sourceWidth), x.size());
      mCentreRows[block] = centre.y;
    }
    mBlockRow = blockRow;
  }

  void operator()(Range) override {
    if (const int blockRow = blockRowOf(this->y()); blockRow != mBlockRow) enterBlockRow(blockRow);
    const SourceRows source = this->source();
    const int offset = belowCentre(this->y());
    uint8_t* out = this->mOutput.line();
    for (int block = mBlocks.start; block < mBlocks.end; ++block) {
      const int position = mCentreRows[block] + offset, row = position >> Formula::kShift;
      const Range x = columnsOfBlock(block);
      interpolateColumns<kChannels, uint8_t>(
          {source[row], source[row + 1], position & Formula::kFractionMask}, mTable.from(x.start),
          out + x.start, x.size());
    }
  }

  const int mBlockSize;
  Range mBlocks;  // the block columns that xRange() touches

  // The tables of the current block row, by output column and by block column.
  int mBlockRow = kNoBlockRow;
  ColumnTable mTable;
  int* mCentreRows = nullptr;  // Q5
};

}  // namespace arx::FilterGraph
