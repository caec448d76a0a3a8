// The base of every filter graph: a recipe that builds the nodes and edges of one tile at a time.
//
// A caller binds its planes to tags, cuts the output into tasks, hands them to the scheduler and waits:
//   graph.set(kSource, desc, source, graph.inputs);
//   graph.set(kResult, desc, result, graph.outputs);
//   RETURN_IF_FAILED(graph.createTasks(1, 4, desc, 2));
//   RETURN_IF_FAILED(scheduler.scheduleTask(graph));
//   return scheduler.waitForAllTasks();
#pragma once

#include <concepts>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "filtergraph/task.h"
#include "runtime/mutex.h"

namespace arx::FilterGraph {

// A node of the tile, by address or by name. Null, or a name that no node bears ("NULL"), is none.
struct NodeRef {
  NodeRef(Node* address) : node(address) {}         // NOLINT(google-explicit-constructor)
  NodeRef(std::nullptr_t) {}                        // NOLINT(google-explicit-constructor)
  NodeRef(const char* text) : name(text) {}         // NOLINT(google-explicit-constructor)
  NodeRef(const std::string& text) : name(text) {}  // NOLINT(google-explicit-constructor)

  Node* node = nullptr;
  std::string name;
};

// The readers of an edge: none, one, or a braced list.
struct Consumers {
  Consumers() = default;
  Consumers(std::initializer_list<NodeRef> list) : nodes(list) {}
  template <std::convertible_to<NodeRef> One>
  Consumers(const One& one) : nodes{NodeRef(one)} {}  // NOLINT(google-explicit-constructor)

  std::vector<NodeRef> nodes;
};

class Graph {
 public:
  Graph(const ImageDesc& in, const ImageDesc& out, std::string graphName);
  virtual ~Graph() { clear(); }
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  const ImageDesc inDesc;
  const ImageDesc outDesc;
  const std::string name;

  // The planes by tag. Entering another graph's output link as an input makes this graph wait for that one.
  LinkMap inputs;
  LinkMap outputs;

  std::deque<Task> tasks;
  bool tasksCreated = false;

  // Set it before scheduling tasks that are to run again. createTasks and resetTasks clear it.
  bool keepTasks = false;

  // Binds a plane to a tag of `map`, which is `inputs` or `outputs`, through a new link that the graph owns.
  // Only an input may be const.
  template <typename T>
  void set(int tag, const ImageDesc& desc, T* data, LinkMap& map) {
    using Element = std::remove_const_t<T>;
    mLinks.push_back(std::make_unique<ImageDescData<Element>>(desc, const_cast<Element*>(data)));
    mLinks.back()->ownByGraph();
    map[tag] = mLinks.back().get();
  }

  // Cuts the output into countX by countY tiles, whose sizes are multiples of `align` (a power of two) but
  // for the last of each row and column, and makes a task of each. After a failure there are no new tasks,
  // and the links count the tasks that they counted before, so that a later call may use them again.
  // Refused while a queued task of another graph still reads a plane that this one writes.
  Status createTasks(int countX, int countY, int width, int height, int align);
  Status createTasks(int countX, int countY, const ImageDesc& desc, int align) {
    return createTasks(countX, countY, desc.input.right(), desc.input.bottom(), align);
  }

  // Makes kept tasks ready for another run. Refused as createTasks is, and then none is ready.
  [[nodiscard]] Status resetTasks();

  // Spreads the tasks that have no worker yet over `count` workers, from worker `first` on.
  void setThreadIds(int count, int first);

  // Waits for the tasks that a scheduler still holds, then drops all tasks and bindings. A link of the graph
  // in which tasks of other graphs still count is left to them.
  void clear();

  // Calls `visit` for each node of class N in the tasks, to change a parameter between runs.
  template <typename N, typename Visit>
  void forEachNode(Visit visit) {
    for (Task& task : tasks) {
      for (const auto& node : task.parts.nodes) {
        if (N* match = dynamic_cast<N*>(node.get())) visit(*match);
      }
    }
  }

  // The rest is for define() and reduce(). What they add belongs to the tile's task.

  // A null node, which is how a factory refuses, fails createTasks.
  Node* addNode(std::unique_ptr<Node> node);

  template <std::derived_from<Node> N, typename... Args>
  N* addNode(Args&&... args) {
    return static_cast<N*>(addNode(std::unique_ptr<Node>(std::make_unique<N>(std::forward<Args>(args)...))));
  }

  template <std::derived_from<IParamNode> P, typename... Args>
  P* addParamNode(Args&&... args) {
    return static_cast<P*>(mTile.params.emplace_back(std::make_unique<P>(std::forward<Args>(args)...)).get());
  }

  // The latest node of this name in the tile, or null.
  Node* nodeByName(std::string_view nodeName) const { return mTile.findNode(nodeName); }

  // With `zeroRow`, the columns beside the plane read 0, and so do the rows above it in a filter's support.
  template <typename T>
  Edge<T>& addInputEdge(const ImageDesc& desc, int tag, const Consumers& consumers, bool zeroRow = false) {
    Edge<T>& edge = addEdge<T>(boundParams<T>(desc, tag, inputs), nullptr, consumers);
    if (zeroRow) edge.padWithZeros();
    return edge;
  }

  template <typename T>
  Edge<T>& addOutputEdge(const ImageDesc& desc, int tag, const NodeRef& producer,
                         const Consumers& consumers = {}) {
    return addEdge<T>(boundParams<T>(desc, tag, outputs), producer, consumers);
  }

  // An edge between nodes. One without consumers is written and not read.
  template <typename T>
  Edge<T>& addEdge(const ImageDesc& desc, int tag, const NodeRef& producer, const Consumers& consumers = {}) {
    return addEdge<T>(edgeParams<T>(desc, tag), producer, consumers);
  }

  template <typename T>
  Edge<T>& addEdge(const EdgeParams<T>& params, const NodeRef& producer, const Consumers& consumers = {}) {
    return static_cast<Edge<T>&>(adopt(std::make_unique<Edge<T>>(params, resolve(producer)), consumers));
  }

  // Puts `fused` in the place of the named nodes: "A->B->C", or chains with a common end ("A->C;B->C") or a
  // common start ("S->X;S->Y"). It gets the edges that enter and leave them, and their parameter nodes.
  // An invalid `pattern` is reported on standard output and changes nothing.
  bool addReduction(std::string_view pattern, std::unique_ptr<Node> fused) {
    return mTile.addReduction(pattern, std::move(fused));
  }

 protected:
  // Adds the nodes and edges of one tile.
  virtual void define(Rect tile) = 0;

  // Follows define() for the same tile, to fuse nodes with addReduction.
  virtual void reduce(Rect /*tile*/) {}

  // Has createTasks fail, for a define() that cannot build its tile.
  void rejectTile() { mTileRejected = true; }

 private:
  friend class TaskHold;

  template <typename T>
  static EdgeParams<T> boundParams(const ImageDesc& desc, int tag, const LinkMap& map) {
    const auto found = map.find(tag);
    return {EdgeGeometry::of(desc, tag),
            found == map.end() ? nullptr : dynamic_cast<ImageDescData<T>*>(found->second)};
  }

  Node* resolve(const NodeRef& ref) const { return ref.name.empty() ? ref.node : nodeByName(ref.name); }
  IEdge& adopt(std::unique_ptr<IEdge> edge, const Consumers& consumers);
  bool hasUsableLinks() const;
  Status addTask(Rect tile);
  Status arm(size_t firstTask);
  void dropTasks(size_t firstTask);
  void waitForScheduledTasks();

  std::vector<std::unique_ptr<ILink>> mLinks;
  Tile mTile;  // the one being defined
  bool mTileRejected = false;

  Mutex mHoldMutex;  // guards mHolds
  Condition mHoldReleased;
  int mHolds = 0;
};

// A scheduler's claim on a task. The task's graph is not cleared while one exists.
class TaskHold {
 public:
  explicit TaskHold(Task& task);
  TaskHold(const TaskHold& other) : TaskHold(other.mTask) {}
  TaskHold& operator=(const TaskHold&) = delete;
  ~TaskHold();

  Task& task() const { return mTask; }

 private:
  Task& mTask;
};

}  // namespace arx::FilterGraph
