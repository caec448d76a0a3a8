/*
 * Checks the graph that weighs a frame against a reference and the graph that measures edges and
 * differences. WeightJob owns the pictures, denominators and weight map, binds them to a
 * MainSubBlock and compares the map with the model. Measures runs a RefFrameBlock in its
 * constructor and keeps the edge map and histogram for the tests to read. Weights and edge maps
 * must come out the same for the tilings tried, while the rows that the histogram samples depend
 * on the bands.
 */
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

#include "filtergraph/graphs/main_sub_block.h"
#include "filtergraph/graphs/ref_frame_block.h"
#include "support/graph_runner.h"
#include "support/status.h"
#include "support/weight_model.h"

namespace arx::test {
namespace {

using namespace FilterGraph;

constexpr Size kAwkwardSizes[] = {{2, 2}, {6, 8}, {36, 14}, {70, 54}, {75, 43}, {134, 30}};

struct WeightJob {
  // The frame differs a little everywhere and wildly in a few places, so that weights of all sizes occur.
  explicit WeightJob(Size size)
      : reference(randomImage(size, 1)),
        frame(copyOf(reference)),
        denominators(randomPlane<uint16_t>(halfOf(size), 2, 0, 30)),
        weights(flatPlane(halfOf(size), 77)) {
    Random random(3);
    // Luma and chroma lie in one packed block, so a single pass changes both.
    for (uint8_t& byte : std::span(frame.luma.data, Nv21::packedBytes(size))) {
      // Roughly one byte in 200 draws a zero and takes the wild change; the others move by at most
      // 9.
      byte = saturate<uint8_t>(byte + (random.between(0, 200) ? random.between(-9, 9) : random.bell()));
    }
  }

  // The graph refers to this job's buffers, so the job must outlive it, and a later run sees
  // changes made to the frame's pixels in between.
  std::unique_ptr<MainSubBlock> makeGraph(MainSubBlock::Params params) {
    auto graph = std::make_unique<MainSubBlock>(descOf(frame.luma), descOf(weights.view()), params);
    bindInput(*graph, kTagFrameLuma, frame.luma);
    bindInput(*graph, kTagFrameChroma, frame.chroma);
    bindInput(*graph, kTagReferenceLuma, reference.luma);
    bindInput(*graph, kTagReferenceChroma, reference.chroma);
    bindInput(*graph, kTagDenominators, denominators.view());
    bindOutput(*graph, kTagWeightMap, weights.view());
    return graph;
  }

  Status run(MainSubBlock::Params params, const Tiling& tiling = {}) {
    return runGraph(*makeGraph(params), frame.size(), tiling);
  }

  testing::AssertionResult matchesModel(MainSubBlock::Params params) const {
    return samePlane(weights, modelWeights(frame, reference, denominators, params.refWeight, params.wmult,
                                           params.chromaDS));
  }

  // The order matters, as `frame` is initialised as a copy of `reference`.
  Nv21Buffer reference, frame;
  PlaneBuffer<uint16_t> denominators;
  PlaneBuffer<uint8_t> weights;
};

TEST(WeightGraph, EqualsTheModelAcrossSeams) {
  constexpr MainSubBlock::Params kParams[] = {{204, 4, 0}, {204, 8, 2}, {255, 1, 1}};
  for (const Size size : kAwkwardSizes) {
    for (const MainSubBlock::Params params : kParams) {
      for (const Tiling& tiling : kTilings) {
        // A new job for each tiling starts the map at 77 again, so no weights are left over from
        // the run before.
        WeightJob job(size);
        ASSERT_OK(job.run(params, tiling));
        EXPECT_TRUE(job.matchesModel(params)) << "wmult " << params.wmult << ", " << tiling;
      }
    }
  }
}

TEST(WeightGraph, KeptTasksFollowTheFrameAndTheMultiplier) {
  WeightJob job({70, 54});
  const auto graph = job.makeGraph({204, 99, 0});
  for (const int wmult : {4, 12, 0, 300, 1}) {
    // Set before the tasks are created or reset, so the new value is in place ahead of both. The
    // 99 given at construction is replaced before the first run.
    graph->setWMult(wmult);
    if (graph->tasksCreated) {
      ASSERT_OK(graph->resetTasks());
    } else {
      ASSERT_OK(graph->createTasks(1, 4, graph->inDesc, 2));
    }
    graph->keepTasks = true;
    ASSERT_OK(runTasks(*graph, {.workers = 4}));
    EXPECT_TRUE(job.matchesModel({204, wmult, 0})) << "wmult " << wmult;
    // From the second pass on, this corner of the frame equals the reference, so weights kept from
    // the first pass would no longer match the model.
    copyImage(job.reference.window({0, 0, 40, 16}), job.frame);
  }
}

// Some cases would look harmless if a sum wrapped at 16 bits. 255 * 255 + 2 * 16 * 16 is 65537 and
// would wrap to 1; five rows of 114 * 114 + 8 * 8 + 7 * 7 make 65545 and would wrap to 9. Either
// would pass for a small error where the weight must be 0. A denominator of 0 gives the full 204
// even for errors of 255.
TEST(WeightGraph, TheLargestErrorsGetNoWeight) {
  struct Case {
    const char* what;
    uint8_t luma, v, u;  // against a reference of zeros
    uint16_t denominator;
    int weight;
  };
  constexpr Case kCases[] = {
      {"no error", 0, 0, 0, 1, 204},
      {"25 errors of 10", 10, 0, 0, 10, 204 - 4 * 31},
      {"no denominator", 255, 255, 255, 0, 204},
      {"chroma that is -1 as a byte", 0, 255, 255, 20, 0},
      {"a quotient of 2^16 + 1", 255, 16, 16, 1, 0},
      {"a column sum of 2^16 + 9", 114, 8, 7, 1, 0},
  };
  for (const Case& one : kCases) {
    const Size size{42, 12};
    WeightJob job(size);
    // Replaced before run(), which builds the graph and binds the buffers that the job has at that
    // moment.
    job.reference = flatImage(size, 0, 0, 0);
    job.frame = flatImage(size, one.luma, one.v, one.u);
    fillPlane(job.denominators, one.denominator);
    ASSERT_OK(job.run({204, 4, 0}));
    EXPECT_TRUE(samePlane(job.weights, flatPlane(halfOf(size), one.weight))) << one.what;
  }
}

struct Measures {
  Measures(ConstPlane<uint8_t> reference, ConstPlane<uint8_t> frame, const Tiling& tiling)
      : edges(flatPlane<uint16_t>(halfOf(reference.size()), 999)) {
    RefFrameBlock graph(descOf(reference), descOf(edges.view()));
    bindInput(graph, kTagReferenceLuma, reference);
    bindInput(graph, kTagFrameLuma, frame);
    bindOutput(graph, kTagEdgeMap, edges.view());
    graph.set(kTagDifferenceHistogram, RefFrameBlock::kHistDesc, histogram.data(), graph.outputs);
    // Not ASSERT_OK, because gtest's fatal macros return from the function and cannot be used in a
    // constructor.
    EXPECT_OK(runGraph(graph, reference.size(), tiling));
  }

  PlaneBuffer<uint16_t> edges;
  // Zeroed before the constructor's body runs the graph, so the counts start from nothing.
  DifferenceHistogram histogram{};
};

TEST(ReferenceGraph, EdgeMapEqualsTheModelAcrossSeams) {
  for (const Size size : kAwkwardSizes) {
    const auto reference = randomPlane(size, 1), frame = randomPlane(size, 2);
    for (const Tiling& tiling : kTilings) {
      EXPECT_TRUE(samePlane(Measures(reference, frame, tiling).edges, modelEdgeMap(reference))) << tiling;
    }
  }
}

TEST(ReferenceGraph, HistogramSamplesEveryEighthRowOfEachBand) {
  struct Case {
    Size size;
    int columns;
    std::vector<int> rows;
  };
  // The rows are worked out for four bands. 88 rows make bands of 22, and the steps of 8 restart
  // in each: 0 and 8, 22 and 30, 44 and 52, then 66, 74 and 82 in the last. The columns are the
  // width over 8, rounded to the nearest: 36 gives 5 and 35 gives 4.
  const Case kCases[] = {
      {{64, 64}, 8, {0, 8, 16, 24, 32, 40, 48, 56}},
      {{36, 88}, 5, {0, 8, 22, 30, 44, 52, 66, 74, 82}},  // 11 rows, of which the bands' shares leave 9
      {{35, 44}, 4, {0, 10, 20, 30, 38}},
      {{16, 24}, 2, {18}},
      {{16, 46}, 2, {0, 10, 20, 30, 38}},  // the last band's share would end at row 46
      {{2, 16}, 0, {}},
  };
  for (const Case& one : kCases) {
    const auto reference = randomPlane(one.size, 1), frame = randomPlane(one.size, 2);
    DifferenceHistogram expected{};
    for (const int y : one.rows) {
      for (int x = 0; x < 8 * one.columns; x += 8) ++expected[std::abs(reference.at(x, y) - frame.at(x, y))];
    }
    // One column of four tiles, because `rows` holds for these four bands and another split would
    // start them elsewhere.
    EXPECT_EQ(Measures(reference, frame, {1, 4, 4}).histogram, expected) << one.size;
  }
}

}  // namespace
}  // namespace arx::test
