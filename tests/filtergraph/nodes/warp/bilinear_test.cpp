/*
 * Checks bilinear resizing and warping against separate models and hand-worked pixels. Geometry
 * yields the descriptors of a crop and its output; runPlaneGraph drives a single plane through
 * BilinearGraph, while FrameWarp and warpFrame drive luma and chroma through NV12BilinearGraph.
 * Two helpers compare these with the models for several tilings, and many of the tests just choose
 * geometries and transforms for them. Matrix entries count 4096 as one, and shifts are in 1/32
 * pixel. The graphs are given bare pointers to pixels and transforms, which must therefore outlive
 * each run.
 */
#include <gtest/gtest.h>

#include <variant>

#include "filtergraph/graphs/bilinear_graphs.h"
#include "filtergraph/nodes/warp/sampling_grid.h"
#include "filtergraph/pointwise_node.h"
#include "support/bilinear_model.h"
#include "support/chroma_edges.h"
#include "support/graph_runner.h"
#include "support/status.h"

namespace arx::test {
namespace {

using namespace FilterGraph;

constexpr int kExact = Bilinear::kExact;

// One case of scaling: the part `crop` of a frame is stretched over the whole output. in()
// describes the full frame and carries the crop separately, so the pixel pointers given to a graph
// are those of the frame and not of the crop.
struct Geometry {
  Size frame;
  Rect crop;
  Size output;

  ImageDesc in() const { return ImageDesc::of(frame).withCalc(crop); }
  ImageDesc out() const { return ImageDesc::of(output); }
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.crop << " of " << g.frame << " to " << g.output;
}

// With a step of 21/32 instead of 2/3, the last of the 150 columns is taken from 149 * 21 / 32 =
// 97.8 pixels into the crop and not from 99.3.
constexpr Geometry kZoom{{140, 60}, {22, 10, 100, 36}, {150, 54}};  // the step of 21 1/3 is truncated
constexpr Geometry kUnscaled{{134, 40}, {0, 0, 134, 40}, {134, 40}};
constexpr Geometry kGeometries[] = {
    kZoom,
    kUnscaled,
    {{80, 30}, {7, 5, 72, 24}, {144, 48}},   // an odd origin
    {{70, 20}, {0, 0, 70, 20}, {106, 38}},   // rows beyond the last
    {{70, 20}, {0, 2, 72, 20}, {72, 20}},    // a crop that reaches past the frame
    {{160, 24}, {0, 0, 160, 24}, {80, 12}},  // the most that one shuffle reaches
    {{200, 36}, {2, 2, 196, 32}, {66, 10}},  // and beyond
    {{2, 2}, {0, 0, 2, 2}, {6, 6}},          // a single pair
};

// Seams at odd rows and inside pairs and blocks, too.
constexpr Tiling kWarpTilings[] = {{1, 1}, {1, 4, 4, 0xA5}, {4, 3, 0, 0xFF, 1}};

// Runs one plane through a BilinearGraph: a resize without `affine`, a warp with it. Only
// source.data reaches the graph, so `in` must match the layout of the source. The pixel type
// follows from the size of T, and the number of channels from in.stepX.
template <typename T>
PlaneBuffer<T> runPlaneGraph(ConstPlane<T> source, const ImageDesc& in, const ImageDesc& out,
                             const Tiling& tiling = {}, const AffineTransform* affine = nullptr,
                             int blockSize = kExact) {
  PlaneBuffer<T> result = flatPlane<T>(out.input.size(), 0x5A);
  BilinearGraph graph(in, out, "BilinearGraph");
  graph.channels = in.stepX;
  graph.affine = affine;
  graph.blockSize = blockSize;
  graph.type = sizeof(T) == 1 ? U8_U8 : U16_U16;
  graph.set(BilinearGraph::kPlane, in, source.data, graph.inputs);
  graph.set(BilinearGraph::kPlane, out, result.data, graph.outputs);
  EXPECT_OK(runGraph(graph, result.size(), tiling));
  return result;
}

using AnyTransform = std::variant<AffineTransform, PerspectiveTransform>;

// Binds a frame, a transform and a result image to a graph, ready to run. get_if points into the
// caller's variant, so `transform` has to live until the last run. The pointer for the kind that
// the variant does not hold is null, and usePerspective follows from that.
struct FrameWarp {
  FrameWarp(ConstNv21 frame, const Geometry& g, const AnyTransform& transform, int blockSize)
      : result(flatImage(g.output, 0x5A)), graph(g.in(), g.out(), "NV12BilinearGraph") {
    graph.affine = std::get_if<AffineTransform>(&transform);
    graph.perspective = std::get_if<PerspectiveTransform>(&transform);
    graph.usePerspective = graph.perspective != nullptr;
    graph.blockSize = blockSize;
    graph.set(graph.kLuma, graph.inDesc, frame.luma.data, graph.inputs);
    graph.set(graph.kChroma, graph.chromaIn, frame.chroma.data, graph.inputs);
    graph.set(graph.kLuma, graph.outDesc, result.luma.data, graph.outputs);
    graph.set(graph.kChroma, graph.chromaOut, result.chroma.data, graph.outputs);
  }

  // Declared ahead of the graph, which points at its pixels, so it is built first and destroyed
  // last.
  Nv21Buffer result;
  NV12BilinearGraph graph;
};

Nv21Buffer warpFrame(ConstNv21 frame, const Geometry& g, const AnyTransform& transform, int blockSize,
                     const Tiling& tiling = {}) {
  FrameWarp warp(frame, g, transform, blockSize);
  EXPECT_OK(runGraph(warp.graph, g.output, tiling));
  // A member is not moved implicitly on return, hence std::move; the graph has finished with the
  // pixels by then.
  return std::move(warp.result);
}

// The model takes a single kind of transform, so an affine one becomes a perspective whose last
// two terms are zero.
PerspectiveTransform asPerspective(const AnyTransform& transform) {
  const auto* t = std::get_if<AffineTransform>(&transform);
  return t ? PerspectiveTransform{t->a, t->b, t->tx, t->c, t->d, t->ty}
           : std::get<PerspectiveTransform>(transform);
}

// Compares the graph with the model for luma and chroma, exactly and with blocks of 16 and 64.
// Both planes take the same transform, but chroma has its own crop and size and two channels. The
// ASSERT ends this helper at the first mismatch, while the calling test goes on.
void expectWarpsEqualModel(const Geometry& g, const AnyTransform& transform) {
  const Nv21Buffer frame = randomImage(g.frame, 3);
  const PerspectiveTransform t = asPerspective(transform);
  for (const int blockSize : {kExact, 16, 64}) {
    const auto luma = warpModel(frame.luma, g.crop, g.output, 1, t, blockSize);
    const auto chroma =
        warpModel(frame.chroma, g.in().chroma().calc, Nv21::chromaSize(g.output), 2, t, blockSize);
    for (const Tiling& tiling : kWarpTilings) {
      ASSERT_TRUE(sameImage(warpFrame(frame, g, transform, blockSize, tiling), ConstNv21{luma, chroma}))
          << g << ", block " << blockSize << ", " << tiling << ", b " << t.b << ", tx " << t.tx;
    }
  }
}

// The expected plane is worked out once, since the tiling must not change a pixel. EXPECT lets the
// remaining tilings run after a mismatch, which shows whether only some of them fail.
template <typename T>
void expectResizeEqualsModel(const ImageDesc& in, const ImageDesc& out) {
  const auto source = randomPlane<T>(in.input.size(), 1);
  const auto expected = resizeModel<T>(source, in.calc, out.input.size(), in.stepX);
  for (const Tiling& tiling : kWarpTilings) {
    EXPECT_TRUE(samePlane(runPlaneGraph<T>(source, in, out, tiling), expected))
        << in.stepX << " channels of " << sizeof(T) << " bytes, " << tiling;
  }
}

TEST(BilinearResize, EqualsItsFormulaForAnyTiling) {
  for (const Geometry& g : kGeometries) {
    SCOPED_TRACE(testing::Message() << g);
    expectResizeEqualsModel<uint8_t>(g.in(), g.out());
    expectResizeEqualsModel<uint16_t>(g.in(), g.out());
    expectResizeEqualsModel<uint8_t>(g.in().chroma(), g.out().chroma());
    expectResizeEqualsModel<uint16_t>(g.in().chroma(), g.out().chroma());
  }
  // A single pixel has no right or lower neighbour to blend with.
  expectResizeEqualsModel<uint8_t>(ImageDesc::of({1, 1}), ImageDesc::of({3, 3}));
  // The last column lies at 9000 * 16 = 144000 in units of 1/32 pixel, more than 16 bits hold.
  expectResizeEqualsModel<uint8_t>(ImageDesc::of({4501, 2}), ImageDesc::of({9001, 3}));
}

TEST(BilinearResize, DoublesARowAndStopsShortOfItsLastColumn) {
  // Each output column advances half a pixel: 10 and 21 average 15.5, which is rounded up to 16.
  // Column 6 would land on the last source pixel, 200, but positions stop 1/32 short of it: 40 +
  // 160 * 31 / 32 = 195, and column 7 repeats that.
  const uint8_t row[] = {10, 21, 40, 200}, doubled[] = {10, 16, 21, 31, 40, 120, 195, 195};
  EXPECT_TRUE(samePlane(runPlaneGraph<uint8_t>({row, 4, 1, 4}, ImageDesc::of({4, 1}), ImageDesc::of({8, 1})),
                        ConstPlane<uint8_t>{doubled, 8, 1, 8}));
}

// Hands samples through unchanged, so that the streamed result can be held against the plain
// resize model.
struct PassOn {
  uint8_t operator()(uint8_t value) const { return value; }
};

// The node above must compute the rows that the truncated step reaches above and below its share of the tile.
TEST(BilinearResize, StreamsFromAnotherNode) {
  const auto source = randomPlane(kZoom.frame, 2);
  for (const Tiling& tiling : kTilings) {
    auto result = flatPlane(kZoom.output, 0);
    AdHocGraph graph(kZoom.out(), [](Graph& self, const ImageDesc& tile) {
      // The share of the input that belongs to this output tile. Copy is made for that share, and
      // Bilinear gets both descriptors, input first.
      const ImageDesc part = tilePart(kZoom.in(), tile);
      self.addNode<PointwiseNode<PassOn>>("Copy", part);
      self.addNode(Bilinear::create("Bilinear", part, tile, 1, U8_U8));
      self.addInputEdge<uint8_t>(part, 0, "Copy");
      // Edge 1 joins the two nodes inside the graph; only edges 0 and 2 are bound to planes.
      self.addEdge<uint8_t>(part, 1, "Copy", "Bilinear");
      self.addOutputEdge<uint8_t>(tile, 2, "Bilinear");
    });
    bindInput(graph, 0, source);
    bindOutput(graph, 2, result);
    ASSERT_OK(runGraph(graph, kZoom.output, tiling));
    EXPECT_TRUE(samePlane(result, resizeModel<uint8_t>(source, kZoom.crop, kZoom.output))) << tiling;
  }
}

TEST(BilinearWarp, EqualsItsFormulaForAnyTiling) {
  // 5 degrees each way with shifts of up to 50 pixels, then a slight tilt.
  for (const Geometry& g : kGeometries) {
    // 357 / 4080 is the tangent of 5 degrees, and 1600 / 32 is the shift of 50 pixels. The second
    // transform turns and shifts the other way.
    expectWarpsEqualModel(g, AffineTransform{4080, -357, 1600, 357, 4080, -203});
    expectWarpsEqualModel(g, AffineTransform{4080, 357, -1600, -357, 4080, 331});
  }
  // The vertical shift of 50 pixels is more than the 36 rows of the crop, once in each direction.
  expectWarpsEqualModel(kZoom, AffineTransform{4200, 9, -77, -11, 3990, 1600});
  expectWarpsEqualModel(kZoom, AffineTransform{3900, 30, 13, 25, 4100, -1600});
}

TEST(BilinearWarp, StaysInThePlaneUnderAbsurdTransforms) {
  // The zero matrix takes all output pixels from one point. The last two cases use the ends of the
  // int16_t range, where 32767 / 4096 scales by almost eight.
  for (const AffineTransform& t : {AffineTransform{-4096, 0, 4400, 0, -4096, 1900},  // upside down
                                   {0, 4096, 0, 4096, 0, -900},                      // transposed
                                   {0, 0, 0, 0, 0, 0},
                                   {4096, 0, 32767, 0, 4096, -32768},
                                   {32767, -32768, -32768, -32768, 32767, 32767}}) {
    expectWarpsEqualModel(kZoom, t);
  }
}

TEST(BilinearWarp, PerspectiveEqualsItsFormula) {
  // Zeros in the last two terms make this an affine transform that is sent down the perspective
  // path.
  expectWarpsEqualModel(kZoom, PerspectiveTransform{4080, -357, -900, 357, 4080, -500, 0, 0});
  expectWarpsEqualModel(kZoom, PerspectiveTransform{4096, 40, 300, -60, 4096, -100, 700, -900});
  expectWarpsEqualModel(kZoom, PerspectiveTransform{4096, 0, 0, 0, 4096, 0, -9001, 0});  // across the horizon
}

TEST(BilinearWarp, TheIdentityEqualsTheResizeAtAnyCropOrigin) {
  const Nv21Buffer frame = randomImage(kZoom.frame, 4);
  for (int origin = 0; origin < 8; ++origin) {
    // The crop's top runs through 0, 2, 4, 6, 9, 11, 13 and 15, so even and odd rows each meet
    // even and odd columns.
    const Geometry g{kZoom.frame, {origin, 2 * origin + origin / 4, 100, 36}, kZoom.output};
    const auto luma = runPlaneGraph<uint8_t>(frame.luma, g.in(), g.out());
    const auto chroma = runPlaneGraph<uint8_t>(frame.chroma, g.in().chroma(), g.out().chroma());
    // Leaves out the last two columns and rows, which is one chroma pair and one chroma row, so
    // the test claims nothing about how the two agree at the far edges.
    const Rect inner{0, 0, g.output.width - 2, g.output.height - 2};
    for (const int blockSize : {kExact, 64}) {
      EXPECT_TRUE(sameImage(warpFrame(frame, g, AffineTransform{}, blockSize).window(inner),
                            ConstNv21{luma, chroma}.window(inner)))
          << g << ", block " << blockSize;
    }
  }
}

TEST(Bilinear, PutsChromaEdgesOnLumaEdgesAtAnyScale) {
  constexpr int kSide = 8;
  const Nv21Buffer frame = colouredSquares({96, 64}, kSide);
  const Rect crop{10, 6, 64, 40};
  for (const double zoom : {1.0, 1.5, 2.0, 4.0}) {
    const Geometry g{frame.size(), crop, {static_cast<int>(64 * zoom), static_cast<int>(40 * zoom)}};
    // The step after truncation decides where the square appears: at zoom 1.5 it is 21/32 and not
    // 2/3. At zoom 2 it is 1/2, which puts the middle at (28 - 10) / 0.5 = 36 across and (20 - 6)
    // / 0.5 = 28 down.
    const double step = samplingStep(crop.width, g.output.width) / 32.0;
    // The middle of the square from (24, 16).
    const Point middle{static_cast<int>((28 - crop.left) / step), static_cast<int>((20 - crop.top) / step)};
    // The plane graph yields luma and chroma apart, so they are joined into one image for the
    // measurement.
    Nv21Buffer resized = flatImage(g.output, 0);
    copyPlane(runPlaneGraph<uint8_t>(frame.luma, g.in(), g.out()).view(), resized.luma);
    copyPlane(runPlaneGraph<uint8_t>(frame.chroma, g.in().chroma(), g.out().chroma()).view(), resized.chroma);
    // Shifts of 20/32 and 12/32 are under one pixel and keep `middle` inside its square.
    const AffineTransform moved{.tx = 20, .ty = -12};
    const struct {
      const char* name;
      Nv21Buffer result;
    } cases[] = {{"resized", std::move(resized)},
                 {"warped", warpFrame(frame, g, moved, kExact)},
                 {"warped in blocks", warpFrame(frame, g, moved, 16)}};
    for (const auto& [name, result] : cases) {
      const ChromaShift shift = chromaShiftThrough(result, middle, kSide / step);
      EXPECT_TRUE(liesOnLuma(shift)) << shift << ", " << name << " at zoom " << zoom;
    }
  }
}

// A translation moves all pixels alike, so working in blocks of 64 must lose nothing against the
// exact warp, which serves as the reference here in place of the model.
TEST(BilinearWarp, BlocksFollowATranslationExactly) {
  for (const Geometry& g : {kZoom, kUnscaled}) {
    const auto source = randomPlane(g.frame, 5);
    for (const AffineTransform& t : {AffineTransform{.tx = -1600, .ty = 409}, {.tx = 53, .ty = -777}}) {
      EXPECT_TRUE(samePlane(runPlaneGraph<uint8_t>(source, g.in(), g.out(), {}, &t, 64),
                            runPlaneGraph<uint8_t>(source, g.in(), g.out(), {}, &t)));
    }
  }
}

TEST(BilinearWarp, CanFadeToZerosBesideTheFrame) {
  const Nv21Buffer frame = flatImage(kUnscaled.frame, 200, 100, 60);
  // Named, and not passed as a temporary, because the graph keeps a pointer into it until it has
  // run.
  const AnyTransform left = AffineTransform{.tx = -144};  // 4 1/2 pixels, 2 1/4 pairs
  for (const int blockSize : {kExact, 64}) {
    FrameWarp warp(frame, kUnscaled, left, blockSize);
    warp.graph.useZeroRow = true;
    ASSERT_OK(runGraph(warp.graph, kUnscaled.output));
    // Column 4 lies half a pixel before the frame and gets half of 200. The third chroma pair lies
    // a quarter of a pair before it and gets three quarters of 100 and 60, which are 75 and 45.
    const uint8_t luma[] = {0, 0, 0, 0, 100, 200, 200, 200}, chroma[] = {0, 0, 0, 0, 75, 45, 100, 60};
    // A pitch of 0 lets one row of expected values serve for both luma rows.
    EXPECT_TRUE(sameImage(warp.result.window({0, 8, 8, 2}), ConstNv21{{luma, 8, 2, 0}, {chroma, 8, 1, 0}}));
  }
}

TEST(BilinearWarp, KeptBlockTasksRunAgainAndReportMissingMemory) {
  const Nv21Buffer frame = randomImage(kZoom.frame, 6);
  const AnyTransform transform = AffineTransform{4090, 20, -70, -20, 4090, 45};
  FrameWarp warp(frame, kZoom, transform, 64);
  ASSERT_OK(warp.graph.createTasks(1, 2, kZoom.out(), 2));
  warp.graph.keepTasks = true;
  ASSERT_OK(runTasks(warp.graph));

  ASSERT_OK(warp.graph.resetTasks());
  // Set again after the reset, since one more reset and run follow.
  warp.graph.keepTasks = true;
  // Cleared so that the second run has to write the luma again.
  fillPlane(warp.result.luma, 0);
  ASSERT_OK(runTasks(warp.graph, {.poison = 0xFF}));
  EXPECT_TRUE(sameImage(warp.result, warpFrame(frame, kZoom, transform, 64)));

  ASSERT_OK(warp.graph.resetTasks());
  // Set up only after the reset, so that the failure strikes the run itself and has to surface as
  // the run's status.
  const ScopedFailure failure(Resource::kMemory, 1);
  EXPECT_EQ(runTasks(warp.graph), Status::kFailed);
}

TEST(Bilinear, RefusesOtherChannelsAndTypes) {
  const ImageDesc desc = kUnscaled.out();
  const AffineTransform identity;
  EXPECT_FALSE(Bilinear::create("Bilinear", desc, desc, 0, &identity, kExact));
  EXPECT_FALSE(Bilinear::create("Bilinear", desc, desc, 1, U8_U16));

  BilinearGraph graph(desc, desc, "BilinearGraph");
  graph.channels = 3;
  EXPECT_EQ(graph.createTasks(1, 1, desc, 2), Status::kInvalid);
  // Back to a channel count that works, so that the type alone accounts for the refusal below.
  graph.channels = 1;
  graph.type = S8_S16;
  // Holds back what is printed until GetCapturedStdout, which also ends the capture.
  testing::internal::CaptureStdout();
  EXPECT_EQ(graph.createTasks(1, 1, desc, 2), Status::kInvalid);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unsupported type");
}

// b and c are tilts in 1/4096. Over 1024 pixels c = 11 adds up to 2.75 and c = 12 to 3; over 512
// pixels b = 23 gives 2.875 and b = 24 gives 3. The limits differ by sign, as if the tilt were
// rounded down to whole pixels: -8 gives -2, but -9 gives -2.25, which counts as -3. Scale and
// shift alone do not call for the exact warp.
TEST(Bilinear, TheExactWarpIsNeededFromATiltOfThreePixels) {
  // The far corners lie 1024 and 512 source pixels from the first.
  const ImageDesc in = ImageDesc::of({1025, 513}), out = ImageDesc::of({2049, 1025});
  const struct {
    AffineTransform transform;
    bool needed;
  } cases[] = {
      {{4300, 0, 1600, 0, 3900, -1600}, false},
      {{.c = 11}, false},
      {{.c = 12}, true},
      {{.c = -8}, false},
      {{.c = -9}, true},
      {{.b = 23}, false},
      {{.b = 24}, true},
  };
  for (const auto& [t, needed] : cases) {
    EXPECT_EQ(Bilinear::isAffineNeeded(t, in, out), needed) << "b " << t.b << ", c " << t.c;
  }
}

}  // namespace
}  // namespace arx::test
