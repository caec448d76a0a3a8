/*
 * Joins ports to edges and converts ranges between a node's coordinates and an edge's. Ports
 * declare themselves to their node when built, and connect() later gives them edges, which the
 * other steps rely on. An input then requests what the node's range will read, while an output
 * scales its consumers' demand up to node rows and scales finished lines back down.
 */
#include "filtergraph/port.h"

#include <algorithm>
#include <cstdio>

#include "filtergraph/node.h"
#include "image/fixed_point.h"
#include "platform/log.h"

namespace arx::FilterGraph {
namespace {

Range wholePairs(Range columns) { return {evenFloor(columns.start), evenCeil(columns.end)}; }

}  // namespace

// Tagged ports choose first, so that a port without tags cannot take an edge that another one
// names. Two tagged ports may share an edge.
Status IPort::connect(const std::vector<IPort*>& ports, const std::vector<IEdge*>& edges, const Node& node) {
  const auto take = [&](IPort& port, auto suits) {
    const auto found =
        std::ranges::find_if(edges, [&](IEdge* edge) { return suits(edge) && port.accepts(*edge); });
    if (!port.mEdge && found != edges.end()) port.mEdge = *found;
  };
  const auto isFree = [&](const IEdge* edge) { return std::ranges::count(ports, edge, &IPort::mEdge) == 0; };

  for (IPort* port : ports) {
    port->mEdge = nullptr;
    for (const int tag : port->mTags.choices()) {
      take(*port, [tag](IEdge* edge) { return edge->getTag() == tag; });
    }
  }
  for (IPort* port : ports) {
    const std::span<const int> tags = port->mTags.choices();
    if (tags.empty()) take(*port, isFree);
    if (port->mEdge || !port->mTags.required()) continue;
    VEXA_LOG(kError, kTagFilterGraph, "%s has no edge of the right type for tag %d", node.name.c_str(),
             tags.empty() ? -1 : tags.front());
    return Status::kInvalid;
  }
  return Status::kOk;
}

IInputPort::IInputPort(Node* node, Tags tags, Sampling sampling) : IPort(tags), mSampling(sampling) {
  // Only the base part of the port exists yet, so declare() must not call accepts().
  node->declare(this);
}

void IInputPort::request(const Node& node) {
  const Range x = node.xRange();
  const Range y = node.yRange();
  mColumns = mRows = {};
  if (y.empty()) return;

  if (mSampling.isMapped) {
    mColumns = node.getInputPos(*this, x);
    for (int line = y.start; line < y.end; ++line) mRows = hull(mRows, node.getInputLine(*this, line));
  } else {
    mFilter = mSampling.withSupport ? node.filter : FilterDesc{};
    mStepY = mSampling.stepY > 0 ? mSampling.stepY : node.processInterval;
    // Lines up the tops of both tiles. With both at 4, a step of 1 and one row of support above,
    // the origin is -1, and output row 5 reads from row 4.
    mOrigin = mEdge->calc().top - (node.outDesc.calcRect().top >> mSampling.shiftY) * mStepY - mFilter.top;

    const auto column = [this](int at) { return (at >> mSampling.shiftX) * mSampling.stepX; };
    mColumns = {column(x.start) - mFilter.left,
                column(x.end - 1) + std::max(mFilter.right + 1, mSampling.stepX)};
    if (mSampling.wholePairs) mColumns = wholePairs(mColumns);
    mRows = hull(stencilRows(y.start), stencilRows(y.end - 1));

    if (mEdge->padsWithZeros() && mRows.start < 0) {
      for (int row = mRows.start; row < 0; ++row) std::printf("offset=%d\n", row);
      mEdge->requestZeroRowsAbove();
    }
  }
  mEdge->request(mColumns, mRows);
}

IOutputPort::IOutputPort(Node* node, Tags tags, Cadence cadence) : IPort(tags), mCadence(cadence) {
  node->declare(this);
}

Range IOutputPort::requestedColumns() const {
  const Range columns = mEdge->requestedColumns();
  return {columns.start << shiftX(), columns.end << shiftX()};
}

Range IOutputPort::requestedRows(int top) const {
  const Range rows = mEdge->requestedRows();
  const auto nodeRow = [&](int row) { return top + ((row - mEdge->calc().top) << shiftY()); };
  // Stops after the last row that writes. With both tops at 0, edge rows 1 and 2 at half height
  // need node rows 2 to 4, but not 5.
  return rows.empty() ? Range{} : Range{nodeRow(rows.start), nodeRow(rows.end - 1) + 1};
}

void IOutputPort::deliver(Range columns, Range rows, int top) {
  if (mCadence == Cadence::kResult) return;
  if (mCadence != Cadence::kEveryLine) columns = wholePairs(columns);
  // Rounds up, since at half height only every second row writes: rows 0 to 2 complete two edge
  // rows, and row 1 alone completes none.
  const auto nextEdgeRow = [&](int y) { return mEdge->calc().top + ((y - top + shiftY()) >> shiftY()); };
  mEdge->deliver({columns.start >> shiftX(), columns.end >> shiftX()},
                 {nextEdgeRow(rows.start), nextEdgeRow(rows.end)});
}

}  // namespace arx::FilterGraph
