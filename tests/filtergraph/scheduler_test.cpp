// The scheduler: order between graphs, the choice of workers, and every way for a task not to run.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "filtergraph/failing_allocation.h"
#include "filtergraph/test_nodes.h"
#include "support/environment.h"

namespace arx::test {
namespace {

using namespace std::chrono_literals;
using FilterGraph::ImageDescData;
using FilterGraph::Task;
using FilterGraph::TaskScheduler;

constexpr Size kSize{18, 32};
constexpr size_t kLineMemory = 1 << 12;

// Two diamonds in a row, joined by a link.
struct Pipeline {
  Pipeline() { second.graph.inputs[kSource] = first.graph.outputs[kResult]; }

  Status createTasks(int count) {
    RETURN_IF_FAILED(first.graph.createTasks(1, count, first.graph.outDesc, 2));
    return second.graph.createTasks(count, 1, second.graph.outDesc, 2);
  }
  Status schedule(TaskScheduler& scheduler) {
    const Status status = scheduler.scheduleTask(first.graph);
    return firstFailure(status, scheduler.scheduleTask(second.graph));
  }
  testing::AssertionResult isRight() const {
    return samePlane(second.out, diamondModel(diamondModel(first.in)));
  }

  BoundGraph first{kSize}, second{kSize};
};

// An input that holds up a graph's tasks until it is opened.
struct Gate : ImageDescData<uint8_t> {
  explicit Gate(Graph& graph) {
    addWriter();
    graph.inputs[kExtra] = this;
  }
  void open() { removeWriter(Status::kOk); }
};

// A caller's link that is not persistent, so that the last task that lists it deletes it.
struct Watched : ImageDescData<uint8_t> {
  explicit Watched(int& count) : deletions(count) { persistent = false; }
  ~Watched() override { ++deletions; }
  int& deletions;
};

std::vector<int> workersOf(const Graph& graph) {
  std::vector<int> workers;
  for (const Task& task : graph.tasks) workers.push_back(task.threadId);
  return workers;
}

TEST(Scheduler, ReadersWaitForWritersRunAfterRun) {
  for (const bool sleep : {true, false}) {
    TaskScheduler scheduler(4, kLineMemory, sleep);
    ASSERT_OK(scheduler.run(false));
    Pipeline pipeline;
    ASSERT_OK(pipeline.createTasks(3));
    for (uint32_t run = 0; run < 4; ++run) {
      copyPlane<uint16_t>(randomPlane<uint16_t>(kSize, run), pipeline.first.in);
      pipeline.first.graph.keepTasks = pipeline.second.graph.keepTasks = true;
      ASSERT_OK(pipeline.schedule(scheduler));
      scheduler.elevate(-10);
      scheduler.setSleepMode(run % 2 == 0);
      ASSERT_OK(scheduler.waitForAllTasks());
      EXPECT_TRUE(pipeline.isRight());
      if (run == 1) scheduler.stop();
      ASSERT_OK(pipeline.first.graph.resetTasks());
      ASSERT_OK(pipeline.second.graph.resetTasks());
    }
  }
}

TEST(Scheduler, TilesSpreadOutAndAReaderFollowsItsWriter) {
  TaskScheduler scheduler(3, kLineMemory, true);
  BoundGraph busy(kSize);
  Pipeline pipeline;
  Gate gate(busy.graph);
  pipeline.first.graph.inputs[kExtra] = &gate;
  ASSERT_OK(busy.graph.createTasks(1, 4, busy.graph.outDesc, 2));
  ASSERT_OK(pipeline.createTasks(1));
  pipeline.first.graph.setThreadIds(3, 5);

  // A task for a worker that does not exist is refused, which shows that those before it have been placed.
  BoundGraph marker(kSize);
  ASSERT_OK(marker.graph.createTasks(1, 1, marker.graph.outDesc, 2));
  marker.graph.tasks.front().threadId = 99;
  ASSERT_OK(scheduler.scheduleTask(busy.graph));
  ASSERT_OK(pipeline.schedule(scheduler));
  ASSERT_OK(scheduler.scheduleTask(marker.graph));
  EXPECT_EQ(marker.graph.outputs[kResult]->waitForReady(), Status::kFailed);

  gate.open();
  EXPECT_EQ(scheduler.waitForAllTasks(), Status::kInvalid);
  EXPECT_EQ(workersOf(busy.graph), (std::vector{0, 1, 2, 0}));
  EXPECT_EQ(workersOf(pipeline.second.graph), std::vector{2});
  EXPECT_TRUE(pipeline.isRight());
}

TEST(Scheduler, HoldsAnyNumberOfTasksAndAGraphWaitsForItsOwn) {
  TaskScheduler scheduler(1, kLineMemory, true);
  BoundGraph copy({20, 15}, [](Graph& graph, const ImageDesc& tile) {
    graph.addInputEdge<uint16_t>(tile, kSource, graph.addNode<Stencil>("Copy", tile, FilterDesc{}));
    graph.addOutputEdge<uint16_t>(tile, kResult, "Copy");
  });
  Gate gate(copy.graph);
  ASSERT_OK(copy.graph.createTasks(20, 15, copy.graph.outDesc, 1));
  ASSERT_OK(scheduler.scheduleTask(copy.graph));
  gate.open();
  copy.graph.clear();
  EXPECT_TRUE(samePlane(copy.out, copy.in));
  EXPECT_EQ(gate.readers(), 0);
}

TEST(Scheduler, ResetReleasesTheLinksOfDroppedTasks) {
  TaskScheduler scheduler(1, kLineMemory, true);
  Pipeline pipeline;
  Gate gate(pipeline.first.graph);
  ASSERT_OK(pipeline.createTasks(4));
  ASSERT_OK(pipeline.schedule(scheduler));
  scheduler.reset();
  gate.open();
  EXPECT_EQ(scheduler.waitForAllTasks(), Status::kFailed);
  EXPECT_EQ(pipeline.second.graph.outputs[kResult]->waitForReady(), Status::kFailed);
  EXPECT_OK(scheduler.waitForAllTasks());
}

// Every worker is held by a tile of a gated graph; behind each, a tile of a reader and then one of its
// writer. Were the reader let in, it would wait for the writer queued behind it, for good.
TEST(Scheduler, AReaderIsNotQueuedAheadOfAWriterItWouldWaitFor) {
  for (const int workers : {1, 4}) {
    for (const bool writerArmedFirst : {false, true}) {
      SCOPED_TRACE(testing::Message() << workers << " workers, writer armed first: " << writerArmedFirst);
      TaskScheduler scheduler(workers, kLineMemory, true);
      BoundGraph busy(kSize);
      Gate gate(busy.graph);
      ASSERT_OK(busy.graph.createTasks(1, workers, busy.graph.outDesc, 2));
      busy.graph.setThreadIds(workers, 0);
      ASSERT_OK(scheduler.scheduleTask(busy.graph));

      Pipeline pipeline;
      Graph& writer = pipeline.first.graph;
      Graph& reader = pipeline.second.graph;
      const auto armWriter = [&] {
        const Status status = writer.createTasks(1, workers, writer.outDesc, 2);
        writer.setThreadIds(workers, 0);
        writer.keepTasks = true;
        return status;
      };
      if (writerArmedFirst) {
        ASSERT_OK(armWriter());
      }
      ASSERT_OK(reader.createTasks(workers, 1, reader.outDesc, 2));
      reader.setThreadIds(workers, 0);
      reader.keepTasks = true;
      EXPECT_EQ(scheduler.scheduleTask(reader), writerArmedFirst ? Status::kInvalid : Status::kOk);
      if (!writerArmedFirst) {
        EXPECT_EQ(armWriter(), Status::kInvalid);
      }
      EXPECT_OK(scheduler.scheduleTask(writer));
      gate.open();

      auto waited = std::async(std::launch::async, [&] { return scheduler.waitForAllTasks(); });
      if (waited.wait_for(10s) == std::future_status::timeout) {
        ADD_FAILURE() << "the tasks wait for one another";
        scheduler.reset();
      }
      EXPECT_EQ(waited.get(), writerArmedFirst ? Status::kInvalid : Status::kOk);

      // Once the reader is done, or never queued, the plane may be written and read again.
      if (writerArmedFirst) {
        ASSERT_OK(writer.resetTasks());
      } else {
        ASSERT_OK(armWriter());
      }
      ASSERT_OK(reader.resetTasks());
      ASSERT_OK(pipeline.schedule(scheduler));
      ASSERT_OK(scheduler.waitForAllTasks());
      EXPECT_TRUE(pipeline.isRight());
    }
  }
}

// The writer owns the plane's link; the tasks of a reader keep it alive while they exist, kept between runs
// or not yet run.
TEST(Scheduler, GraphsThatShareAPlaneMayBeDestroyedInEitherOrder) {
  enum class Order { kReaderFirst, kWriterFirstReaderUnrun, kWriterFirstReaderRun, kWriterFirstReaderKept };
  for (const Order order : {Order::kReaderFirst, Order::kWriterFirstReaderUnrun, Order::kWriterFirstReaderRun,
                            Order::kWriterFirstReaderKept}) {
    SCOPED_TRACE(static_cast<int>(order));
    TaskScheduler scheduler(2, kLineMemory, true);
    auto writer = std::make_unique<BoundGraph>(kSize);
    auto reader = std::make_unique<BoundGraph>(kSize);
    reader->graph.inputs[kSource] = writer->graph.outputs[kResult];
    ASSERT_OK(writer->graph.createTasks(1, 2, writer->graph.outDesc, 2));
    ASSERT_OK(reader->graph.createTasks(1, 2, reader->graph.outDesc, 2));
    if (order == Order::kReaderFirst) reader.reset();
    if (order == Order::kWriterFirstReaderKept) {
      reader->graph.keepTasks = true;
      ASSERT_OK(scheduler.scheduleTask(writer->graph));
      ASSERT_OK(scheduler.scheduleTask(reader->graph));
      ASSERT_OK(scheduler.waitForAllTasks());
      writer->graph.clear();  // its planes stay, as a caller's do

      // The plane keeps what the writer last wrote, and the reader reads it again.
      copyPlane<uint16_t>(flatPlane<uint16_t>(kSize, 0), reader->out);
      ASSERT_OK(reader->graph.resetTasks());
      ASSERT_OK(scheduler.scheduleTask(reader->graph));
      ASSERT_OK(scheduler.waitForAllTasks());
      EXPECT_TRUE(samePlane(reader->out, diamondModel(diamondModel(writer->in))));
    }
    writer.reset();
    if (order == Order::kWriterFirstReaderRun) {
      EXPECT_OK(scheduler.scheduleTask(reader->graph));
      EXPECT_EQ(scheduler.waitForAllTasks(), Status::kFailed);  // a writer destroyed unrun fails its readers
    }
    reader.reset();
  }
}

// Kept tasks run again, so it goes with the last of them, not after the last run.
TEST(Scheduler, TheLastTaskDeletesALinkThatIsNotPersistent) {
  int deletions = 0;
  BoundGraph reader(kSize);
  reader.graph.inputs[kExtra] = std::make_unique<Watched>(deletions).release();
  const Tiling tiling{1, 4, 4};
  ASSERT_OK(reader.graph.createTasks(tiling.countX, tiling.countY, reader.graph.outDesc, tiling.align));
  for (int run = 0; run < 2; ++run) {
    reader.graph.keepTasks = true;
    ASSERT_OK(runTasks(reader.graph, tiling));
    EXPECT_EQ(deletions, 0);
    ASSERT_OK(reader.graph.resetTasks());
  }
  reader.graph.clear();
  EXPECT_EQ(deletions, 1);
}

// A failed createTasks leaves its links as they were, so that it may be tried again: whether a later tile is
// refused, or the arming, for a queued graph reads what this one writes.
TEST(Scheduler, AFailedCreateTasksLeavesTheLinksToARetry) {
  const LogCapture log;
  for (const bool tileRefused : {true, false}) {
    SCOPED_TRACE(tileRefused ? "tile refused" : "arming refused");
    int deletions = 0;
    bool refuse = tileRefused;
    BoundGraph writer(kSize, [&](Graph& graph, const ImageDesc& tile) {
      if (refuse && tile.calc.top > 0) {
        graph.addNode(nullptr);
      } else {
        defineDiamond(graph, tile);
      }
    });
    writer.graph.inputs[kExtra] = std::make_unique<Watched>(deletions).release();
    {
      BoundGraph reader(kSize);
      reader.graph.inputs[kSource] = writer.graph.outputs[kResult];
      ASSERT_OK(reader.graph.createTasks(1, 1, reader.graph.outDesc, 2));
      if (!tileRefused) {
        ASSERT_OK(reader.graph.tasks.front().markQueued());
      }
      EXPECT_EQ(writer.graph.createTasks(1, 4, writer.graph.outDesc, 2), Status::kInvalid);
      EXPECT_TRUE(writer.graph.tasks.empty());
      EXPECT_EQ(deletions, 0);
    }
    refuse = false;
    ASSERT_OK(writer.run({1, 4}));
    EXPECT_TRUE(samePlane(writer.out, diamondModel(writer.in)));
    writer.graph.clear();
    EXPECT_EQ(deletions, 1);
  }
}

// Whichever allocation of createTasks fails, no count is left behind: after a retry, the link goes with the
// last task that lists it.
TEST(Scheduler, ARefusedAllocationInCreateTasksLeavesNoLinkBehind) {
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    int deletions = 0;
    bool happened = false;
    {
      BoundGraph reader(kSize);
      reader.graph.inputs[kExtra] = std::make_unique<Watched>(deletions).release();
      Status status = Status::kOk;
      {
        const FailingAllocation failure(nth);
        status = reader.graph.createTasks(1, 2, reader.graph.outDesc, 2);
        happened = failure.happened();
      }
      if (failed(status)) {
        EXPECT_TRUE(reader.graph.tasks.empty());
        ASSERT_OK(reader.graph.createTasks(1, 2, reader.graph.outDesc, 2));
      }
      EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);
    if (!happened) break;
  }
}

TEST(Scheduler, EveryRefusedResourceIsReportedOrMadeUpFor) {
  const LogCapture log;
  for (const Resource resource : {Resource::kMemory, Resource::kThread}) {
    int failures = 0;
    for (int nth = 1;; ++nth) {
      Pipeline pipeline;
      ASSERT_OK(pipeline.createTasks(2));
      Status status;
      bool happened;
      {
        const ScopedFailure failure(resource, nth);
        TaskScheduler scheduler(2, 0, true);
        const Status scheduled = pipeline.schedule(scheduler);
        status = scheduler.waitForAllTasks();
        EXPECT_TRUE(!failed(scheduled) || failed(status));
        happened = failure.happened();
      }
      failures += failed(status);
      EXPECT_TRUE(failed(status) || pipeline.isRight()) << nth;
      if (!happened) break;
    }
    EXPECT_GE(failures, 3);
  }
}

TEST(Scheduler, WorkersTakeTheHighestProcessorsThatExist) {
  EXPECT_EQ(FilterGraph::workerAffinityMask(4, 8, 8), 0xF0u);
  EXPECT_EQ(FilterGraph::workerAffinityMask(8, 6, 6), 0x3Fu);
  EXPECT_EQ(FilterGraph::workerAffinityMask(4, 4, 8), 0u);
  EXPECT_EQ(FilterGraph::workerAffinityMask(4, 64, 64), 0u);

  EXPECT_EQ(FilterGraph::workerHomeMask(0xF0, 0), 0x80u);
  EXPECT_EQ(FilterGraph::workerHomeMask(0xF0, 3), 0x10u);
  EXPECT_EQ(FilterGraph::workerHomeMask(0x3F, 7), 0x10u);  // more workers than processors
  EXPECT_EQ(FilterGraph::workerHomeMask(0, 1), 0u);
}

}  // namespace
}  // namespace arx::test
