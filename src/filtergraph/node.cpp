/*
 * Prepares a filter stage and runs it line by line. In a run, connect() settles the ports, plan()
 * turns the consumers' requests into the area to compute and passes its own needs up to the
 * inputs, finalize() checks that those deliver rows, and reset() sets up the first line. Each
 * process() then computes one line, ends it on the outputs and enqueues the consumers, so data
 * moves down the graph as soon as the input windows allow.
 */
#include "filtergraph/node.h"

#include <algorithm>
#include <utility>

#include "image/fixed_point.h"
#include "platform/log.h"

namespace arx::FilterGraph {
namespace {

int intervalBetween(const ImageDesc& in, const ImageDesc& out) {
  const bool inputCoversOutput = in.input.left >= out.input.left && in.input.top >= out.input.top &&
                                 in.input.width >= out.input.width && in.input.height >= out.input.height;
  if (!inputCoversOutput || in.input == kWholeImage || out.calc.height <= 0) return 1;
  // Rounds the ratio of the heights to the nearest whole number, at least 1: 1080 rows in and 540
  // out give (2160 + 540) / 1080 = 2.
  return std::max((2 * in.calc.height + out.calc.height) / (2 * out.calc.height), 1);
}

template <typename Port>
Status connectPorts(const std::vector<Port*>& declared, const std::vector<IEdge*>& edges, const Node& node,
                    std::vector<Port*>& connected) {
  RETURN_IF_FAILED(IPort::connect({declared.begin(), declared.end()}, edges, node));
  connected = declared;
  std::erase_if(connected, [](const Port* port) { return !port->connected(); });
  return Status::kOk;
}

}  // namespace

Node::Node(std::string name, const ImageDesc& in, FilterDesc support, const ImageDesc& out)
    : name(std::move(name)),
      inDesc(in),
      outDesc(out),
      filter(support),
      processInterval(intervalBetween(in, out)) {}

Node::Node(std::string name, const ImageDesc& desc, FilterDesc support)
    : Node(std::move(name), desc, support, desc) {}

Range Node::getInputLine(const IInputPort&, int y) const {
  // Rows are counted from the two tiles' tops. With both at 0, an interval of 2 and one line of
  // support above and below, output row 5 reads rows 9 to 11.
  const int row = inDesc.calcRect().top + (y - outDesc.calcRect().top) * processInterval;
  return {row - filter.top, row + filter.bottom + 1};
}

Range Node::getInputPos(const IInputPort&, Range x) const {
  return {x.start - filter.left, x.end + filter.right};
}

void Node::unregisterOutput(IEdge* edge) {
  if (const auto found = std::ranges::find(mOutputs, edge); found != mOutputs.end()) mOutputs.erase(found);
}

Status Node::connect(const std::vector<IEdge*>& inputs) {
  RETURN_IF_FAILED(connectPorts(mDeclaredInputs, inputs, *this, mPorts));
  RETURN_IF_FAILED(connectPorts(mDeclaredOutputs, mOutputs, *this, mWrites));
  std::erase_if(mWrites, [](const IOutputPort* port) { return port->mCadence == Cadence::kResult; });

  mSuccessors.clear();
  for (const IEdge* edge : mOutputs) {
    for (Node* consumer : edge->getNodes()) {
      // A consumer that reads several outputs is listed once, so each line enqueues it once.
      if (std::ranges::count(mSuccessors, consumer) == 0) mSuccessors.push_back(consumer);
    }
  }
  return Status::kOk;
}

Status Node::plan(LineMemAllocator& memory) {
  mAllocator = &memory;
  planRanges();
  for (IOutputPort* port : mWrites) port->deliver(mXRange, mYRange, outDesc.calcRect().top);
  // Runs once the ranges are known and before the inputs are asked, since a node's getInputLine()
  // may need the tables built here.
  RETURN_IF_FAILED(initialize());
  for (IInputPort* port : mPorts) port->request(*this);
  return Status::kOk;
}

void Node::planRanges() {
  const Rect tile = outDesc.calcRect();
  // hull() skips empty ranges, so the position of an empty tile does not stretch what the
  // consumers request.
  mRequestedX = tile.empty() ? Range{} : columnsOf(tile);
  mRequestedY = tile.empty() ? Range{} : rowsOf(tile);
  for (const IOutputPort* port : mWrites) {
    mRequestedX = hull(mRequestedX, port->requestedColumns());
    mRequestedY = hull(mRequestedY, port->requestedRows(tile.top));
  }

  // An even overlap keeps chroma pairs whole.
  const Range widened{tile.left - evenCeil(tile.left - mRequestedX.start),
                      tile.right() + evenCeil(mRequestedX.end - tile.right())};
  // For a tile that starts at column 0, a request from -3 is widened to -4. A margin of 4 keeps
  // that, while a margin of 0 brings it back to 0.
  const int margin = outDesc.margin;
  mXRange = clampedTo(widened, {-margin, outDesc.input.right() + margin});
  mYRange = clampedTo(mRequestedY, {-margin, std::max(outDesc.rows, outDesc.input.bottom()) + margin});
  if (mXRange.empty() || mYRange.empty()) mXRange = mYRange = {};
}

Status Node::finalize() {
  mAccumulatedFilterSize = mWholeImage ? inDesc.calcRect().height : 0;
  for (const IInputPort* port : mPorts) {
    mAccumulatedFilterSize = std::max(mAccumulatedFilterSize, port->edge()->getScore());
    // Missing rows matter only to a node that has lines to compute. moveWindows() needs at least
    // one delivered row, or its clamp bounds would be out of order.
    if (mYRange.empty() || !port->edge()->deliveredRows().empty()) continue;
    VEXA_LOG(kError, kTagFilterGraph, "mInputPort[%d]=NULL\n", port->getTag());
    return Status::kInvalid;
  }
  return Status::kOk;
}

void Node::reset(bool rehearsal) {
  mRehearsal = rehearsal;
  mTileTop = outDesc.calcRect().top;
  mY = mYRange.start;
  if (!isComplete()) moveWindows();
}

inline void Node::moveWindows() {
  for (IInputPort* port : mPorts) {
    port->mWindow = port->mSampling.isMapped ? getInputLine(*port, mY) : port->stencilRows(mY);
    const Range delivered = port->edge()->deliveredRows();
    const int end = mWholeImage ? port->mRows.end : port->mWindow.end;
    // A window may reach past the rows that will ever arrive, and waiting for those would never
    // end. With rows 0 to 100 delivered, a window ending at 103 waits for a head of 100, and one
    // ending at -2 for a head of 1.
    port->mNeeded = std::clamp(end, delivered.start + 1, delivered.end);
  }
}

void Node::process() {
  const int tileLine = mY - mTileTop;
  for (IOutputPort* port : mWrites) {
    // With a shiftY() of 1, tile lines -2, 0 and 2 are due and -1 and 1 are not; the mask also
    // holds for the negative lines above the tile.
    port->mDue = (tileLine & port->shiftY()) == 0;
    if (port->mDue) port->edge()->writeBegin();
  }

  // A rehearsal computes no pixels, but tells the input edges which row is still read and passes
  // lines on as a real run does.
  if (mRehearsal) {
    for (const IInputPort* port : mPorts) port->edge()->keep(port->mWindow.start);
  } else {
    (*this)(mXRange);
  }

  // Every output is ended before any consumer runs, so that the rings are sized for all of this line.
  for (const IOutputPort* port : mWrites) {
    if (port->mDue) port->edge()->writeEnd();
  }
  ++mY;
  if (!isComplete()) moveWindows();
  // Control goes depth first: the consumers, and theirs in turn, compute all they can before this
  // node starts its next line.
  for (Node* successor : mSuccessors) successor->enqueue();
}

}  // namespace arx::FilterGraph
