// Rows of per-pixel parameters that are computed when a node first asks for them, and shared by its readers.
#pragma once

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "filtergraph/image_desc.h"
#include "filtergraph/line_memory.h"

namespace arx::FilterGraph {

class Node;

class IParamNode {
 public:
  virtual ~IParamNode() = default;
  IParamNode(const IParamNode&) = delete;
  IParamNode& operator=(const IParamNode&) = delete;

  const std::string& getTag() const { return mName; }
  const std::vector<Node*>& getNodes() const { return mNodes; }

  // Attaches a reader, which finds this in its next parameter slot.
  virtual void addNode(Node* node);
  virtual void replace(Node* oldNode, Node* newNode);

  // Called once in every run, when the readers' ranges are known.
  virtual Status initialize(LineMemAllocator& memory) = 0;

  const ImageDesc desc;  // of the readers' image

 protected:
  IParamNode(std::string name, const ImageDesc& geometry, const std::vector<Node*>& nodes);

  // The columns that some reader computes.
  Range readColumns() const;
  // Enough rows for the reader that lags furthest behind the first.
  int ringLines() const;

 private:
  const std::string mName;
  std::vector<Node*> mNodes;
};

template <typename T>
class ParamNode : public IParamNode {
 public:
  // With several `channels`, each image row has that many rows of parameters, channelStride() apart.
  ParamNode(std::string name, const ImageDesc& geometry, const std::vector<Node*>& nodes = {},
            int channels = 1)
      : IParamNode(std::move(name), geometry, nodes), mChannels(channels) {}

  Status initialize(LineMemAllocator& memory) override {
    mColumns = readColumns();
    mRingLines = ringLines();
    mRing = memory.allocate<T>(static_cast<size_t>(mRingLines) * mChannels * channelStride());
    mRowInSlot = memory.allocate<int>(mRingLines);
    if (!mRing || !mRowInSlot) return Status::kFailed;
    std::fill_n(mRowInSlot, mRingLines, INT_MIN);
    return Status::kOk;
  }

  // The parameters of image row y, indexed by image column; valid until another row is asked for. Lines that
  // share their parameters ask for the same row, such as y & ~1. Rows and columns beyond the image are those
  // of the readers' margin.
  T* row(int y) {
    const int slot = (y % mRingLines + mRingLines) % mRingLines;
    T* values = mRing + slot * mChannels * channelStride() - firstColumn();
    if (mRowInSlot[slot] != y) {
      calculate(values, y, mColumns);
      mRowInSlot[slot] = y;
    }
    return values;
  }

  Range columns() const { return mColumns; }
  int channelStride() const { return std::max(mColumns.end - firstColumn(), 1); }

 protected:
  // Fills `columns` of every channel for image row y. It may be asked for a row again.
  virtual void calculate(T* /*row*/, int /*y*/, Range /*columns*/) {}

 private:
  // The column at the start of each row: 0, or the first of a margin left of the image.
  int firstColumn() const { return std::min(mColumns.start, 0); }

  const int mChannels;
  Range mColumns;
  int mRingLines = 1;
  T* mRing = nullptr;
  int* mRowInSlot = nullptr;
};

}  // namespace arx::FilterGraph
