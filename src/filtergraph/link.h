// A caller's plane as graphs see it. Graphs that share a link are ordered by it: readers wait for writers.
#pragma once

#include <atomic>
#include <map>

#include "filtergraph/image_desc.h"
#include "image/buffer.h"
#include "platform/status.h"
#include "runtime/mutex.h"

namespace arx::FilterGraph {

// Counts the tasks that have yet to write and to read a plane. It must outlive them.
class ILink {
 public:
  virtual ~ILink() = default;

  // Waits until no writer is pending. Fails when one of them did not write its part.
  Status waitForReady();

  void addWriter();
  void removeWriter(Status result);
  int pendingWriters() const;

  void addReader() { ++mReaders; }
  // Returns whether the link has now served its purpose and is the caller's to delete.
  [[nodiscard]] bool removeReader();
  int readers() const { return mReaders; }

  // When false, the link is on the heap and its last reader deletes it.
  bool persistent = true;

 private:
  mutable Mutex mMutex;  // guards the next three
  Condition mCondition;
  int mPendingWriters = 0;
  Status mResult = Status::kOk;

  std::atomic<int> mReaders = 0;
};

using LinkMap = std::map<int, ILink*>;  // by tag

template <typename T>
class ImageDescData : public ImageDesc, public ILink {
 public:
  ImageDescData() = default;
  explicit ImageDescData(const ImageDesc& desc, T* plane = nullptr) : ImageDesc(desc), data(plane) {}

  const ImageDesc& desc() const { return *this; }
  Plane<T> plane() const { return {data, input.right(), input.bottom(), stride}; }

  // Gives the link a buffer of its own.
  Status allocate(Fill fill = Fill::kNothing) {
    const Status status = mOwned.allocate(Size{stride, rows}.area(), fill);
    data = mOwned.data();
    return status;
  }
  bool ownsData() const { return data && data == mOwned.data(); }

  T* data = nullptr;  // read at the start of each run, so it may change between runs

 private:
  Buffer<T> mOwned;
};

// The link of every edge between two nodes.
template <typename T>
inline ImageDescData<T> gEmptyImageDescData;

}  // namespace arx::FilterGraph
