/*
 * Runs the steps of the fusion pipeline one at a time on small images and compares planes,
 * rectangles and numbers with expected ones. Tests of the planning functions call them directly;
 * the others mostly build a Pipeline, whose constructor makes a context with blank tuning. Such a
 * test then switches on the filters it needs, runs the pre-processing or the later step in
 * question, and reads the result from the context's planes. Steps that use the fused planes need
 * init first, which plans the grid and allocates the output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <utility>

#include "engine/fusion_grid.h"
#include "engine/pipeline/context.h"
#include "engine/pipeline/core_fusion.h"
#include "engine/pipeline/feature_track.h"
#include "engine/pipeline/interpolator.h"
#include "engine/pipeline/postprocess.h"
#include "engine/pipeline/preprocess.h"
#include "engine/pipeline/reference.h"
#include "engine/pipeline/strip_bodies.h"
#include "fusion/grid_mapping.h"
#include "sharpen/single_scale/binomial_mask.h"
#include "sharpen/single_scale/generic_mask.h"
#include "sharpen/single_scale/unsharp_mask.h"
#include "support/planes.h"
#include "support/scene.h"
#include "support/status.h"

namespace arx::test {
namespace {

// The record only points to the pixels, which the caller keeps alive. Without data it serves the
// tests that need no more than the geometry.
arx_vexa_buffer_t frameRecord(Size size, Rect crop, float zoom = 2, uint8_t* data = nullptr) {
  arx_vexa_buffer_t frame;
  frame.width = size.width;
  frame.height = size.height;
  frame.setCrop(crop);
  frame.zoom = zoom;
  frame.iso = 400;
  frame.data = data;
  return frame;
}

// A context for two frames that show the same image, the second being the reference.
struct Pipeline {
  // The parameters point to this object's own frame, so the object must stay where it is, and a
  // change to the frame after construction still reaches the steps. The image must outlive the
  // object too. The check is an EXPECT because an ASSERT cannot return from a constructor.
  Pipeline(Nv21 image, Rect crop, PipelineVersion version = PipelineVersion::kFirst)
      : frame(frameRecord(image.size(), crop, 2, image.luma.data)) {
    params.frames = {&frame, &frame};
    params.count = 2;
    params.reference = 1;
    EXPECT_OK(arx_vexa_pre_init(params, 4, version, ctx));
    ctx->tuning = {};  // every filter off
  }

  // Plans the grid from the context's crop, which pre-init has set, and not from the crop that the
  // test passed. A failed ASSERT here returns from init alone, and the test goes on.
  void init() {
    const FusionGrid grid = planFusionGrid(frame.size(), ctx->crop.crop(), frame.zoom, 1.5f);
    params.scale = grid.scale;
    ASSERT_OK(fused.allocate(grid.size));
    ASSERT_OK(arx_vexa_init(params, {.out = &fused.record}, *ctx));
  }

  arx_vexa_buffer_t frame;
  arx_vexa_sr_params_t params;
  FusedImage fused;
  std::unique_ptr<arx_vexa_private_t> ctx;
};

FusionGrid planFor(Size frame, Rect window, float zoom) { return planFusionGrid(frame, window, zoom, 1.5f); }

// The step is a whole number of 1/32 frame pixels. 32 / 1.5 is 21.3: at zoom 2 the step is 21 and
// the scale 1.524. At zoom 1.5 that scale would exceed the zoom, so the step is 22 and the scale
// 1.455.
TEST(FusionGrid, FollowsTheSmallerOfZoomAndIntermediateScale) {
  const FusionGrid zoomed = planFor({2224, 1680}, {112, 90, 2000, 1500}, 2);
  EXPECT_EQ(zoomed.scale, 32.0f / 21);
  // 3047.6 x 2285.7, from up to 4 grid pixels before the window to 3 after it, rounded up
  EXPECT_EQ(zoomed.size, (Size{3056, 2292}));
  // 3056 grid pixels of 21/32 are 2005.5 frame pixels, and 2292 are 1504.1; the covered area has
  // the even sizes 2006 and 1506.
  EXPECT_EQ(zoomed.covered, (Rect{110, 88, 2006, 1506}));
  // The origin counts 1/32 frame pixels. It lies 21 of them, one step, left of the window's column
  // 112, so the window starts at grid pixel 1; from row 90 itself it starts at 0.
  const SubPixelRect window = zoomed.windowOnGrid({112 * 32 - 21, 90 * 32});
  EXPECT_EQ(window, (SubPixelRect{1, 0, 2000 * 32 / 21.0, 1500 * 32 / 21.0}));
  EXPECT_EQ(planFor({400, 300}, {0, 0, 400, 300}, 1).size, (Size{400, 300}));
  EXPECT_EQ(planFor({400, 300}, {0, 0, 268, 200}, 1.5f).scale, 32.0f / 22);
}

// Steps stay within 1 and 63. An intermediate scale of 0.01 would need a step of 3200 and gets 63,
// which makes the scale 32/63; a zoom of 40 gets step 1 and scale 32.
TEST(FusionGrid, KeepsItsScaleAndStepWithinTheLimits) {
  const struct {
    float zoom, interScale, scale;
    int step;
  } cases[] = {{40, 40, 32, 1}, {32, 64, 32, 1}, {2, 0.01f, 32.0f / 63, 63}, {0.25f, 1.5f, 32.0f / 63, 63}};
  for (const auto& [zoom, interScale, scale, step] : cases) {
    const FusionGrid grid = planFusionGrid({400, 300}, {100, 100, 100, 50}, zoom, interScale);
    EXPECT_EQ(grid.scale, scale) << zoom << " " << interScale;
    EXPECT_EQ(grid.step(), step) << zoom << " " << interScale;
  }
  // A scale of 0.25 would need step 128 and gets 63. NaN, which fails every ordered comparison,
  // must still give a usable step.
  for (const auto& [scale, step] : {std::pair{33.0f, 1}, {1e6f, 1}, {0.25f, 63}, {NAN, 1}}) {
    EXPECT_EQ(gridStepOf(scale), step) << scale;
  }
}

TEST(FusionGrid, HoldsWhatTheInterpolatorReadsAroundTheWindow) {
  const struct {
    Size frame;
    Rect window;
    float zoom;
  } cases[] = {
      {{4000, 3000}, {1500, 1124, 1000, 750}, 4},   {{5312, 2988}, {1992, 1118, 1328, 746}, 4},
      {{5952, 3348}, {142, 82, 5668, 3188}, 1.05f}, {{1280, 960}, {481, 359, 319, 243}, 4},
      {{1280, 960}, {2, 2, 1276, 956}, 1},          {{1280, 960}, {0, 0, 1280, 960}, 1},
      {{800, 600}, {300, 200, 200, 150}, 0.5f},     {{2224, 1680}, {1000, 1490, 1224, 190}, 2},
  };
  for (const auto& test : cases) {
    const FusionGrid grid = planFor(test.frame, test.window, test.zoom);
    const int step = grid.step();
    const auto context = testing::Message()
                         << test.window << " of " << test.frame << " at zoom " << test.zoom;
    // Each side from where the first engine's margin puts the grid, and from where the second engine's does.
    for (const Point origin : {Point{fusedStartBefore(test.window.left * kPositionOne, step, step) * step,
                                     fusedStartBefore(test.window.top * kPositionOne, step, step) * step},
                               Point{grid.covered.left * kPositionOne, grid.covered.top * kPositionOne}}) {
      const SubPixelRect window = grid.windowOnGrid(origin);
      // Checks one axis in grid pixels. The interpolator's reach is required on each side only as
      // far as the frame goes on: the window that ends at column 2224 of a 2224 wide frame needs
      // nothing after it, but the full reach before it. The 1e-9 allows for rounding in the double
      // sums.
      const auto holds = [&](double start, double length, int size, int frameStart, int frameEnd) {
        const double before = std::min<double>(kInterpolatorReachBefore, frameStart * kPositionOne / step);
        const double after = std::min<double>(kInterpolatorReachAfter, frameEnd * kPositionOne / step);
        return start >= before && start + length + after <= size + 1e-9;
      };
      EXPECT_TRUE(holds(window.left, window.width, grid.size.width, test.window.left,
                        test.frame.width - test.window.right()))
          << context << " from " << origin.x;
      EXPECT_TRUE(holds(window.top, window.height, grid.size.height, test.window.top,
                        test.frame.height - test.window.bottom()))
          << context << " from " << origin.y;
    }
  }
}

// The gain is in units of 128 and rises linearly from startbv down to endbv. Brightness 1 is a
// quarter of the way from 2 to -2: 128 + 256 / 4 = 192, or 1.5. Brightness 100 is held at the
// minimum, 1. The first argument must reach the third, so 799 gives 0.
TEST(Context, DigitalGainRisesAsTheSceneDarkens) {
  const arx_vexa_dgain_params_t dgain{.startbv = 2, .endbv = -2, .minGain = 128, .maxGain = 384};
  EXPECT_EQ(getDGain(799, -5, 800, dgain), 0);
  EXPECT_EQ(getDGain(800, 100, 800, dgain), 1);
  EXPECT_EQ(getDGain(800, 1, 800, dgain), 1.5);
  EXPECT_EQ(getDGain(800, -2, 800, dgain), 3);
}

// The fixture's zoom of 2 and intermediate scale of 1.5 give step 21, so the origin is at 86 * 32
// / 21 = 131.0 and 72 * 32 / 21 = 109.7.
TEST(Context, MarginIsTheCropOriginOnTheGrid) {
  const Nv21Buffer image = flatImage({192, 162}, 0);
  Pipeline tiny(image, {86, 72, 20, 16});
  tiny.init();
  EXPECT_EQ(tiny.ctx->margin, (Point{130, 108}));  // 131.0 x 109.7, less one and even
  EXPECT_EQ(tiny.ctx->border, 0);

  // Pre-init alone settles this crop, so init is not called. In this wide frame a window from row
  // 4 is moved up to row 2, and one from row 0 stays.
  const Nv21Buffer wideImage = flatImage({5312, 8}, 0);
  EXPECT_EQ(Pipeline(wideImage, {0, 0, 16, 8}).ctx->crop.crop_top, 0);
  EXPECT_EQ(Pipeline(wideImage, {0, 4, 16, 4}).ctx->crop.crop_top, 2);
}

// Six pixels are added on each side: 100 x 60 becomes 112 x 72. A crop of 102 x 62 gets the same
// window, which still ends beyond it, at 306 against 302. Near the frame's edge the window moves
// back: 20 - 6 + 112 would end at 126 in a frame 120 wide, so it starts at 8. A frame smaller than
// the window is taken whole.
TEST(PreProcess, FilterWindowIsEvenAndInsideTheFrame) {
  EXPECT_EQ(filterWindowOf(frameRecord({4000, 3000}, {200, 100, 100, 60})), (Rect{194, 94, 112, 72}));
  EXPECT_EQ(filterWindowOf(frameRecord({4000, 3000}, {200, 100, 102, 62})), (Rect{194, 94, 112, 72}));
  EXPECT_EQ(filterWindowOf(frameRecord({110, 70}, {10, 10, 100, 60})), (Rect{0, 0, 110, 70}));
  EXPECT_EQ(filterWindowOf(frameRecord({120, 80}, {20, 20, 100, 60})), (Rect{8, 8, 112, 72}));
}

TEST(PreProcess, WaveletsFilterWhatTheSharpeningReads) {
  // The filter window and two pixels more on the left and top, where there is room, and three on the right
  // and bottom, within the frame.
  const Nv21Buffer image = randomImage({160, 100}, 3);
  const struct {
    Rect crop;
    Rect filtered;
  } cases[] = {
      {{30, 20, 100, 60}, {22, 12, 117, 77}},  // window {24, 14, 112, 72}
      {{4, 4, 100, 60}, {0, 0, 117, 77}},      // at the top left corner
      {{56, 36, 100, 60}, {46, 26, 114, 74}},  // at the bottom right corner
  };
  // In the last case the filter window is moved back to column 48 to end at 160. Two pixels more
  // put the left side at 46, and the frame cuts off the three on the right: 160 - 46 = 114.
  for (const auto& test : cases) {
    Pipeline pipeline(image, test.crop);
    pipeline.ctx->tuning.swt_filter = {.enable = 1,
                                       .enable_ref = 1,
                                       .thr = {40, 40, 40},
                                       .slope = {256, 256, 256, 256, 256, 256},
                                       .thr_ref = {40, 40, 40},
                                       .slope_ref = {256, 256, 256, 256, 256, 256},
                                       .filter_level = 3,
                                       .filter_level_ref = 3};
    ASSERT_OK(arx_vexa_sr_preprocess(pipeline.params, *pipeline.ctx));
    const ConstPlane<uint8_t> copy = pipeline.ctx->frames[0].luma;
    // Starts inside out, so that the first changed pixel sets every side. If nothing changes, the
    // width comes out as -160 and the comparison fails. The noise makes the filter alter some
    // pixel along each edge of its area, so the box shows how far it reaches.
    Rect changed{image.luma.width, image.luma.height, 0, 0};
    int right = 0, bottom = 0;
    for (int y = 0; y < copy.height; ++y) {
      for (int x = 0; x < copy.width; ++x) {
        if (copy.at(x, y) == image.luma.at(x, y)) continue;
        changed.left = std::min(changed.left, x);
        changed.top = std::min(changed.top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
      }
    }
    changed.width = right - changed.left;
    changed.height = bottom - changed.top;
    EXPECT_EQ(changed, test.filtered) << test.crop;
  }
}

// Frame 0 has threshold 0, so it must come out whole although its filters are on: a pixel that no
// step copied would show. The changed luma of frame 1, the reference, proves that the Haar filter
// ran.
TEST(PreProcess, CopiesWhatNoFilterWrites) {
  const Nv21Buffer image = randomImage({160, 120}, 1);
  Pipeline pipeline(image, {40, 30, 82, 62});
  pipeline.ctx->tuning.pre_proc_cnf = {.ref_enable = 1, .non_ref_enable = 1};  // on, with nothing to do
  pipeline.ctx->tuning.haar = {.enable = 1, .thr = 0, .thr_ref = 40, .mode = 1};
  ASSERT_OK(arx_vexa_sr_preprocess(pipeline.params, *pipeline.ctx));
  EXPECT_TRUE(sameImage(pipeline.ctx->frames[0], image));
  EXPECT_TRUE(samePlane(pipeline.ctx->frames[1].chroma, image.chroma));
  EXPECT_FALSE(samePlane(pipeline.ctx->frames[1].luma, image.luma));
}

// The window is only 20 x 20 in a frame of 240 x 202, and the whole chroma plane is compared, so
// chroma copied only around the window would fail.
TEST(PreProcess, HaarFilteredFramesKeepTheirColourFarFromTheWindow) {
  const Nv21Buffer image = randomImage({240, 202}, 1);
  Pipeline pipeline(image, {110, 90, 20, 20});
  pipeline.ctx->tuning.haar = {.enable = 1, .thr = 40, .thr_ref = 40, .mode = 1};
  ASSERT_OK(arx_vexa_sr_preprocess(pipeline.params, *pipeline.ctx));
  EXPECT_TRUE(samePlane(pipeline.ctx->frames[0].chroma, image.chroma));
}

// The face starts at (380, 200), outside the window that starts at (400, 220), and the speck lies
// in both. The median replaces the speck by its flat surroundings, 140, in the context's copy,
// while the caller's image keeps 200.
TEST(PreProcess, SkinMedianFindsItsFaceInTheWindowAndSparesTheFrame) {
  Nv21Buffer image = flatImage({640, 400}, 140, 155, 108);
  const Point speck{500, 300};
  image.luma.at(speck.x, speck.y) = 200;
  Pipeline pipeline(image, {400, 220, 198, 150});
  pipeline.frame.faces = {1, {{{380, 200, 240, 190}}}};
  pipeline.ctx->tuning.swt_filter = {.enable = 1, .filter_level = 2};
  pipeline.ctx->tuning.skin_median = {1, {10, 255, 255}};  // in faces only
  ASSERT_OK(arx_vexa_sr_preprocess(pipeline.params, *pipeline.ctx));
  EXPECT_EQ(pipeline.ctx->frames[0].luma.at(speck.x, speck.y), 140);
  EXPECT_EQ(image.luma.at(speck.x, speck.y), 200);
}

TEST(FeatureTrack, LeavesOutTheCornersOnFaces) {
  const Nv21Buffer image = Scene({240, 180}).shoot();
  arx_vexa_buffer_t frame = frameRecord(image.size(), {}, 1, image.luma.data);
  // Each call tracks with a fresh state, so the second result depends only on the frame. The frame
  // is captured by reference, and the face set later counts.
  const auto cornersOf = [&] {
    TrackingState tracker;
    arx_vexa_corners_t corners;
    EXPECT_OK(arx_vexa_feature_track({frame, true}, tracker, corners));
    return corners;
  };
  const arx_vexa_corners_t all = cornersOf();
  // The checks below read the first two corners, so they must exist.
  ASSERT_GT(all.count, 20);

  // The first corner lies on this face's right and bottom edge.
  frame.faces = {1, {{{static_cast<int>(all.points[0].x) - 2, static_cast<int>(all.points[0].y) - 2, 2, 2}}}};
  const arx_vexa_corners_t rest = cornersOf();
  EXPECT_EQ(rest.count, all.count - 1);
  EXPECT_EQ(rest.points[0], all.points[1]);
}

// The partner is never the reference, frame 2, even when no other frame is valid: the last case
// gives nothing. Where several frames are valid the choice is fixed: 4 among 1, 3 and 4, and 6
// rather than 7.
TEST(CoreFusion, NoisePartnerIsAlwaysAValidFrame) {
  EXPECT_EQ(chooseNoisePartner({1, 1, 1, 1, 1}, 5, 2), 0);
  EXPECT_EQ(chooseNoisePartner({0, 1, 1, 1, 1}, 5, 2), 4);
  EXPECT_EQ(chooseNoisePartner({0, 0, 1, 1, 0}, 5, 2), 3);
  EXPECT_EQ(chooseNoisePartner({1, 0, 1, 0}, 4, 2), 0);
  EXPECT_EQ(chooseNoisePartner({0, 0, 1, 0, 0, 0, 1, 1}, 8, 2), 6);
  EXPECT_EQ(chooseNoisePartner({0, 0, 1}, 3, 2), std::nullopt);
}

// Computes the weights first with one call per step over the whole map, then again in three strips
// by vkt_smartfusion_thread. Both must agree to the last bit, also where strips meet.
TEST(CoreFusion, IndependentStripsGiveTheWeightsOfTheWholeMap) {
  const Nv21Buffer image = Scene({240, 80}).shoot();
  Pipeline pipeline(image, image.luma.bounds());
  arx_vexa_private_t& ctx = *pipeline.ctx;
  arx_vexa_sr_result_t result;
  ASSERT_OK(arx_vexa_sr_preprocess(pipeline.params, ctx));
  pipeline.init();
  ASSERT_OK(arx_vexa_sr_reference(result, ctx));
  ctx.noise.noise_weights = {4096, 4096, 4096};
  ctx.tuning.noise_level = 17;

  // The frame is accumulated three pixels off its place, so that the errors, and with them the
  // weights, vary over the map.
  vkt_accumulate_wrapper({image, ctx.out_data, ctx.gridMapping({.tx = 3 * kPositionOne})});
  vkt_measureFrameError_wrapper({ctx.out_data, ctx.error_maps[0]}, ctx);
  vkt_errorFilter_thread(ctx.error_maps[0], ctx, {});
  vkt_computeBlendWeight_thread(ctx, {});
  const auto whole = copyOf(ctx.weight_map.view());
  const auto [least, most] = std::ranges::minmax(std::span(whole.data, ctx.map.area()));
  // A constant map would be equal in strips even if their borders were handled wrongly.
  ASSERT_LT(least, most);

  // Wipes the first result, so that rows which no strip writes do not pass as correct.
  fillPlane(ctx.weight_map.view(), 1);
  ASSERT_OK(vkt_create_threads_and_wait(
      3, [&](vexa_pthread_arg_t thread) { return vkt_smartfusion_thread(ctx.out_data, ctx, thread); }));
  EXPECT_TRUE(samePlane(ctx.weight_map, whole));
}

// A 400 x 300 frame on a grid 32/21 as fine: 609 x 456 fused pixels lie on it, and the grid's rounding adds 7
// columns and 4 rows beyond, where the resampled frames repeat their edges. The chroma filter must meet the
// frame's edges as the colour's: a ramp there comes through it.
TEST(PostProcess, FiltersTheFusedChromaUpToTheFramesEdges) {
  const Nv21Buffer image = flatImage({400, 300}, 0);
  for (const PipelineVersion version : {PipelineVersion::kFirst, PipelineVersion::kSecond}) {
    Pipeline pipeline(image, image.luma.bounds(), version);
    arx_vexa_private_t& ctx = *pipeline.ctx;
    ctx.tuning.cnf = {.thr = {4, 2, 1}, .enable = 1};
    pipeline.init();
    // 400 * 32 / 21 is 609.5, of which 609 columns count; 300 * 32 / 21 is 457.1, of which 456
    // rows count, an even number for the chroma.
    const Size size = ctx.plane_a.size(), onFrames = ctx.fusedOnFrames();
    ASSERT_EQ(size, (Size{616, 460}));
    ASSERT_EQ(onFrames, (Size{609, 456}));

    // V rises across and U down by 3 a pair up to the frame's edges, and stays beyond.
    const auto ramp = [&](int x, int y) {
      return x % 2 ? 20 + 3 * std::min(y, onFrames.height / 2 - 1)
                   : 20 + 3 * std::min(x / 2, onFrames.width / 2);
    };
    const PlaneBuffer<uint8_t> chroma = makePlane<uint8_t>(ctx.plane_a.chroma.size(), ramp);
    // Post-processing reads the fused image from plane_a and writes to out_data, so the ramp can
    // be put in without any fusion.
    copyPlane(chroma, ctx.plane_a.chroma);
    ASSERT_OK(arx_vexa_post(ctx));
    for (int y = 0; y < onFrames.height / 2; ++y) {
      for (int x = 0; x < onFrames.width; ++x) {
        ASSERT_LE(std::abs(ctx.out_data.chroma.at(x, y) - chroma.at(x, y)), 1)
            << (version == PipelineVersion::kFirst ? "first" : "second") << " engine, byte " << x << ", row "
            << y;
      }
    }
  }
}

// The output is filled with 1 beforehand, which shows who wrote it. The first engine brings the
// luma 90 over from plane_a. The second leaves the luma at 1 and has a plane_b of full size
// instead. Both bring over the chroma.
TEST(PostProcess, LeavesTheLumaToTheMultiScaleFilterOnlyWhereThereIsOne) {
  const Nv21Buffer image = flatImage({64, 48}, 0);
  for (const PipelineVersion version : {PipelineVersion::kFirst, PipelineVersion::kSecond}) {
    Pipeline pipeline(image, image.luma.bounds(), version);
    arx_vexa_private_t& ctx = *pipeline.ctx;
    ctx.tuning.enf_postproc_y.enable = 1;
    pipeline.init();
    const Size size = ctx.out_data.size();
    copyImage(flatImage(size, 90, 100, 110), ctx.plane_a);
    copyImage(flatImage(size, 1, 1, 1), ctx.out_data);
    ASSERT_OK(arx_vexa_post(ctx));
    const bool isFirst = version == PipelineVersion::kFirst;
    EXPECT_TRUE(sameImage(ctx.out_data, flatImage(size, isFirst ? 90 : 1, 100, 110)));
    EXPECT_EQ(ctx.plane_b.size(), isFirst ? Size{} : size);
  }
}

// Five taps with a map choose the map-driven kernel, and without one the plain separable kernel.
// Seven and nine taps have kernels of their own that take no map, so the one passed must make no
// difference.
TEST(PostProcess, TheTapsAndTheMapChooseTheSharpeningKernel) {
  constexpr Size kSize{52, 16};
  constexpr arx_vexa_sharpen_params_t kPass{.coefs = {16, 112, 256, 112, 16}, .coring = 2, .level = 40};
  constexpr SharpenStrength kStrength{kPass.coring, kPass.level};
  constexpr LumaThresholds kDark{30, 60, 90};
  constexpr std::array<int16_t, 9> kNineTaps{8, 24, 56, 104, 128, 104, 56, 24, 8};
  const Nv21Buffer image = randomImage(kSize, 1);
  const auto map = flatPlane<uint16_t>(halfMapSize(kSize), kReferenceBlendWeight);
  ChromaLUT lut;
  lut.fill(200);

  // The strips' output starts at 1 and the whole one at 2, so a pixel that neither run writes
  // fails the comparison. Three strips against one pass also reveal seams.
  const auto inStrips = [&](std::span<const int16_t> taps, ConstPlane<uint16_t> weightSum) {
    auto sharpened = flatPlane<uint8_t>(kSize, 1);
    EXPECT_OK(sharpenInStrips({image, sharpened, taps, kStrength, kDark, weightSum, lut}, 3));
    return sharpened;
  };
  const auto whole = flatPlane<uint8_t>(kSize, 2);
  const auto scratch = flatPlane<int16_t>(kSize, 0);
  const Rect all = Rect::of(kSize);

  // Each kernel overwrites the same plane, so its comparison must come before the next call.
  EdgeSharpenSep_process_5x5_MA_SF16(image, whole, all, scratch, lut, map, kPass, kDark);
  EXPECT_TRUE(samePlane(inStrips(kPass.coefs, map), whole));
  EdgeSharpenSep_process(image.luma, whole, all, scratch, kPass.coefs, kStrength, kDark);
  EXPECT_TRUE(samePlane(inStrips(kPass.coefs, {}), whole));
  EdgeSharpen_Sep_process_7x7(image.luma, whole, all, scratch, kStrength, kDark);
  EXPECT_TRUE(samePlane(inStrips(std::span(kNineTaps).subspan(1, 7), map), whole));
  EdgeSharpenSep_process(image.luma, whole, all, scratch, kNineTaps, kStrength, kDark);
  EXPECT_TRUE(samePlane(inStrips(kNineTaps, map), whole));
}

}  // namespace
}  // namespace arx::test
