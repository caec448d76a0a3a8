// Whole bursts through the exported functions and the first-generation engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <span>
#include <string>
#include <thread>

#include "noise/dither.h"
#include "support/client.h"
#include "support/dumps.h"
#include "support/environment.h"
#include "support/noise_model.h"
#include "support/picture_quality.h"

namespace arx::test {
namespace {

using namespace std::chrono_literals;

constexpr Size kFrame{320, 240};

// Built on first use and then shared by the tests, since a function-local static is initialised
// once, even with several threads.
const Scene& scene() {
  static const Scene theScene(kFrame);
  return theScene;
}

// Shared like the scene. The tests hand these frames to the engine directly, so an engine that
// wrote into its input would spoil the tests that run afterwards.
const Burst& noisyBurst() {
  static const Burst burst = shootBurst(scene(), {.noise = 6});
  return burst;
}

// Selects board 4 for the duration of a test, because gtest constructs a new fixture object for
// each one. Tests that need another board set the property again in an inner scope.
class FirstGeneration : public testing::Test {
  ScopedProperty mBoard{"vexa.targetBoard", "4"};
};

TEST_F(FirstGeneration, FusionIsCleanerThanOneFrame) {
  for (const auto& [number, zoom] : {std::pair{"0", 1.0f}, {"2", 1.2f}, {"4", 1.1f}}) {
    const ScopedProperty board("vexa.targetBoard", number);
    const Shot shot{.info = {zoom, 900}};
    // The truth is the noiseless scene and the lone frame is the burst's middle one, both passed
    // through truthOf with the same shot, so the comparison measures noise and not a difference in
    // framing.
    const Nv21Buffer truth = truthOf(scene().shoot(), shot), alone = truthOf(noisyBurst().frames[2], shot),
                     fused = fuse(noisyBurst(), shot);
    // A lead of 2 dB means that the lone frame's mean squared error is more than 1.58 times that
    // of the fused picture.
    EXPECT_GT(psnr(fused.luma, truth.luma), psnr(alone.luma, truth.luma) + 2) << "board " << number;
    EXPECT_GT(psnr(fused.chroma, truth.chroma), 42) << "board " << number;
  }
}

TEST_F(FirstGeneration, AMovingSubjectLeavesNoGhost) {
  expectNoGhost(scene(), [](const VexaDebugInfo&) { return 2; });
}

TEST_F(FirstGeneration, OutputShowsTheZoomWindow) {
  const Scene large({400, 320});
  const Nv21Buffer truth = large.shoot();
  const Nv21Buffer reduced = flatImage({200, 160}, 1);
  ASSERT_EQ(fuseInto(reduced, shootBurst(large, {.count = 3, .noise = 1}), {.info = {2.0f, 50}}), TARNIK_OK);
  // Zoom 2 halves 400 x 320 to 200 x 160, centred at (100, 80). The output has that very size, so
  // the truth needs no resampling.
  const ConstNv21 window = truth.window({100, 80, 200, 160});
  EXPECT_GT(psnr(reduced.luma, window.luma), 22);
  EXPECT_GT(psnr(reduced.chroma, window.chroma), 26);
}

// A flat picture stays the same under any crop, resize or weighted mean, so equality can be exact.
// Weights that do not sum to one, or samples read from outside the frame, would show as another
// level.
TEST_F(FirstGeneration, FlatBurstStaysFlatAtEveryZoom) {
  const Burst burst = repeated(flatImage({700, 541}, 150, 90, 170), 3);
  const Size size{161, 99};
  int board = 0;
  for (const float zoom : {1.0f, 1.51f, 3.0f, 8.0f, 15.9f, 19.0f, 23.0f, 27.0f, 30.0f, 32.0f}) {
    // Cycles through boards 0, 2 and 4 as the zoom grows: 1.0 runs on 0, 1.51 on 2, 3.0 on 4 and
    // 8.0 on 0 again.
    const ScopedProperty number("vexa.targetBoard", std::to_string(board++ % 3 * 2));
    // Filled with a level that the burst lacks, so pixels that the engine leaves unwritten are
    // noticed.
    const Nv21Buffer output = flatImage(size, 1);
    ASSERT_EQ(fuseInto(output, burst, {.info = {zoom, 400}}), TARNIK_OK) << zoom;
    EXPECT_TRUE(sameImage(output, flatImage(size, 150, 90, 170))) << zoom;
  }
}

// Brackets the ISO limit from both sides. With 901 the fourth frame barely changes the result of
// three frames, and with 900 the same pixels do change it.
TEST_F(FirstGeneration, AFrameOfAnotherIsoIsLeftOut) {
  const Burst& burst = noisyBurst();
  const auto withLastFrame = [&](Nv21 last, int iso) {
    // Four frames are announced even when three are added, so a burst may be processed before it
    // is complete.
    const Client client(4);
    for (int i = 0; i < 3; ++i) client.add(clientImage(burst.frames[i]), kUnzoomed.info);
    // An image without data stands for no fourth frame.
    if (last.luma.data) client.add(clientImage(last), {1.0f, iso});
    Nv21Buffer output = flatImage(kFrame, 1);
    EXPECT_EQ(client.process(output), TARNIK_OK);
    return output;
  };
  const Nv21Buffer ofThree = withLastFrame({}, 0);
  EXPECT_GT(psnr(withLastFrame(burst.frames[3], 901).luma, ofThree.luma), 50);
  EXPECT_LT(psnr(withLastFrame(burst.frames[3], 900).luma, ofThree.luma), 50);
}

TEST_F(FirstGeneration, BytesDependNeitherOnPausesNorOnOtherInstances) {
  // Made before anything runs in parallel, as the reference for the timed and concurrent runs
  // below.
  const Nv21Buffer expected = fuse(noisyBurst(), kUnzoomed);
  Shot slow = kUnzoomed, late = kUnzoomed;
  // One shot pauses 15 ms at each call, the other once for 60 ms when it is passed 5, so the
  // engine's background work meets the frames at different stages.
  slow.pause = [](int) { std::this_thread::sleep_for(15ms); };
  late.pause = [](int next) { std::this_thread::sleep_for(next == 5 ? 60ms : 0ms); };
  const Burst other = shootBurst(Scene({300, 280}, 3), {.count = 4});
  const Nv21Buffer otherAlone = fuse(other, kUnzoomed);

  for (const Shot& shot : {slow, late, kUnzoomed}) {
    // Another burst of another size is fused on its own thread meanwhile. State shared between
    // instances would alter one of the two results, and get() ends that thread before the next
    // round.
    auto beside = std::async(std::launch::async, [&] { return fuse(other, kUnzoomed); });
    EXPECT_TRUE(sameImage(fuse(noisyBurst(), shot), expected));
    EXPECT_TRUE(sameImage(beside.get(), otherAlone));
  }
}

TEST_F(FirstGeneration, AllInOneCallChecksEverythingFirstAndLeavesTheFramesAlone) {
  const ScopedDeviceRoot root;
  runEveryFilter(root);
  const Burst& burst = noisyBurst();
  const Nv21Buffer original = copyOf(burst.frames[2]), output = flatImage(kFrame, 1);
  std::array<__srimage, 5> images;
  std::array<__srimage*, 5> inputs;
  // Each pointer refers to the stored copy in images, so the later change to images[4] reaches the
  // call.
  for (int i = 0; i < 5; ++i) inputs[i] = &(images[i] = clientImage(burst.frames[i]));
  __srimage outputImage = clientImage(output);

  const Client client(5);
  // The flaw is in the last image. Had the first four been taken before it was found, the repeated
  // call on the same handle would begin with frames left over and could not match a normal fusion.
  images[4].height -= 2;
  EXPECT_EQ(Tarnik(client.handle, inputs.data(), &outputImage, kUnzoomed.info), TARNIK_FAILED);
  images[4].height += 2;
  EXPECT_EQ(Tarnik(client.handle, inputs.data(), &outputImage, kUnzoomed.info), TARNIK_OK);
  EXPECT_TRUE(sameImage(burst.frames[2], original));
  EXPECT_TRUE(sameImage(output, fuse(burst, kUnzoomed)));

  // The temporary client lives until the end of the full expression, so its handle is still valid
  // during the call.
  EXPECT_EQ(Tarnik(Client(2).handle, inputs.data(), &outputImage, kUnzoomed.info), TARNIK_FAILED);
}

// Three ways to fail: too few frames, a frame size that five frames cannot make up for, and a zoom
// window that passes the check on adding but is too small once processing starts.
TEST_F(FirstGeneration, BurstsThatCannotBeFusedFail) {
  const Nv21Buffer output = flatImage({64, 64}, 1);
  EXPECT_EQ(fuseInto(output, repeated(noisyBurst().frames[0], 2), kUnzoomed), TARNIK_FAILED);
  EXPECT_EQ(fuseInto(output, repeated(randomImage({300, 160}, 1), 5), kUnzoomed), TARNIK_FAILED);

  const Nv21Buffer frame = flatImage({560, 560}, 1);
  __srimage speck = clientImage(frame);
  // A window of 4 x 4 at zoom 2 leaves about two pixels a side to fuse.
  speck.zoom_width = speck.zoom_height = 4;
  const Client client(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(client.add(speck, {2.0f, 100}), TARNIK_OK);
  EXPECT_EQ(client.process(output), TARNIK_FAILED);
}

TEST_F(FirstGeneration, ReleaseWorksAtAnyPoint) {
  for (int frames = 0; frames <= 5; ++frames) {
    // Without a delay the release tends to meet work that has barely begun; 10 ms lets some of it
    // run.
    for (const auto delay : {0ms, 10ms}) {
      Client client(5);
      for (int i = 0; i < frames; ++i) client.add(clientImage(noisyBurst().frames[i]), kUnzoomed.info);
      std::this_thread::sleep_for(delay);
      EXPECT_EQ(TarnikRelease(&client.handle), TARNIK_OK);
      // The release leaves the caller's pointer as it was. Clearing it here keeps the client from
      // going out of scope with a handle that has already been released.
      EXPECT_NE(std::exchange(client.handle, nullptr), nullptr);
    }
  }
}

TEST_F(FirstGeneration, ReleaseInMidBurstWritesItsLastDumpBeforeItReturns) {
  const ScopedDeviceRoot root;
  const ScopedProperty level("persist.vexa.debug", "4");
  const LogCapture log;
  {
    // The first frame's intermediate dumps are still to come when the release begins.
    const Client client(5);
    client.add(clientImage(noisyBurst().frames[0]), kUnzoomed.info);
    while (!log.contains("arx_vexa_pre_init vendor")) std::this_thread::yield();
  }
  // Checked right after the client's scope has closed, so a dump still being written by a worker
  // would be absent from the log.
  EXPECT_TRUE(log.contains("artifacts/presharpen_000"));
}

// A positive number is used as given, while a negative one or NaN falls back to the default that
// is logged as 1.523810.
TEST_F(FirstGeneration, IntermediateScaleComesFromTheEnvironmentIfItIsSane) {
  const Burst burst = repeated(flatImage({400, 320}, 9), 3);
  for (const auto& [value, logged] : {std::pair{"1", "1.000000"}, {"-2", "1.523810"}, {"nan", "1.523810"}}) {
    const ScopedVariable scale("VEXA_INTER_SCALE", value);
    const LogCapture log;
    EXPECT_EQ(fuseInto(flatImage({64, 64}, 1), burst), TARNIK_OK);
    EXPECT_TRUE(log.contains(std::string("vexa_scale = ") + logged)) << value;
  }
}

// What the wavelet filter took from the reference is measured, scaled onto the output and added to it last.
TEST_F(FirstGeneration, TheGrainTakenFromTheReferenceIsGivenBackToTheOutput) {
  constexpr uint16_t kGain = 6144;  // 1.5 in Q12
  constexpr int kMostGrain = 5;
  // Both runs get the same burst and filter settings and differ in the dither switch alone, so
  // whatever separates their outputs is the grain.
  const auto fuseWith = [&](bool dither, const auto& check) {
    return fuseWithDumps(noisyBurst(), kUnzoomed,
                         {{"/data/vexa/4x/swt_filter_settings.txt", "0 1 1\n"},
                          {"/data/vexa/4x/dither_settings.txt", ditherSettings(dither, kGain, kMostGrain)}},
                         check);
  };
  const Nv21Buffer plain = fuseWith(
      false, [](const Dumps& dumps, const Nv21Buffer&) { EXPECT_FALSE(dumps.has("dither_320x240.yuv")); });
  fuseWith(true, [&](const Dumps& dumps, const Nv21Buffer& fused) {
    const std::string before = dumps.read("before_swt_filter_002_320x240.yuv"),
                      after = dumps.read("after_swt_filter_002_320x240.yuv"),
                      measured = dumps.read("dither_noise_002_320x240.yuv"),
                      onGrid = dumps.read("dither_noise_scaled_320x240.yuv");
    const ConstPlane<uint8_t> grain = dumpedPlane<uint8_t>(onGrid, kFrame);
    const auto difference = makePlane(kFrame, [&](int x, int y) {
      // The removed grain is stored around kNoDitherNoise, so a pixel that the filter did not
      // change holds exactly that value. The cast keeps the low eight bits of the sum.
      return static_cast<uint8_t>(dumpedPlane<uint8_t>(before, kFrame).at(x, y) -
                                  dumpedPlane<uint8_t>(after, kFrame).at(x, y) + kNoDitherNoise);
    });
    EXPECT_TRUE(samePlane(dumpedPlane<uint8_t>(measured, kFrame), difference));

    // The burst must contain grain beyond the limit, or the comparison below would pass without
    // testing it. For example, 4 levels times 1.5 is 6, above the most allowed, 5.
    ASSERT_TRUE(grainPassesLimit(grain, kGain, kMostGrain));
    EXPECT_TRUE(samePlane(fused.luma, modelDither(plain.luma, grain, kGain, kMostGrain)));
    EXPECT_TRUE(samePlane(fused.chroma, plain.chroma));
  });
}

TEST_F(FirstGeneration, DebugLevelFourDumpsEveryStep) {
  const ScopedDeviceRoot root;
  runEveryFilter(root);
  const ScopedProperty level("persist.vexa.debug", "4");
  fuse(noisyBurst(), kUnzoomed);

  const std::filesystem::path folder = *std::filesystem::directory_iterator(root.path("/sdcard/Vexa"));
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Paths are stored relative to the burst's folder, so dumps in the subfolder are looked up as
    // "artifacts/...".
    files.insert(entry.path().lexically_relative(folder));
  }
  for (const char* name : {"000_320x240.yuv", "004_320x240.yuv", "output_320x240.yuv", "srInfo.txt",
                           "srOut.txt", "srFaces.txt", "LLSInfo.txt", "filelist.txt"}) {
    EXPECT_TRUE(files.contains(name)) << name;
  }
  for (const char* image :
       {"before_swt_filter_000", "after_swt_filter_004", "dither_noise_002", "presharpen_003", "accum_ref",
        "accum_004", "normalize", "cnf", "before_swt_filter_post", "after_swt_filter_post", "postsharpen",
        "dither_noise_scaled", "dither"}) {
    EXPECT_TRUE(files.contains("artifacts/" + std::string(image) + "_320x240.yuv")) << image;
  }
  for (const char* name :
       {"tuning_settings.txt", "weight_ref.dat", "weight_000", "000_corners.txt", "104_corners.txt",
        "200_corners.txt", "004_affine.txt", "region_error.txt", "frame_error.txt"}) {
    EXPECT_TRUE(files.contains("artifacts/" + std::string(name))) << name;
  }
  EXPECT_TRUE(readFile(folder / "artifacts/frame_error.txt").starts_with("2\n1\t"));
  for (const char* image : {"before_swt_filter_000", "after_swt_filter_004"}) {  // frames, not only luma
    // A full frame is 76800 bytes of luma and 38400 of chroma, 115200 together.
    EXPECT_EQ(std::filesystem::file_size(folder / "artifacts" / (std::string(image) + "_320x240.yuv")),
              320 * 240 * 3 / 2)
        << image;
  }
}

}  // namespace
}  // namespace arx::test
