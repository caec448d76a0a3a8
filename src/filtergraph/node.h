// The base of every filter stage. A node states its ports and its support, and computes one line at a time.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "filtergraph/image_desc.h"
#include "filtergraph/line_memory.h"
#include "filtergraph/param_node.h"
#include "filtergraph/port.h"

namespace arx::FilterGraph {

class Node {
 public:
  Node(std::string name, const ImageDesc& in, FilterDesc support, const ImageDesc& out);
  Node(std::string name, const ImageDesc& desc, FilterDesc support = {});
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string name;
  const ImageDesc inDesc;
  const ImageDesc outDesc;  // its `calc` is the tile
  const FilterDesc filter;
  const int processInterval;  // input lines per output line

  // What the node computes in this run: its tile and what the nodes below read around it, as far as that lies
  // in columns 0 to outDesc.input.right() and rows 0 to outDesc.rows, each grown by outDesc.margin. Known
  // from initialize() on; it may begin at a negative column or row. A tile that starts at an even column gets
  // an even xRange().start, for an even margin.
  Range xRange() const { return mXRange; }
  Range yRange() const { return mYRange; }

  // For a port with Sampling::mapped(): the input rows that output row y reads, and the input columns that
  // the output columns x read on any row. Both may reach beyond the image, and neither may be empty.
  virtual Range getInputLine(const IInputPort& port, int y) const;
  virtual Range getInputPos(const IInputPort& port, Range x) const;

  // Wiring, by edges and parameter nodes.
  void registerOutput(IEdge* edge) { mOutputs.push_back(edge); }
  void unregisterOutput(IEdge* edge);
  void registerParam(IParamNode* param) { mParams.push_back(param); }
  const std::vector<IEdge*>& outputs() const { return mOutputs; }
  const std::vector<IParamNode*>& params() const { return mParams; }

  // A line has arrived on an input: computes every output line that has become possible.
  void enqueue() {
    while (mY < mYRange.end && isReady()) process();
  }

  // The lines of context between the tile's inputs and this node's output.
  int effectiveSize() const {
    return filter.top + filter.bottom + mAccumulatedFilterSize + processInterval - 1;
  }

  void printGraph(int edgeId, int indent, GraphDebugData& streams) const;
  friend std::ostream& operator<<(std::ostream& out, const Node& node);

 protected:
  // Called once in every run, before the first line and before getInputLine. The ports are connected, but
  // have no lines yet. This is the place for tables, scratch rows and the state of a run.
  virtual Status initialize() { return Status::kOk; }

  // Computes the columns x of the current line on every output that is due. Called once for each row of
  // yRange(), from the top, with x = xRange().
  virtual void operator()(Range x) = 0;

  // Called once in every run, after the last line.
  virtual void flush() {}

  // The image row of the current output line.
  int y() const { return mY; }
  int linesDone() const { return mY - mYRange.start; }

  // Line memory for this run, for initialize() to take: RETURN_IF_FAILED(allocate(mSums, xRange().end));
  template <typename T>
  Status allocate(T*& elements, int count) {
    elements = mAllocator->allocate<T>(std::max(count, 0));
    return elements ? Status::kOk : Status::kFailed;
  }

  // The parameter node that was attached `slot`-th; null when there is none of this type.
  template <typename T>
  ParamNode<T>* param(size_t slot = 0) const {
    return slot < mParams.size() ? dynamic_cast<ParamNode<T>*>(mParams[slot]) : nullptr;
  }

  // Holds back the first line until all the tile's input has arrived.
  void waitForWholeImage() { mWholeImage = true; }

 private:
  friend class IEdge;
  friend class IInputPort;
  friend class IOutputPort;
  friend class Tile;

  void declare(IInputPort* port) { mDeclaredInputs.push_back(port); }
  void declare(IOutputPort* port) { mDeclaredOutputs.push_back(port); }

  // The preparation of a run, in this order.
  Status connect(const std::vector<IEdge*>& inputs);
  Status plan(LineMemAllocator& memory);  // after the nodes below
  void planRanges();
  Status finalize();  // after the nodes above
  void reset(bool rehearsal);

  bool isReady() const {
    for (const IInputPort* port : mPorts) {
      if (port->edge()->head() < port->mNeeded) return false;
    }
    return true;
  }
  bool isComplete() const { return mY >= mYRange.end; }
  void process();
  void moveWindows();

  // For the debug output: the inputs by how much they lag, the last of them, and minus the lines of an edge
  // that the node skips.
  std::vector<IInputPort*> portsByScore() const;
  const IInputPort* driverPort() const;
  int startDelayOn(const IEdge& edge) const;
  void printReport(std::ostream& out) const;

  std::vector<IInputPort*> mDeclaredInputs;
  std::vector<IOutputPort*> mDeclaredOutputs;
  std::vector<IEdge*> mOutputs;
  std::vector<IParamNode*> mParams;
  bool mWholeImage = false;

  // The plan of one run.
  std::vector<IInputPort*> mPorts;    // those that are connected
  std::vector<IOutputPort*> mWrites;  // those that are connected and take lines
  std::vector<Node*> mSuccessors;
  LineMemAllocator* mAllocator = nullptr;
  Range mXRange, mYRange;
  Range mRequestedX, mRequestedY;  // the same before they are clamped to the image
  int mAccumulatedFilterSize = 0;

  int mTileTop = 0;
  int mY = 0;
  bool mRehearsal = false;
};

}  // namespace arx::FilterGraph
