// A node's typed connections. A node declares them as members, and the framework joins them to the edges:
//   InputPort<uint8_t> mLuma{this, kLuma};
//   InputPort<uint8_t> mChroma{this, kChroma, Sampling::halfHeight()};
//   OutputPort<int16_t> mOut{this};
#pragma once

#include <array>
#include <concepts>
#include <span>
#include <vector>

#include "filtergraph/edge.h"

namespace arx::FilterGraph {

// Which edge a port takes: the one with the first of these tags that is present. A port without tags takes
// the first edge of its element type that no other port has.
class Tags {
 public:
  constexpr Tags() = default;
  template <std::convertible_to<int>... Tag>
  constexpr Tags(int first, Tag... others)  // NOLINT(google-explicit-constructor)
      : mChoices{first, static_cast<int>(others)...}, mCount(1 + sizeof...(others)) {}

  // For a port that may stay unconnected. Any other fails the run then.
  friend constexpr Tags ifPresent(Tags tags);

  constexpr std::span<const int> choices() const { return {mChoices.data(), mCount}; }
  constexpr bool required() const { return mRequired; }

 private:
  std::array<int, 6> mChoices{};
  size_t mCount = 0;
  bool mRequired = true;
};

inline constexpr Tags kAnyTag;

constexpr Tags ifPresent(Tags tags) {
  tags.mRequired = false;
  return tags;
}

// Which input elements an output element (x, y) reads. Columns are the image's; rows are counted from the top
// of the tile, on both sides.
struct Sampling {
  int stepX = 1;
  int stepY = 0;  // 0 for the node's process interval, which is 1 between equal geometries
  int shiftX = 0;
  int shiftY = 0;
  bool withSupport = true;
  bool wholePairs = false;
  bool isMapped = false;

  // The node's filter support around (x, y).
  static constexpr Sampling stencil() { return {}; }
  // Only (x, y), whatever the node's support.
  static constexpr Sampling centre() { return {.withSupport = false}; }
  // The node's support around (stepX * x, stepY * y), and at least stepX columns from there.
  static constexpr Sampling decimated(int stepX, int stepY) { return {.stepX = stepX, .stepY = stepY}; }
  // Interleaved chroma beside luma: the pair at x & ~1 of row y / 2.
  static constexpr Sampling halfHeight() {
    return {.stepY = 1, .shiftY = 1, .withSupport = false, .wholePairs = true};
  }
  // Only (x / 2, y / 2).
  static constexpr Sampling halfSize() {
    return {.stepY = 1, .shiftX = 1, .shiftY = 1, .withSupport = false};
  }
  // What the node's getInputLine and getInputPos say: for resizing and warping.
  static constexpr Sampling mapped() { return {.isMapped = true}; }
};

// Which lines a node writes to an output.
enum class Cadence {
  kEveryLine,
  kHalfHeight,  // interleaved chroma: whole pairs, on every second line from the tile's first
  kHalfSize,    // column x / 2, on every second line from the tile's first
  kResult,      // none: the bound plane is shared by all tiles and takes a SyncNode's result
};

class IPort {
 public:
  IPort(const IPort&) = delete;
  IPort& operator=(const IPort&) = delete;

  bool connected() const { return mEdge != nullptr; }
  int getTag() const { return mEdge->getTag(); }
  IEdge* edge() const { return mEdge; }

  // Gives each port its edge. Fails when a required one finds none.
  static Status connect(const std::vector<IPort*>& ports, const std::vector<IEdge*>& edges, const Node& node);

 protected:
  explicit IPort(Tags tags) : mTags(tags) {}
  ~IPort() = default;
  virtual bool accepts(const IEdge& edge) const = 0;

  IEdge* mEdge = nullptr;

 private:
  const Tags mTags;
};

// The lines of an input by image row. Copy it into a local for a loop that picks a row per pixel.
template <typename T>
struct LineView {
  void* const* table;
  int firstRow;

  const T* operator[](int row) const { return static_cast<const T*>(table[row - firstRow]); }
};

class IInputPort : public IPort {
 public:
  // The input rows that the current output line reads.
  Range window() const { return mWindow; }

 protected:
  IInputPort(Node* node, Tags tags, Sampling sampling);
  ~IInputPort() = default;

  int supportAbove() const { return mFilter.top; }

 private:
  friend class Node;

  // Tells the edge what the node will read for its range.
  void request(const Node& node);

  Range stencilRows(int y) const {
    const int first = mOrigin + (y >> mSampling.shiftY) * mStepY;
    return {first, first + mFilter.top + mFilter.bottom + 1};
  }

  const Sampling mSampling;
  FilterDesc mFilter;
  int mStepY = 1;
  int mOrigin = 0;
  Range mColumns, mRows;  // read in the whole run
  Range mWindow;
  int mNeeded = 0;  // the edge's head at which the window is complete
};

// Element x of every line is image column x. All that the port's sampling reads is there; beyond the image it
// repeats the nearest pixel. Nothing more may be read: a line can be a row of the caller's plane.
template <typename T>
class InputPort final : public IInputPort {
 public:
  explicit InputPort(Node* node, Tags tags = kAnyTag, Sampling sampling = Sampling::stencil())
      : IInputPort(node, tags, sampling) {}

  // Line k of the window, from its top.
  const T* line(int k = 0) const { return row(window().start + k); }
  // The line at the output's own row.
  const T* centre() const { return line(supportAbove()); }

  // By image row, which must lie in the window.
  const T* row(int y) const { return lines()[y]; }
  LineView<T> lines() const { return {mEdge->lineTable(), mEdge->firstTableRow()}; }

  // All of the plane behind a root edge, unpadded; empty for an internal edge.
  ConstPlane<T> plane() const { return static_cast<const Edge<T>*>(mEdge)->plane(); }

 private:
  bool accepts(const IEdge& edge) const override { return dynamic_cast<const Edge<T>*>(&edge); }
};

class IOutputPort : public IPort {
 public:
  // Whether the current output line has a line on this port.
  bool due() const { return mDue; }

 protected:
  IOutputPort(Node* node, Tags tags, Cadence cadence);
  ~IOutputPort() = default;

 private:
  friend class Node;

  int shiftX() const { return mCadence == Cadence::kHalfSize; }
  int shiftY() const { return mCadence != Cadence::kEveryLine; }

  // What the edge's consumers read, in the node's columns and rows. `top` is the first row of its tile.
  Range requestedColumns() const;
  Range requestedRows(int top) const;
  void deliver(Range columns, Range rows, int top);

  const Cadence mCadence;
  bool mDue = false;
};

template <typename T>
class OutputPort final : public IOutputPort {
 public:
  explicit OutputPort(Node* node, Tags tags = kAnyTag, Cadence cadence = Cadence::kEveryLine)
      : IOutputPort(node, tags, cadence) {}

  // The line to write, indexed by image column. That of a bound plane holds the plane's present values.
  T* line() const { return typedEdge().outputLine(); }

  // The plane behind a port of Cadence::kResult.
  Plane<T> result() const { return typedEdge().plane(); }

 private:
  const Edge<T>& typedEdge() const { return *static_cast<const Edge<T>*>(mEdge); }
  bool accepts(const IEdge& edge) const override { return dynamic_cast<const Edge<T>*>(&edge); }
};

}  // namespace arx::FilterGraph
