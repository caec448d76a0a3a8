/*
 * Cuts an image into tiles and builds one task for each. For every tile, define() fills mTile
 * through addNode() and adopt(), reduce() works on the result, and addTask() moves it into a Task.
 * Tasks are armed only when all tiles of a call have succeeded; otherwise that call's tasks are
 * dropped and earlier ones stay. TaskHold objects count the tasks in use, and clear() and
 * resetTasks() wait for that count to reach zero before they touch the tasks.
 */
#include "filtergraph/graph.h"

#include <algorithm>

#include "platform/log.h"

namespace arx::FilterGraph {

Graph::Graph(const ImageDesc& in, const ImageDesc& out, std::string graphName)
    : inDesc(in), outDesc(out), name(std::move(graphName)) {}

void Graph::clear() {
  waitForScheduledTasks();
  tasks.clear();
  inputs.clear();
  outputs.clear();
  for (std::unique_ptr<ILink>& link : mLinks) {
    // A link that disown() answers with false must not be deleted here, so the pointer lets go of
    // it before the list is cleared.
    if (!link->disown()) static_cast<void>(link.release());
  }
  mLinks.clear();
  tasksCreated = keepTasks = false;
}

// A null node rejects the whole tile, and addTask() reports that once define() has returned. Nodes
// are held by pointer, so the returned address stays valid while the list grows.
Node* Graph::addNode(std::unique_ptr<Node> node) {
  if (node) return mTile.nodes.emplace_back(std::move(node)).get();
  rejectTile();
  return nullptr;
}

IEdge& Graph::adopt(std::unique_ptr<IEdge> edge, const Consumers& consumers) {
  for (const NodeRef& consumer : consumers.nodes) edge->addNode(resolve(consumer));
  return *mTile.edges.emplace_back(std::move(edge));
}

// A link in both maps would have the tasks wait for themselves.
bool Graph::hasUsableLinks() const {
  const auto lists = [](const LinkMap& map, const ILink* link) {
    return std::ranges::count(map, link, &LinkMap::value_type::second) > 0;
  };
  return !lists(inputs, nullptr) && !lists(outputs, nullptr) &&
         std::ranges::none_of(inputs, [&](const auto& input) { return lists(outputs, input.second); });
}

Status Graph::createTasks(int countX, int countY, int width, int height, int align) {
  if (!hasUsableLinks()) return Status::kInvalid;
  countX = std::max(countX, 1);
  countY = std::max(countY, 1);
  // Rounds down to a multiple of align, which must be a power of two. A width of 1000 in 3 columns
  // with an alignment of 16 gives 333, then 320; the last column takes the remaining 360.
  const int tileWidth = (width / countX) & -align;
  const int tileHeight = (height / countY) & -align;
  if (tileHeight == 0) {
    VEXA_LOG(kDebug, kTagFilterGraph, "height:%d is smaller than alignment:%d * y:%d", height, align, countY);
    countY = 1;
  }
  if (tileWidth == 0) {
    VEXA_LOG(kDebug, kTagFilterGraph, "width:%d is smaller than alignment:%d * x:%d", width, align, countX);
    // A single column takes the full width, because the last column is given whatever is left.
    countX = 1;
  }

  const size_t earlierTasks = tasks.size();
  for (int index = 0; index < countX * countY; ++index) {
    const int column = index % countX, row = index / countX;
    const int left = column * tileWidth, top = row * tileHeight;
    const Rect tile{left, top, column == countX - 1 ? width - left : tileWidth,
                    row == countY - 1 ? height - top : tileHeight};
    const Status status = withoutExceptions([&] { return addTask(tile); });
    // Emptied after a failure too, so that nothing of a rejected tile gets into the next one.
    mTile = {};
    if (!failed(status)) continue;
    dropTasks(earlierTasks);
    return status;
  }

  const Status armed = arm(earlierTasks);
  if (failed(armed)) {
    dropTasks(earlierTasks);
    return armed;
  }
  keepTasks = false;
  tasksCreated = true;
  return Status::kOk;
}

Status Graph::addTask(Rect tile) {
  mTileRejected = false;
  define(tile);
  if (!mTileRejected) reduce(tile);
  // Checked a second time because reduce() may reject the tile as well.
  if (mTileRejected) return Status::kInvalid;
  tasks.emplace_back(*this, tile, std::move(mTile));
  return Status::kOk;
}

// Arms the tasks from `firstTask` on that are not armed, or none of them.
Status Graph::arm(size_t firstTask) {
  std::vector<Task*> armed;
  // Room for every task before the first is armed, so that nothing can throw with its counts taken.
  RETURN_IF_FAILED(withoutExceptions([&] { armed.reserve(tasks.size() - firstTask); }));
  for (size_t index = firstTask; index < tasks.size(); ++index) {
    Task& task = tasks[index];
    // Tasks that were armed before are left out of the list, so a failure further on does not
    // withdraw them.
    if (task.armed()) continue;
    if (!failed(task.arm())) {
      armed.push_back(&task);
      continue;
    }
    std::ranges::for_each(armed, &Task::withdraw);
    VEXA_LOG(kError, kTagFilterGraph, "%s: a graph that reads a plane of this one is still queued",
             name.c_str());
    return Status::kInvalid;
  }
  return Status::kOk;
}

// Drops the tasks from `firstTask` on without deleting a link: one that only they listed is still in the
// maps, where a caller's retry finds it.
void Graph::dropTasks(size_t firstTask) {
  while (tasks.size() > firstTask) {
    // Each task gives back its counts before it is destroyed.
    tasks.back().uncount();
    tasks.pop_back();
  }
}

Status Graph::resetTasks() {
  waitForScheduledTasks();
  keepTasks = false;
  return arm(0);
}

// Deals out ids in turn: a count of 4 starting from 2 gives 2, 3, 0, 1. A task that already has an
// id keeps it but still uses up its turn. The count must not be zero.
void Graph::setThreadIds(int count, int first) {
  int next = first;
  for (Task& task : tasks) {
    if (task.threadId == Task::kUnassigned) task.threadId = next % count;
    ++next;
  }
}

// Must not be called by a thread that has a TaskHold on this graph, since the count could then
// never reach zero.
void Graph::waitForScheduledTasks() {
  const Mutex::Autolock lock(mHoldMutex);
  mHoldReleased.wait(mHoldMutex, [this] { return mHolds == 0; });
}

TaskHold::TaskHold(Task& task) : mTask(task) {
  const Mutex::Autolock lock(task.graph.mHoldMutex);
  ++task.graph.mHolds;
}

TaskHold::~TaskHold() {
  Graph& graph = mTask.graph;
  const Mutex::Autolock lock(graph.mHoldMutex);
  if (--graph.mHolds == 0) graph.mHoldReleased.broadcast();
}

}  // namespace arx::FilterGraph
