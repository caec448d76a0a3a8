// Runs a filter graph, or a single node, over whole planes. Link tarnik_filtergraph to use it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "filtergraph/graph.h"
#include "filtergraph/task_scheduler.h"
#include "image/plane.h"

namespace arx::test {

struct Tiling {
  int countX = 1;
  int countY = 1;
  int workers = 0;  // 0 runs the tiles one after another on the calling thread, which is quickest
  std::optional<uint8_t> poison = std::nullopt;  // what the line memory holds before it is written
  int align = 2;
};

inline std::ostream& operator<<(std::ostream& out, const Tiling& tiling) {
  return out << tiling.countX << "x" << tiling.countY << " tiles on " << tiling.workers << " workers"
             << (tiling.poison ? ", poisoned" : "");
}

// A result must not depend on any of these.
inline constexpr Tiling kBandTilings[] = {{1, 1}, {1, 4, 0, 0xA5}, {1, 7, 4, 0x7F}};
inline constexpr Tiling kTilings[] = {{1, 1}, {1, 4, 0, 0xA5}, {4, 1, 0, 0xFF}, {3, 3, 4, 0x7F}};

// Runs tasks that exist already; for a kept graph, after resetTasks.
inline Status runTasks(FilterGraph::Graph& graph, const Tiling& tiling = {}) {
  FilterGraph::LineMemAllocator::poisonRequests(tiling.poison);
  Status status = Status::kOk;
  if (tiling.workers == 0) {
    FilterGraph::LineMemAllocator memory;
    for (FilterGraph::Task& task : graph.tasks) status = firstFailure(status, task(memory));
  } else {
    FilterGraph::TaskScheduler scheduler(tiling.workers, 1 << 15, true);
    status = scheduler.scheduleTask(graph);
    status = firstFailure(status, scheduler.waitForAllTasks());
  }
  FilterGraph::LineMemAllocator::poisonRequests(std::nullopt);
  return status;
}

// Cuts an output of `size` into tiles and runs them.
inline Status runGraph(FilterGraph::Graph& graph, Size size, const Tiling& tiling = {}) {
  RETURN_IF_FAILED(graph.createTasks(tiling.countX, tiling.countY, size.width, size.height, tiling.align));
  return runTasks(graph, tiling);
}

// `stepX` is 2 for interleaved chroma.
template <typename T>
FilterGraph::ImageDesc descOf(Plane<T> plane, int stepX = 1) {
  FilterGraph::ImageDesc desc = FilterGraph::ImageDesc::of(plane.size());
  desc.stride = plane.stride;
  desc.stepX = stepX;
  desc.scale = static_cast<float>(stepX);
  return desc;
}

template <typename T>
void bindInput(FilterGraph::Graph& graph, int tag, Plane<T> plane) {
  graph.set(tag, descOf(plane), plane.data, graph.inputs);
}

template <typename T>
void bindOutput(FilterGraph::Graph& graph, int tag, Plane<T> plane) {
  graph.set(tag, descOf(plane), plane.data, graph.outputs);
}

// A graph whose tiles a function defines. It is given `desc` with the tile as its `calc`.
class AdHocGraph : public FilterGraph::Graph {
 public:
  using Definition = std::function<void(FilterGraph::Graph& graph, const FilterGraph::ImageDesc& tile)>;

  AdHocGraph(const FilterGraph::ImageDesc& desc, Definition definition)
      : Graph(desc, desc, "AdHoc"), mDefinition(std::move(definition)) {}

 private:
  void define(Rect tile) override { mDefinition(*this, outDesc.withCalc(tile)); }

  Definition mDefinition;
};

// One node between planes. Each edge carries the tile's part of its plane, so the planes may differ in size:
//   NodeRig rig(out.size());
//   rig.input(kLuma, in).output(kResult, out);
//   const auto addBlur = [](Graph& graph, const ImageDesc& tile) { return graph.addNode<Blur>("B", tile); };
//   ASSERT_OK(rig.run(addBlur));
class NodeRig {
 public:
  using AddNode = std::function<FilterGraph::Node*(FilterGraph::Graph&, const FilterGraph::ImageDesc& tile)>;

  // `size` is that of the node's output.
  explicit NodeRig(Size size) : mSize(size) {}

  // Give `desc` for chroma or a crop.
  template <typename T>
  NodeRig& input(int tag, Plane<T> plane, std::optional<FilterGraph::ImageDesc> desc = {}) {
    return attach(tag, plane, desc.value_or(descOf(plane)), true);
  }

  template <typename T>
  NodeRig& output(int tag, Plane<T> plane, std::optional<FilterGraph::ImageDesc> desc = {}) {
    return attach(tag, plane, desc.value_or(descOf(plane)), false);
  }

  Status run(const AddNode& addNode, const Tiling& tiling = {}) const {
    AdHocGraph graph(FilterGraph::ImageDesc::of(mSize), [&](auto& self, const auto& tile) {
      FilterGraph::Node* node = addNode(self, tile);
      for (const Attachment& plane : mPlanes) plane.addEdge(self, tile, node);
    });
    for (const Attachment& plane : mPlanes) plane.bind(graph);
    return runGraph(graph, mSize, tiling);
  }

 private:
  struct Attachment {
    std::function<void(FilterGraph::Graph&)> bind;
    std::function<void(FilterGraph::Graph&, const FilterGraph::ImageDesc&, FilterGraph::Node*)> addEdge;
  };

  template <typename T>
  NodeRig& attach(int tag, Plane<T> plane, FilterGraph::ImageDesc desc, bool isInput) {
    using Element = std::remove_const_t<T>;
    mPlanes.push_back(
        {[=](FilterGraph::Graph& graph) {
           graph.set(tag, desc, plane.data, isInput ? graph.inputs : graph.outputs);
         },
         [=](FilterGraph::Graph& graph, const FilterGraph::ImageDesc& tile, FilterGraph::Node* node) {
           if (isInput) {
             graph.addInputEdge<Element>(tilePart(desc, tile), tag, node);
           } else {
             graph.addOutputEdge<Element>(tilePart(desc, tile), tag, node);
           }
         }});
    return *this;
  }

  Size mSize;
  std::vector<Attachment> mPlanes;
};

}  // namespace arx::test
