/*
 * Works out which map element belongs to each frame column and row. Initialization tabulates the
 * columns once and notes whether they follow a simple pattern, which lets spread() skip the table.
 * Rows are computed afresh for each line.
 */
#include "filtergraph/nodes/blend/weighted_node.h"

#include <utility>

namespace arx {

using namespace FilterGraph;

namespace {

// Where a position among `frameSize` falls among `mapSize`, up to `last`.
int positionInMap(int position, int mapSize, int frameSize, int last) {
  const float ratio = static_cast<float>(mapSize) / static_cast<float>(frameSize);
  return std::max(std::min(truncateSaturated(static_cast<float>(position) * ratio), last), 0);
}

}  // namespace

WeightedNode::WeightedNode(std::string name, const ImageDesc& weightDesc, const ImageDesc& imageDesc)
    : Node(std::move(name), imageDesc), mWeightDesc(weightDesc) {}

Status WeightedNode::initialize() {
  const Range x = xRange();
  RETURN_IF_FAILED(allocate(mColumnMap, x.end));

  const int last = mWeightDesc.calcRect().right() - 1;
  bool same = x.start % 2 == 0, half = same;
  // Starts at the even column because a chroma pair looks up its left luma pixel.
  for (int column = evenFloor(x.start); column < x.end; ++column) {
    mColumnMap[column] = positionInMap(column, mWeightDesc.input.width, inDesc.input.width, last);
    same &= mColumnMap[column] == column;
    half &= mColumnMap[column] == column / 2;
  }
  // A tile of column 0 alone passes both tests, and same width wins. With widths 960 and 1920,
  // column 101 maps to 50, which is 101 / 2, so the half test holds.
  mLayout = same ? Layout::kSameWidth : half ? Layout::kHalfWidth : Layout::kOther;
  return Status::kOk;
}

Range WeightedNode::getInputLine(const IInputPort&, int y) const {
  const Rect part = mWeightDesc.calcRect();
  const int row = part.top + positionInMap(y - inDesc.calcRect().top, mWeightDesc.input.height,
                                           inDesc.input.height, part.height - 1);
  return {row, row + 1};
}

Range WeightedNode::getInputPos(const IInputPort&, Range x) const {
  // The table never decreases, so its first and last entries bound the range.
  return {mColumnMap[evenFloor(x.start)], mColumnMap[x.end - 1] + 1};
}

}  // namespace arx
