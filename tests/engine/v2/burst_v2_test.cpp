// Whole bursts through the exported functions and the second-generation engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <future>
#include <numeric>
#include <span>
#include <string>
#include <thread>
#include <utility>

#include "image/coarse_map.h"
#include "runtime/text.h"
#include "sharpen/single_scale/unsharp_mask.h"
#include "support/client.h"
#include "support/dumps.h"
#include "support/environment.h"
#include "support/noise_model.h"
#include "support/picture_quality.h"
#include "tuning/selection.h"
#include "tuning/sets.h"

namespace arx::test {
namespace {

using namespace std::chrono_literals;

constexpr int kBoard = 12;
constexpr Size kFrame{384, 320};  // smaller ones have too few corners to register
constexpr int kIso = kUnzoomed.info.iso_modes;

const Scene& scene() {
  static const Scene theScene(kFrame);
  return theScene;
}

// Shot once, as the whole burst serves many tests. A test that spoils frames does so on copies
// from framesOf and not on these, or later tests would get other input.
const Burst& noisyBurst() {
  static const Burst burst = shootBurst(scene(), {.count = kMaxFrames, .noise = 6});
  return burst;
}

// Copies the frames but leaves part.poses empty, so tests look poses up in noisyBurst() by the
// record's refFrameIndex. That works because they ask for frames from 0 on; another first would
// shift the indices.
Burst framesOf(const Burst& burst, int first, int count) {
  Burst part;
  for (int i = first; i < first + count; ++i) part.frames.push_back(copyOf(burst.frames[i]));
  return part;
}

// Averages 7 pixels across and 7 down, as a shaking hand would.
void smear(Plane<uint8_t> luma) {
  // Two passes, across and then down, give the 7 by 7 mean with 14 reads a pixel rather than 49.
  // Each pass fills a plane of its own before it is copied back, so that no sum takes in samples
  // already smeared in that direction.
  for (const Point step : {Point{1, 0}, Point{0, 1}}) {
    const auto smeared = makePlane(luma.size(), [&](int x, int y) {
      // Starting at 3 makes the division by 7 round to the nearest: a sum of 11 gives 14 / 7 = 2,
      // where plain division would give 1.
      int sum = 3;
      for (int k = -3; k <= 3; ++k) sum += luma.clampedAt(x + k * step.x, y + k * step.y);
      return sum / 7;
    });
    copyPlane(smeared.view(), luma);
  }
}

// Googletest makes a new fixture for each test, so the board is set before each body runs. Tests
// that need another board put a ScopedProperty of their own on the same name inside the body.
class SecondGeneration : public testing::Test {
  ScopedProperty mBoard{"vexa.targetBoard", std::to_string(kBoard)};
};

TEST_F(SecondGeneration, BurstsOfAnyLengthAreFusedAndCleanerThanOneFrame) {
  double ofOneFrame = 0;
  // The single frame must come first, as its quality is the bar that the longer bursts have to
  // beat by 1 dB.
  for (const int count : {1, 2, 5, 6, kMaxFrames}) {
    VexaDebugInfo record{};
    const Nv21Buffer fused = fuse(framesOf(noisyBurst(), 0, count), kUnzoomed, &record);
    EXPECT_EQ(record.valid_num, count);
    // The mask has a bit for each of the first eight frames at most, so a count of 6 gives
    // 0b111111 and a count above 8 gives 0xFF.
    EXPECT_EQ(record.blentFramesIdBitMask, (1 << std::min(count, 8)) - 1);

    // The fused picture has the geometry of the reference, which the engine picks itself, so the
    // truth is shot from the pose of the frame that the record names.
    const Nv21Buffer truth = truthOf(scene().shoot(noisyBurst().poses[record.refFrameIndex]));
    const double quality = psnr(fused.luma, truth.luma);
    if (count == 1) ofOneFrame = quality;
    EXPECT_GT(quality, count == 1 ? 30 : ofOneFrame + 1) << count;
    EXPECT_GT(psnr(fused.chroma, truth.chroma), 32) << count;
  }
}

// However noisy the frames, noise as strong as their ISO says, in luma and in chroma, must not pass for
// motion: in a still scene every frame keeps most of the weight of the reference. Board 12 has a low fixed
// blend peak at 1x, and board 14 the curves of every other set.
TEST_F(SecondGeneration, NoiseAsStrongAsTheIsoSaysIsNotTakenForMotion) {
  constexpr int kCount = 8, kRefWeight = 204;
  for (const char* board : {"12", "14"}) {
    const ScopedProperty chosen("vexa.targetBoard", board);
    for (const int iso : {400, 900, 1600}) {
      const Burst burst = shootBurst(scene(), {.count = kCount, .noise = 0.2 * std::sqrt(iso)});
      const Dumps dumps;
      VexaDebugInfo record{};
      fuse(burst, {.info = {1.0f, iso}}, &record);
      for (int frame = 0; frame < kCount; ++frame) {
        if (frame == record.refFrameIndex) continue;
        const std::string weights = dumps.read(formatText("weight_%03d.dat", frame));
        ASSERT_FALSE(weights.empty());
        // The dump holds one weight a byte. A plain char may be signed, so without the cast a
        // weight of 204 would be added as -52.
        const double mean =
            std::accumulate(weights.begin(), weights.end(), 0.0,
                            [](double sum, char w) { return sum + static_cast<uint8_t>(w); }) /
            static_cast<double>(weights.size());
        EXPECT_GT(mean, 0.8 * kRefWeight) << "board " << board << ", ISO " << iso << ", frame " << frame;
      }
    }
  }
}

// Faint colour next to grey is what chroma filters bleed first. The result's own filter of board 12 takes
// some of it in poor light; the frames' filter must take no more.
TEST_F(SecondGeneration, FaintColourKeepsItsSaturationInPoorLight) {
  constexpr int kCount = 8, kIso = 1600, kFade = 3;
  constexpr double kLeastKept = 0.85;  // of the faded colour
  // Brings each chroma sample to a third of its distance from neutral. The division drops the
  // remainder on either side, so +10 becomes +3 and -10 becomes -3.
  const auto fade = [](Nv21Buffer frame) {
    for (int y = 0; y < frame.chroma.height; ++y) {
      for (uint8_t& sample : std::span(frame.chroma.row(y), frame.chroma.width)) {
        sample = static_cast<uint8_t>(kNeutralChroma + (sample - kNeutralChroma) / kFade);
      }
    }
    return frame;
  };
  Burst burst = shootBurst(scene(), {.count = kCount, .noise = 0.2 * std::sqrt(kIso)});
  // Fading after the shot weakens the chroma noise along with the colour. The truth goes through
  // the same fade, so a slope of 1 would mean that no colour was lost.
  for (Nv21Buffer& frame : burst.frames) frame = fade(std::move(frame));
  VexaDebugInfo record{};
  const Nv21Buffer fused = fuse(burst, {.info = {1.0f, kIso}}, &record);
  const Nv21Buffer truth = fade(scene().shoot(burst.poses[record.refFrameIndex]));

  // The slope of the picture's chroma on the truth's, inside areas of one colour.
  constexpr int kReach = 4;  // samples of the same channel either side, and rows above and below
  // Least squares through the origin: the slope is the sum of truth times result over the sum of
  // truth squared, both measured from neutral. If the truth is 10 off neutral and the result 9,
  // the slope is 0.9. Summing the products with their signs lets noise cancel out, which a mean of
  // absolute distances would not.
  double along = 0, squared = 0;
  for (int y = kReach; y < truth.chroma.height - kReach; ++y) {
    // The two chroma channels alternate along a row, so four samples of one channel span eight
    // columns, and the inner loop moves by 2 to compare like with like.
    for (int x = 2 * kReach; x < truth.chroma.width - 2 * kReach; ++x) {
      const int value = truth.chroma.at(x, y);
      bool flat = true;
      for (int dy = -kReach; dy <= kReach && flat; ++dy) {
        for (int dx = -2 * kReach; dx <= 2 * kReach && flat; dx += 2) {
          flat = truth.chroma.at(x + dx, y + dy) == value;
        }
      }
      if (!flat) continue;
      along += (value - kNeutralChroma) * (fused.chroma.at(x, y) - kNeutralChroma);
      squared += (value - kNeutralChroma) * (value - kNeutralChroma);
    }
  }
  ASSERT_GT(squared, 0);
  EXPECT_GT(along / squared, kLeastKept);
}

TEST_F(SecondGeneration, FlatBurstStaysFlatOnEveryKindOfBoardAndZoom) {
  Burst burst;
  for (int i = 0; i < 2; ++i) burst.frames.push_back(flatImage({700, 541}, 150, 90, 170));
  const Size size{161, 99};
  const std::pair<const char*, float> cases[] = {{"6", 1.51f},  {"12", 3.0f},  {"14", 1.0f}, {"9", 8.0f},
                                                 {"22", 19.0f}, {"36", 27.0f}, {"12", 32.0f}};
  for (const auto& [number, zoom] : cases) {
    const ScopedProperty board("vexa.targetBoard", number);
    // The output starts out filled with 1, so a pixel that the engine leaves unwritten shows in
    // the comparison.
    const Nv21Buffer output = flatImage(size, 1);
    ASSERT_EQ(fuseInto(output, burst, {.info = {zoom, 400}}), TARNIK_OK) << zoom;
    EXPECT_TRUE(sameImage(output, flatImage(size, 150, 90, 170))) << zoom;
  }
}

TEST_F(SecondGeneration, TheOnlySharpFrameBecomesTheReference) {
  constexpr int kCount = 9;
  Burst smeared = framesOf(noisyBurst(), 0, kCount);
  for (const Nv21Buffer& frame : smeared.frames) smear(frame.luma);
  for (const int sharp : {0, 7, kCount - 1}) {
    Burst burst = framesOf(smeared, 0, kCount);
    // Only this frame gets its sharp original back. The rest stay smeared, yet they must still
    // count as valid: blur decides the reference, not which frames are blended.
    copyImage(noisyBurst().frames[sharp], burst.frames[sharp]);
    VexaDebugInfo record{};
    const Nv21Buffer fused = fuse(burst, kUnzoomed, &record);
    EXPECT_EQ(record.refFrameIndex, sharp);
    EXPECT_EQ(record.valid_num, kCount) << sharp;
    const Nv21Buffer truth = truthOf(scene().shoot(noisyBurst().poses[sharp]));
    EXPECT_GT(psnr(fused.luma, truth.luma), 30) << sharp;
  }
}

// The score comes from the first five frames, whether or not the reference is among them.
TEST_F(SecondGeneration, ALargeFaceIsScoredWhereverTheReferenceIs) {
  constexpr int kCount = 6;
  __srface face{-400, -400, 400, 400, {}};
  __srfacelist faces{1, &face};
  // Frame 2 is among the first five and frame 5 is not. Both must give exactly one line in the
  // log, so the face is scored once a burst.
  for (const int sharp : {2, kCount - 1}) {
    const Burst burst = framesOf(noisyBurst(), 0, kCount);
    for (int i = 0; i < kCount; ++i) {
      if (i != sharp) smear(burst.frames[i].luma);
    }
    const LogCapture log;
    VexaDebugInfo record{};
    fuse(burst, {.info = kUnzoomed.info, .faces = &faces}, &record);
    EXPECT_EQ(record.refFrameIndex, sharp);
    EXPECT_EQ(record.valid_num, kCount) << sharp;
    EXPECT_EQ(log.count("Face 0 ("), 1) << sharp;
  }
}

TEST_F(SecondGeneration, ASpoiltFrameCostsOnlyItself) {
  constexpr int kCount = 7;
  const Nv21Buffer dark = flatImage(kFrame, 16), snow = randomImage(kFrame, 1);
  for (const int spoilt : {0, 3, 4, 5, kCount - 1}) {
    const Client client(kCount);
    Burst others;
    for (int i = 0; i < kCount; ++i) {
      const Nv21 frame = noisyBurst().frames[i];
      // Even places get a flat dark frame and odd ones random snow, so neither kind shows the
      // scene. Places 0, 4 and 6 are dark, 3 and 5 are snow.
      client.add(clientImage(i != spoilt ? frame : i % 2 ? snow : dark), kUnzoomed.info);
      if (i != spoilt) others.frames.push_back(copyOf(frame));
    }
    const Nv21Buffer output = flatImage(kFrame, 1);
    ASSERT_EQ(client.process(output), TARNIK_OK);
    // All seven bits less that of the spoilt frame: for frame 3, 127 - 8 = 0b1110111.
    EXPECT_EQ(client.debugRecord().blentFramesIdBitMask, (1 << kCount) - 1 - (1 << spoilt));
    EXPECT_GT(psnr(output.luma, fuse(others, kUnzoomed).luma), 42) << spoilt;
  }
}

// At this zoom the grid covers less than the zoom window, and by enough to change the sampling step. Only
// frame 0's record is told so; the grain must not follow it.
TEST_F(SecondGeneration, TheReferenceGivesTheSamePictureFromAnyPlaceInTheBurst) {
  constexpr Shot kShot{.info = {1.73f, kIso}};
  Burst burst = framesOf(noisyBurst(), 0, 2);
  // With its luma flat, frame 1 cannot be the reference, so frame 0 is, and the swap below moves
  // the reference to index 1 while the content of the burst stays the same.
  fillPlane(burst.frames[1].luma, 16);
  const Nv21Buffer asFirst = fuse(burst, kShot);
  std::swap(burst.frames[0], burst.frames[1]);
  EXPECT_TRUE(sameImage(fuse(burst, kShot), asFirst));
}

TEST_F(SecondGeneration, AFrameOfAnotherIsoIsLeftOut) {
  const Client client(3);
  // All three frames are the same picture, so nothing but the ISO, off by 1 in the middle, can
  // keep one out.
  for (const int iso : {kIso, kIso + 1, kIso}) client.add(clientImage(noisyBurst().frames[0]), {1.0f, iso});
  ASSERT_EQ(client.process(flatImage(kFrame, 1)), TARNIK_OK);
  EXPECT_EQ(client.debugRecord().blentFramesIdBitMask, 0b101);
}

// On a board whose blend is of the most forgiving kind.
TEST_F(SecondGeneration, AMovingSubjectLeavesNoGhost) {
  const ScopedProperty board("vexa.targetBoard", "14");
  expectNoGhost(scene(), [](const VexaDebugInfo& record) { return int{record.refFrameIndex}; });
}

TEST_F(SecondGeneration, BytesDependNeitherOnWorkersNorOnPausesNorOnOtherInstances) {
  const Burst burst = framesOf(noisyBurst(), 0, 6);
  copyImage(burst.frames[0], burst.frames[5]);  // of equals the first is chosen, so the last frame is blended
  VexaDebugInfo record{};
  const Nv21Buffer expected = fuse(burst, kUnzoomed, &record);
  ASSERT_EQ(record.valid_num, 6);
  {
    const ScopedProperty chip("ro.chipname", "MEBRO9");
    Shot slow = kUnzoomed;
    slow.pause = [](int) { std::this_thread::sleep_for(10ms); };
    // The other instance runs on the same burst in its own thread, with pauses. The future is
    // declared after slow and chip, and one from std::async waits for its thread when destroyed,
    // so the thread cannot outlive what it uses.
    auto beside = std::async(std::launch::async, [&] { return fuse(burst, slow); });
    EXPECT_TRUE(sameImage(fuse(burst, kUnzoomed), expected));
    EXPECT_TRUE(sameImage(beside.get(), expected));
  }

  // The output comes only when all frames are blended.
  const Client client(6);
  for (const Nv21Buffer& frame : burst.frames) client.add(clientImage(frame), kUnzoomed.info);
  while (client.debugRecord().valid_num == 0) std::this_thread::sleep_for(2ms);
  const Nv21Buffer late = flatImage(kFrame, 1);
  ASSERT_EQ(client.process(late), TARNIK_OK);
  EXPECT_TRUE(sameImage(late, expected));
}

TEST_F(SecondGeneration, DebugRecordTellsOfTheFramesAndTheTuning) {
  const Burst burst = framesOf(noisyBurst(), 0, 6);
  for (const int i : {0, 1, 2, 4, 5}) smear(burst.frames[i].luma);
  // A black frame has no detail, so its blur score is 0, and it cannot be aligned, so its error
  // reaches 3 and it is not blended. Bit 1 is therefore missing from 0b111101.
  fillPlane(burst.frames[1].luma, 0);
  VexaDebugInfo record{}, capped{};
  const Nv21Buffer fused = fuse(burst, kUnzoomed, &record);

  EXPECT_EQ(record.refFrameIndex, 3);
  EXPECT_EQ(record.valid_num, 5);
  EXPECT_EQ(record.blentFramesIdBitMask, 0b111101);
  EXPECT_EQ(record.affine_error[3], 0);
  EXPECT_GE(record.affine_error[1], 3);
  EXPECT_EQ(record.blur_scores[1], 0);
  for (const int i : {0, 2, 4}) {
    EXPECT_TRUE(record.affine_error[i] > 0 && record.affine_error[i] < 3) << i;
    EXPECT_TRUE(record.blur_scores[i] > 0 && record.blur_scores[i] < record.blur_scores[3]) << i;
  }
  EXPECT_EQ(record.ff_motion, 0);

  const arx_vexa_tuning_set_t& set = get_tuning_set(kBoard);
  arx_vexa_tuning_t tuning;
  ChromaTables tables;
  get_tuning(kBoard, 1.0f, kIso, tuning, tables);
  EXPECT_EQ(record.short_iso, kIso);
  EXPECT_EQ(record.long_iso, kIso);
  EXPECT_EQ(static_cast<uint32_t>(record.tuning_version), set.stamp);
  EXPECT_EQ((arx_vexa_dgain_params_t{record.startBV, record.endBV, record.dgainMin, record.dgainMax,
                                     record.chroma_dgainMin, record.chroma_dgainMax}),
            set.dgain);
  EXPECT_EQ(std::to_array(record.enf_postproc_y), std::bit_cast<EnfValues>(tuning.enf_postproc_y));

  const ScopedProperty cap("persist.vexa.maxblendframes", "1");
  // The cap changes what the record tells and not the picture: the bytes stay the same while
  // valid_num drops from 5 to 1 and the mask keeps just the reference's bit.
  EXPECT_TRUE(sameImage(fuse(burst, kUnzoomed, &capped), fused));
  EXPECT_EQ(capped.valid_num, 1);
  EXPECT_EQ(capped.blentFramesIdBitMask, 1 << 3);
}

TEST_F(SecondGeneration, TheTuningChoosesThePostFilterAndEveryStepIsDumped) {
  const Burst burst = framesOf(noisyBurst(), 0, 2);
  for (const bool multiScale : {true, false}) {
    std::vector<Nv21Buffer> outputs;
    for (const bool dither : {true, false}) {
      const Dumps dumps;
      dumps.root.write("/data/vexa/1x/enf_postproc_y_settings.txt", multiScale ? "0 1\n" : "0 0\n");
      dumps.root.write("/data/vexa/1x/dither_settings.txt", dither ? "0 1 4096 5 60 120\n" : "0 0\n");
      VexaDebugInfo record{};
      outputs.push_back(fuse(burst, kUnzoomed, &record));

      EXPECT_EQ(dumps.has("msne_384x320.yuv"), multiScale);
      EXPECT_EQ(dumps.has("motion_map_192x160.yuv"), multiScale);
      EXPECT_EQ(dumps.has("hue_table.dat"), multiScale);
      EXPECT_EQ(dumps.has("dither_noise_384x320.yuv"), dither);
      // The multi-scale filter takes the grain in itself, so a separate dithered picture is dumped
      // only when that filter is off.
      EXPECT_EQ(dumps.has("dither_384x320.yuv"), dither && !multiScale);
      const std::string other = std::to_string(1 - record.refFrameIndex);
      for (const std::string& name : std::initializer_list<std::string>{
               "blurmap_001_40x32_u16bit.dat", "accum_ref_384x320.yuv", "accum_00" + other + "_384x320.yuv",
               "weight_00" + other + ".dat", "weight_00" + other + "_192x160.yuv", "weight_denom.dat",
               "normalize_384x320.yuv", "weight_sum.dat", "weight_sum_384x320.yuv", "101_corners.txt",
               "frame_error.txt"}) {
        EXPECT_TRUE(dumps.has(name)) << name;
      }
    }
    EXPECT_FALSE(samePlane(outputs[0].luma, outputs[1].luma));
    EXPECT_TRUE(sameImage(outputs[0], outputs[1], 5));
  }
}

// Without the multi-scale filter, the post-processing sharpens the fused frame less where few frames were
// blended, which it reads from the weight sum at every second column and row; the dither then adds the
// reference's grain. Each is compared with its step applied to what the engine dumped before it.
TEST_F(SecondGeneration, WithoutTheMultiScaleFilterTheWeightsGuideTheSharpeningAndTheGrainComesLast) {
  constexpr uint16_t kGain = 6144;  // 1.5 in Q12
  constexpr int kMostGrain = 5;

  // Only the reference shows the left half, which so has the smaller weight sum.
  constexpr int kCount = 10;
  Burst burst = framesOf(noisyBurst(), 0, kCount);
  for (int i = 1; i < kCount; ++i) {
    fillPlane(burst.frames[i].luma.window({0, 0, kFrame.width / 2, kFrame.height}), 16);
  }
  const auto fuseWith = [&](bool dither, const auto& check) {
    return fuseWithDumps(
        burst, kUnzoomed,
        {{"/data/vexa/1x/enf_postproc_y_settings.txt", "0 0\n"},
         {"/data/vexa/1x/dither_settings.txt", ditherSettings(dither, kGain, kMostGrain, " 60 120")}},
        check);
  };

  const Nv21Buffer sharpened = fuseWith(false, [&](const Dumps& dumps, const Nv21Buffer& fused) {
    const std::string before = dumps.read("cnf_384x320.yuv"), sums = dumps.read("weight_sum.dat");
    const ConstPlane<uint16_t> weightSum = dumpedPlane<uint16_t>(sums, kFrame);
    // Entry (5, 3) of the map reads the weight sum at (10, 6); std::min keeps the last entries
    // inside the plane.
    const auto map = makePlane<uint16_t>(halfMapSize(kFrame), [&](int x, int y) {
      return weightSum.at(std::min(2 * x, kFrame.width - 1), std::min(2 * y, kFrame.height - 1));
    });
    const auto [least, most] = std::ranges::minmax(std::span(map.data, map.size().area()));
    ASSERT_TRUE(least < 512 && most >= 512) << least << " " << most;  // so that the map matters

    arx_vexa_tuning_t tuning;
    ChromaTables tables;
    get_tuning(kBoard, 1.0f, kIso, tuning, tables);
    arx_vexa_sharpen_params_t pass{.coring = tuning.postsharpen.coring, .level = tuning.postsharpen.level};
    std::ranges::copy(tuning.postsharpen.coefs, pass.coefs.begin());
    const auto expected = flatPlane<uint8_t>(kFrame, 0);
    const auto scratch = flatPlane<int16_t>({kFrame.width, kAdaptiveUnsharpScratchRows}, 0);
    // The image below points straight into the string, so the string must hold a whole packed
    // frame and stay alive while the image is used.
    ASSERT_EQ(before.size(), ConstNv21::packedBytes(kFrame));
    const auto image = ConstNv21::packed(reinterpret_cast<const uint8_t*>(before.data()), kFrame);
    EdgeSharpenSep_process_5x5_MA_SF16(image, expected, Rect::of(kFrame), scratch, tables.luts[0], map, pass,
                                       tuning.sharpen_thr);
    EXPECT_TRUE(samePlane(fused.luma, expected));
  });

  // This run must come second, as it models the dither on top of the picture returned by the
  // first. Grain touches luma alone, so the chroma of both runs has to match.
  fuseWith(true, [&](const Dumps& dumps, const Nv21Buffer& fused) {
    const std::string noise = dumps.read("dither_noise_384x320.yuv");
    const ConstPlane<uint8_t> grain = dumpedPlane<uint8_t>(noise, kFrame);
    // At a gain of 1.5, a grain of 4 would add 6, above the limit of 5. Unless some grain goes
    // that far, the limit would go untested.
    ASSERT_TRUE(grainPassesLimit(grain, kGain, kMostGrain));
    EXPECT_TRUE(samePlane(fused.luma, modelDither(sharpened.luma, grain, kGain, kMostGrain)));
    EXPECT_TRUE(samePlane(fused.chroma, sharpened.chroma));
  });
}

TEST_F(SecondGeneration, BurstsThatCannotBeFusedFail) {
  const Nv21Buffer output = flatImage({64, 64}, 1);
  const Client incomplete(5);
  // One of the five promised frames never comes, so process must return with a failure rather than
  // wait for it.
  for (int i = 0; i < 4; ++i) incomplete.add(clientImage(noisyBurst().frames[i]), kUnzoomed.info);
  EXPECT_EQ(incomplete.process(output), TARNIK_FAILED);

  Burst tiny;
  for (int i = 0; i < 3; ++i) tiny.frames.push_back(randomImage({64, 64}, i));
  EXPECT_EQ(fuseInto(output, tiny, kUnzoomed), TARNIK_FAILED);
}

// A single frame has nothing to be registered with, so the size that makes three frames fail above
// is no obstacle here.
TEST_F(SecondGeneration, AFrameTooSmallToTrackIsFusedAlone) {
  const Scene small({64, 64});
  Burst alone;
  alone.frames.push_back(small.shoot());
  VexaDebugInfo record{};
  const Nv21Buffer fused = fuse(alone, kUnzoomed, &record);
  EXPECT_EQ(record.valid_num, 1);
  EXPECT_GT(psnr(fused.luma, alone.frames[0].luma), 30);
}

TEST_F(SecondGeneration, ReleaseWorksAtAnyPoint) {
  const auto releaseWhen = [](int frames, auto isTime) {
    Client client(6);
    for (int i = 0; i < frames; ++i) client.add(clientImage(noisyBurst().frames[i]), kUnzoomed.info);
    while (!isTime(client.debugRecord())) std::this_thread::yield();
    EXPECT_EQ(TarnikRelease(&client.handle), TARNIK_OK);
    // The handle is cleared so that client keeps no pointer to the released instance.
    client.handle = nullptr;
  };
  for (const int frames : {0, 1, 5, 6}) releaseWhen(frames, [](const VexaDebugInfo&) { return true; });
  // Each of these waits for a field of the record to leave 0, a sign of the stage reached. A field
  // that stayed 0 would keep the loop spinning for ever.
  releaseWhen(6, [](const VexaDebugInfo& record) { return record.blur_scores[0] != 0; });  // filtering
  releaseWhen(6, [](const VexaDebugInfo& record) { return record.short_iso != 0; });       // fusing
  releaseWhen(6, [](const VexaDebugInfo& record) { return record.valid_num != 0; });  // awaiting the output
}

}  // namespace
}  // namespace arx::test
