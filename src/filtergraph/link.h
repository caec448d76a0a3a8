// A caller's plane as graphs see it. Graphs that share a link are ordered by it: readers wait for writers.
#pragma once

#include <map>

#include "filtergraph/image_desc.h"
#include "image/buffer.h"
#include "platform/status.h"
#include "runtime/mutex.h"

namespace arx::FilterGraph {

// Counts the tasks that have yet to write and to read a plane. It must outlive their runs, unless it is
// handed over to them with disown() or is not persistent: then the tasks that list it, kept between runs or
// not yet run, keep it alive, and the last of them deletes it.
//
// A task waits on its worker for the writers of its inputs, so a reader is queued only behind every writer
// that it would wait for: it is refused while one of them is not queued yet, and a new writer is refused
// while a queued reader has not finished. Then every wait ends.
class ILink {
 public:
  virtual ~ILink() = default;

  // Waits until no writer is pending. Fails when one of them did not write its part.
  Status waitForReady();

  // A writer that is not a task, such as another thread.
  void addWriter();
  void removeWriter(Status result);
  int pendingWriters() const;
  int readers() const;

  // Marks a link that a graph made for itself, and may hand over with disown().
  void ownByGraph();

  // A task that lists the link, from its construction to its destruction, when the link is one that tasks may
  // be left to delete: a graph's own or one that is not persistent. addTask returns whether it counted the
  // task, and removeTask whether the link has now served its purpose and is the caller's to delete.
  [[nodiscard]] bool addTask();
  [[nodiscard]] bool removeTask();

  // The counts of a task, from its arming to its release.
  [[nodiscard]] Status addTaskWriter();
  void queueWriter();
  void removeTaskWriter(Status result, bool queued);
  void addReader();
  [[nodiscard]] bool queueReader();
  void unqueueReader();
  void removeReader(bool queued);

  // Hands the link over to the tasks that still list it, the last of which deletes it. True when there are
  // none: then the caller deletes it.
  [[nodiscard]] bool disown();

  // When false, the link is on the heap and the last task that lists it deletes it. Set before tasks list it.
  bool persistent = true;

 private:
  void addWriterLocked();
  void removeWriterLocked(Status result);
  bool isUnused() const { return mTasks == 0 && mPendingWriters == 0; }

  mutable Mutex mMutex;  // guards the rest, and `persistent` once tasks list the link
  Condition mCondition;
  bool mOwnedByGraph = false;
  int mTasks = 0;  // counted only for links that tasks may be left to delete
  int mPendingWriters = 0;
  int mUnqueuedWriters = 0;  // writer tasks that no scheduler holds yet
  int mReaders = 0;
  int mQueuedReaders = 0;
  Status mResult = Status::kOk;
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
