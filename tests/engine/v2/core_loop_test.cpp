// The core loop and the post filter's runner against whole-plane models, which know of no bands or strips.
#include "engine/v2/core_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/v2/denominators.h"
#include "engine/v2/msne_runner.h"
#include "filtergraph/nodes/warp/bilinear.h"
#include "support/bilinear_model.h"
#include "support/blend_model.h"
#include "support/fused_frame.h"
#include "support/scene.h"
#include "support/status.h"
#include "support/weight_model.h"

namespace arx::test {
namespace {

using namespace FilterGraph;

constexpr size_t kLineMemory = 1 << 12;
constexpr int kReference = 5;

struct AddedFrame {
  int index;
  Pose pose;
  AffineTransform affine;  // roughly that pose; the weights see what it misses
  int blockSize;
};

// Lying 5, 2, 1 and 3 places from reference 5, the four frames each use another entry of wmult. tx
// and ty go by 32 to one unit of the pose: 1.5 matches 48 and -0.5 matches -16, while -60 for -2
// is a little off. Frame 3 has not moved yet is given a turn, so its weights meet a real mismatch.
constexpr AddedFrame kAddedFrames[] = {
    {0, {1.5, -2, 0}, {.tx = 48, .ty = -60}, 64},
    {3, {0, 0, 0}, {.b = -160, .tx = 64, .c = 160, .ty = -64}, Bilinear::kExact},
    {6, {-0.5, 1, 0}, {.a = 4100, .tx = -16, .ty = 32}, 64},
    {8, {0, 0, 0}, {}, 64},
};

struct Case {
  const char* what;
  Size frame;
  Rect crop;
  Size grid;
  int workers;
  int added;
  bool endsWithLastFrame;
  int tunedRefWeight = 204;
  // Equals the tuned weight unless that is out of range: the loop holds it to 1 to 255, so 300
  // counts as 255 and 0 as 1. A weight of at least 1 also keeps the sum that the picture is
  // divided by above 0.
  int refWeight = tunedRefWeight;
};

Nv21Buffer imageOf(ConstPlane<uint8_t> luma, ConstPlane<uint8_t> chroma) {
  return copyOf(ConstNv21{luma, chroma});
}

// Chroma has half the rows, but its two channels alternate within a row, so left and width stay
// the same: {10, 8, 100, 80} becomes {10, 4, 100, 40}. left has to be even, or the crop would
// start on the wrong channel.
Rect chromaRectOf(Rect luma) { return {luma.left, luma.top / 2, luma.width, luma.height / 2}; }

Nv21Buffer modelResized(ConstNv21 frame, const Case& one) {
  if (one.frame == one.grid) return copyOf(frame);
  return imageOf(resizeModel(frame.luma, one.crop, one.grid),
                 resizeModel(frame.chroma, chromaRectOf(one.crop), Nv21::chromaSize(one.grid), 2));
}

Nv21Buffer modelWarped(ConstNv21 frame, const Case& one, const AddedFrame& added) {
  // The transform's members are bound in their order of declaration, and map takes its first six
  // values in the same order; reordering either would mix up the axes.
  const auto [a, b, tx, c, d, ty] = added.affine;
  const PerspectiveTransform map{a, b, tx, c, d, ty};
  return imageOf(
      warpModel(frame.luma, one.crop, one.grid, 1, map, added.blockSize),
      warpModel(frame.chroma, chromaRectOf(one.crop), Nv21::chromaSize(one.grid), 2, map, added.blockSize));
}

void checkFusion(const Case& one) {
  const BlendParams tuning{
      .peak = 6, .wmult = {1, 2, 3, 5, 8}, .chromaDS = 2, .refWeight = one.tunedRefWeight};
  const Scene scene(one.frame);
  // The fill values make untouched buffers show. Without resizing, the loop has to leave resized
  // at 7, since it can blend the frame as it is. The sums start at UINT32_MAX, so the loop must
  // not add to what it finds there.
  const Nv21Buffer frame = scene.shoot({}, 3), resized = flatImage(one.grid, 7),
                   fused = flatImage(one.grid, 9);
  // Luma sums take grid.height rows and chroma sums half as many: 272 + 136 = 408 for the first
  // case.
  const auto sums = flatPlane<uint32_t>({one.grid.width, one.grid.height * 3 / 2}, UINT32_MAX);
  TaskScheduler scheduler(one.workers, kLineMemory, true);
  CoreLoop<uint32_t> loop(scheduler, tuning, one.frame, one.crop, {resized, fused, sums.data});
  ASSERT_OK(loop.setRefFrame(frame, kReference));

  const Nv21Buffer reference = modelResized(frame, one);
  EXPECT_TRUE(sameImage(resized, one.frame == one.grid ? flatImage(one.grid, 7) : copyOf(reference)));
  auto weightSum = flatPlane<uint16_t>(one.grid, one.refWeight);
  auto expected = BlendSums<uint32_t>::flat(one.grid, 0).plus(reference, weightSum.view());
  const auto denominators = flatPlane<uint16_t>(halfOf(one.grid), 0);

  for (int i = 0; i < one.added; ++i) {
    const AddedFrame& added = kAddedFrames[i];
    const Nv21Buffer next = scene.shoot(added.pose, 3, 2 + i), warped = modelWarped(next, one, added);
    ASSERT_OK(loop.addFrame(added.affine, next, added.index, one.endsWithLastFrame && i == one.added - 1));

    // The denominators are worked out from the first added frame and kept for the later ones.
    if (i == 0) {
      ASSERT_OK(fillDenom(scheduler, reference.luma, warped.luma, tuning.peak, denominators));
    }
    // The gap to the reference is capped at 4, the last index of wmult: frame 0 is 5 away and gets
    // 8, frame 6 is 1 away and gets 2.
    const int wmult = tuning.wmult[std::min(std::abs(added.index - kReference), 4)];
    const auto map = modelWeights(warped, reference, denominators, one.refWeight, wmult, tuning.chromaDS);
    EXPECT_TRUE(samePlane(loop.weightMap(), map)) << "frame " << added.index;

    const auto weights = resizeModel<uint8_t>(map, map.bounds(), one.grid);
    expected = expected.plus(warped, weights.view());
    weightSum =
        makePlane<uint16_t>(one.grid, [&](int x, int y) { return weightSum.at(x, y) + weights.at(x, y); });
  }
  // addFrame has already divided the sums if it was told that its frame is the last; otherwise
  // dividing is a step of its own.
  if (!one.endsWithLastFrame) {
    ASSERT_OK(loop.normalizeOutput());
  }
  EXPECT_TRUE(samePlane(loop.weightSum(), weightSum));
  EXPECT_TRUE(sameImage(fused, expected.dividedBy(weightSum)));
}

TEST(CoreLoop, GivesTheWeightedMeanOfTheModel) {
  // With no added frame, endsWithLastFrame has to be false, as there is no addFrame call to carry
  // the flag.
  constexpr Case kCases[] = {
      {"tall enough for warp bands", {120, 200}, {8, 10, 100, 180}, {152, 272}, 4, 4, true},
      {"the last frame left out", {120, 100}, {10, 8, 100, 80}, {152, 120}, 8, 3, false},
      {"the first frame is the last", {64, 48}, {0, 0, 64, 48}, {96, 72}, 4, 1, true},
      {"no resizing", {144, 44}, {0, 0, 144, 44}, {144, 44}, 4, 2, true},
      {"the reference alone", {64, 48}, {20, 20, 16, 4}, {24, 4}, 4, 0, false},
      {"a weight beyond a byte", {64, 48}, {0, 0, 64, 48}, {96, 72}, 4, 1, false, 300, 255},
      {"a weight of nothing", {64, 48}, {0, 0, 64, 48}, {96, 72}, 4, 1, true, 0, 1},
  };
  for (const Case& one : kCases) {
    SCOPED_TRACE(one.what);
    checkFusion(one);
  }
}

// A burst may end on a frame that is blended and normalised in one pass, or on one that is not blended, after
// which the complete sums are divided. Both must give the same picture, or the second comes out darker.
TEST(CoreLoop, BothWaysOfEndingABurstGiveTheSamePicture) {
  constexpr Size kFrame{120, 100}, kGrid{152, 120};
  constexpr Rect kCrop{10, 8, 100, 80};
  const BlendParams tuning{.peak = 6, .wmult = {1, 2, 3, 5, 8}, .chromaDS = 2, .refWeight = 204};
  const Scene scene(kFrame);
  const Nv21Buffer reference = scene.shoot({}, 3);
  const auto fuse = [&](bool blendsTheLast) {
    const Nv21Buffer resized = flatImage(kGrid, 7);
    Nv21Buffer fused = flatImage(kGrid, 9);
    const auto sums = flatPlane<uint32_t>({kGrid.width, kGrid.height * 3 / 2}, 0);
    TaskScheduler scheduler(4, kLineMemory, true);
    CoreLoop<uint32_t> loop(scheduler, tuning, kFrame, kCrop, {resized, fused, sums.data});
    EXPECT_OK(loop.setRefFrame(reference, kReference));
    for (int i = 0; i < 2; ++i) {
      const AddedFrame& added = kAddedFrames[i];
      EXPECT_OK(loop.addFrame(added.affine, scene.shoot(added.pose, 3, 2 + i), added.index,
                              blendsTheLast && i == 1));
    }
    if (!blendsTheLast) {
      EXPECT_OK(loop.normalizeOutput());
    }
    return fused;
  };
  EXPECT_TRUE(sameImage(fuse(false), fuse(true)));
}

// Every tuning value differs from its neighbours, and the hue table and the chroma vary everywhere, so that
// one in the wrong place shows.
TEST(MSNERunner, FiltersAsTheModelDoesOnAnyNumberOfWorkers) {
  constexpr Size kSize{88, 52};
  MSNoiseEdgeGraph settings({}, {}, "");
  tuneForMotion(settings);
  // The model reads its tuning from settings and the runner from this struct, so a value changed
  // in tuneForMotion has to be changed here too.
  const arx_vexa_enf_params_t tuning{.thr0_sb = {12, 20, 6},  // the same values
                                     .slp0_sb = {200, 120, 230},
                                     .sln0_sb = {100, 150, 80},
                                     .thr1_sb = {40, 70, 18},
                                     .slp1_sb = {250, 180, 256},
                                     .sln1_sb = {60, 90, 30},
                                     .bright_adapt = {60, 7, 8},
                                     .coring = {8, 20, 4, 9},
                                     .haloadapt = {10, 5, 14, 3, 90, 125, 70, 200},
                                     .totalgain = {120, 350, 50, 200}};

  const Nv21Buffer fused = imageOf(Scene(kSize).shoot({}, 4).luma, randomPlane(Nv21::chromaSize(kSize), 1));
  const auto weightSum = randomPlane<uint16_t>(kSize, 2, 200, 800);
  const auto grain = randomPlane(kSize, 3, 124, 132);
  ChromaLUT hues;
  std::ranges::generate(hues, [random = Random(4)]() mutable { return random.between(40, 140); });
  // The 200 and 3 are the same two values that the runner is given below; they must change
  // together.
  const auto motion = modelMotionMap(weightSum, halfOf(kSize), {&hues, fused.chroma, 200, 3});
  settings.mMotionMap = motion;
  settings.mHueTable = &hues;

  // An empty plane means no dither, so the second round tries that path along with more workers.
  // motionMap starts at 0 and is filled by the runner itself, which shows that it derives the map
  // rather than being handed one.
  for (const auto& [workers, dither] : {std::pair{4, grain.view()}, {8, Plane<uint8_t>{}}}) {
    TaskScheduler scheduler(workers, kLineMemory, true);
    const auto motionMap = flatPlane(halfOf(kSize), 0), out = flatPlane(kSize, 0);
    const MSNERunner runner{scheduler, tuning, hues, 200, 3};
    ASSERT_OK(runner.run({fused, weightSum, dither, motionMap, out}));
    EXPECT_TRUE(samePlane(motionMap, motion)) << workers;
    EXPECT_TRUE(samePlane(out, edge_model::noiseAndEdge(fused, dither, settings))) << workers;
  }
}

}  // namespace
}  // namespace arx::test
