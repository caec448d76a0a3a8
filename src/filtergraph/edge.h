// The line buffer between one producer and its consumers, within one tile.
//
// An edge has a table with one pointer per image row, and element x of every line is image column x. Rows
// beyond the image repeat the nearest row by pointer; columns beyond it are padded with the nearest pixel.
//  - An internal edge's lines are a ring in the worker's line memory.
//  - A root edge has no producer. Its lines are the rows of a bound plane.
//  - An output edge's lines are the rows of a bound plane too, so its producer can update them in place.
// A plane's rows have no padding, and a tile may write only its own part. Lines that need more than that go
// through a ring and are copied from or to the plane.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <typeinfo>
#include <vector>

#include "filtergraph/image_desc.h"
#include "filtergraph/line_memory.h"
#include "filtergraph/link.h"

namespace arx::FilterGraph {

class Node;
struct GraphDebugData;

struct EdgeGeometry {
  int height = 0;
  int width = 0;  // also the row pitch of a bound plane
  Rect calc;      // the tile's part
  int tag = -1;   // by which the producer's and the consumers' ports find the edge
  int stepX = 1;  // elements per pixel; padding repeats whole pixels

  static EdgeGeometry of(const ImageDesc& desc, int tag);
};

template <typename T>
struct EdgeParams : EdgeGeometry {
  ImageDescData<T>* link = &gEmptyImageDescData<T>;
};

// The parameters of an internal edge that carries the tile of `desc`.
template <typename T>
EdgeParams<T> edgeParams(const ImageDesc& desc, int tag) {
  return {EdgeGeometry::of(desc, tag)};
}

class IEdge {
 public:
  virtual ~IEdge() = default;
  IEdge(const IEdge&) = delete;
  IEdge& operator=(const IEdge&) = delete;

  int getId() const { return mId; }
  int getTag() const { return mGeometry.tag; }
  int getSize() const { return mGeometry.height; }
  const Rect& calc() const { return mGeometry.calc; }
  bool isRoot() const { return !mProducer; }
  virtual bool isBound() const = 0;

  // Wiring.
  Node* getProducer() const { return mProducer; }
  const std::vector<Node*>& getNodes() const { return mConsumers; }
  void addNode(Node* consumer);  // ignores null and repeats
  void removeNode(Node* consumer);
  void replaceProducer(Node* producer);

  // Has a root edge give zeros, not the nearest pixel, left and right of the plane.
  void padWithZeros() { mZeroPadding = true; }
  bool padsWithZeros() const { return mZeroPadding; }

  // The preparation of a run, in this order. The consumers say what they will read, and the producer then
  // says what it will deliver; a root delivers what its plane has.
  Status initialize(int id);
  void request(Range columns, Range rows);
  void requestZeroRowsAbove() { mZeroRowsAbove = true; }
  Range requestedColumns() const { return mRequestedColumns; }
  Range requestedRows() const { return mRequestedRows; }
  void deliver(Range columns, Range rows);
  void deliverFromPlane();
  Range deliveredRows() const { return mRows; }
  // While the run is rehearsed: a consumer is reading `row`, so the ring must still hold it.
  void keep(int row) { mNumLines = std::max(mNumLines, mHead - std::clamp(row, mRows.start, mRows.end - 1)); }
  int numLines() const { return mNumLines; }
  Status finalize(LineMemAllocator& memory);

  // Running.
  void reset() { mHead = mRows.start; }
  int head() const { return mHead; }  // the next row to arrive
  void* const* lineTable() const { return mLineTable; }
  int firstTableRow() const { return mFirstTableRow; }
  void* currentLine() const { return mLineTable[mHead - mFirstTableRow]; }

  void writeBegin() {
    if (mStaged) loadLine();
  }
  void writeEnd() {
    if (mStaged || mPadded) finishLine();
    ++mHead;
  }

  // Pushes a root's next line to its consumers. Returns false once none is left.
  bool processCurrent();

  // The line pump: pushes all lines of the roots, which are sorted by size, at matching rates.
  static void process(const std::vector<IEdge*>& roots);
  static bool sortBySize(const IEdge* a, const IEdge* b) { return a->getSize() < b->getSize(); }

  // How many lines lie between the tile's inputs and this edge, or a consumer's first line on it.
  int getScore(const Node* consumer = nullptr) const;
  void printGraph(int indent, GraphDebugData& streams) const;
  void dump(std::ostream& out) const;

 protected:
  struct BoundPlane {
    void* data = nullptr;
    Size size;
    int pitch = 0;  // in elements
  };

  IEdge(const EdgeGeometry& geometry, size_t elementSize, Node* producer);

  virtual BoundPlane boundPlane() const = 0;
  // Fills the columns of `span` that lie outside `valid` with the nearest pixel of `step` elements.
  virtual void replicate(void* line, Range valid, Range span, int step) const = 0;
  virtual const std::type_info& elementType() const = 0;

  int pitch() const { return mGeometry.width; }

 private:
  uint8_t* planeRow(int row) const;
  void copyColumns(const void* from, void* to) const;
  void prefetchPlaneRow(int row) const;
  void loadLine();
  void finishLine();

  const EdgeGeometry mGeometry;
  const int mElementSize;
  Node* mProducer = nullptr;
  std::vector<Node*> mConsumers;
  bool mZeroPadding = false;

  // The plan of one run.
  int mId = -1;
  BoundPlane mPlane;
  Range mRequestedColumns, mRequestedRows;  // may reach beyond the image
  Range mColumns, mRows;                    // what is really computed or read
  Range mCopiedColumns, mCopiedRows;        // what moves between the ring and the plane
  bool mZeroRowsAbove = false;
  int mNumLines = 1;  // of the ring

  void** mLineTable = nullptr;
  int mFirstTableRow = 0;
  int mHead = 0;
  bool mStaged = false;
  bool mPadded = false;
};

template <typename T>
class Edge final : public IEdge {
 public:
  Edge(const EdgeParams<T>& params, Node* producer)
      : IEdge(params, sizeof(T), producer), mLink(params.link) {}

  bool isBound() const override { return mLink != &gEmptyImageDescData<T>; }
  T* outputLine() const { return static_cast<T*>(currentLine()); }

  // All of the bound plane; empty for an internal edge.
  Plane<T> plane() const {
    if (!mLink || !mLink->data) return {};
    if (mLink->input == kWholeImage) return {mLink->data, pitch(), getSize(), pitch()};
    // The plane's own pitch: a tile whose area reaches past the plane sees more columns than it holds.
    const int stride = mLink->stride > 0 ? mLink->stride : pitch();
    return {mLink->data, std::min(mLink->input.right(), stride), mLink->input.bottom(), stride};
  }

 private:
  BoundPlane boundPlane() const override {
    const Plane<T> bound = plane();
    return {bound.data, bound.size(), bound.stride};
  }
  const std::type_info& elementType() const override { return typeid(T); }

  void replicate(void* elements, Range valid, Range span, int step) const override {
    T* line = static_cast<T*>(elements);
    for (int channel = 0; channel < step; ++channel) {
      const T first = line[valid.start + channel];
      const T last = line[valid.end - 1 - channel];
      for (int x = valid.start + channel - step; x >= span.start; x -= step) line[x] = first;
      for (int x = valid.end - 1 - channel + step; x < span.end; x += step) line[x] = last;
    }
  }

  ImageDescData<T>* const mLink;  // null when the tag has no plane of this type
};

}  // namespace arx::FilterGraph
