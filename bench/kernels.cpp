// The kernels and graphs that take most of a burst's time, each on a 12-megapixel image.
#include "bench.h"
#include "engine/pipeline/interpolator.h"
#include "engine/v2/core_loop.h"
#include "engine/v2/msne_runner.h"
#include "fusion/blend_weights.h"
#include "fusion/warp.h"
#include "image/coarse_map.h"
#include "noise/chroma_filter.h"
#include "noise/wavelet/wavelet_filter.h"
#include "sharpen/multi_scale/edge_multi_scale.h"
#include "sharpen/single_scale/unsharp_mask.h"
#include "support/planes.h"
#include "tuning/selection.h"

namespace arx::bench {
namespace {

// Both firstGenerationWarp and secondGenerationFusion warp by this transform, so a change here
// moves both timings.
constexpr AffineTransform kHandShake{4096, -7, 90, 7, 4096, -50};
constexpr int kWorkers = 4;

// A frame, room for a result, and a board's tuning.
struct Workbench {
  // Fills the tuning for zoom 2 and the ISO that the burst's noise belongs to. Each benchmark
  // builds its Workbench before it calls measure, so this set-up, and the shooting of the burst on
  // first use, stay out of the timing.
  explicit Workbench(int board) { get_tuning(board, 2.0f, kIso, tuning, tables); }

  const Nv21 frame = sharedBurst().frames[2];
  const Nv21Buffer result = test::flatImage(kSensor, 0);
  arx_vexa_tuning_t tuning;
  ChromaTables tables;
};

void waveletFilter(benchmark::State& state) {
  const Workbench on(4);
  const WaveletFilterParams params{{12, 16, 32}, {128, 128, 128, 128, 128, 128}};
  // The result goes to measure, which ends the benchmark with an error rather than report a rate
  // for failed work.
  measure(state, kSensor.area(),
          [&] { return NoiseFilterSubtractive(on.frame.luma, on.result.luma, params); });
}
BENCHMARK(waveletFilter)->Apply(timeAllThreads);

void chromaFilter(benchmark::State& state) {
  const Workbench on(4);
  constexpr std::array<uint8_t, kChromaPyramidLevels> kThresholds{8, 5, 3};
  measure(state, kSensor.area(),
          [&] { return sr_cnf_process(on.frame.chroma, on.result.chroma, kThresholds, false); });
}
BENCHMARK(chromaFilter)->Apply(timeAllThreads);

void unsharpMask(benchmark::State& state) {
  Workbench on(4);
  // Replaces the level from the board's tuning, which is why this Workbench is not const.
  on.tuning.presharpen.level = 20;
  const auto scratch = test::flatPlane<int16_t>({kSensor.width, kUnsharpScratchRows}, 0);
  measure(state, kSensor.area(), [&] {
    EdgeSharpen_Sep_process_5x5(on.frame.luma, on.result.luma, Rect::of(kSensor), scratch,
                                on.tuning.presharpen, on.tuning.sharpen_thr);
  });
}
BENCHMARK(unsharpMask)->Apply(timeAllThreads);

void multiScaleSharpening(benchmark::State& state) {
  const Workbench on(4);
  const auto weightSum = test::flatPlane<uint16_t>(halfMapSize(kSensor), 4 * kReferenceBlendWeight);
  measure(state, kSensor.area(), [&] {
    return EdgeMultiScale(on.frame, on.result.luma, {weightSum, kHalfMapStep}, on.tables.luts[0],
                          on.tuning.multi_scale);
  });
}
BENCHMARK(multiScaleSharpening)->Apply(timeAllThreads);

void firstGenerationWarp(benchmark::State& state) {
  const Workbench on(4);
  // The step is for 1.5 although the Workbench is tuned for zoom 2. The call below is given no
  // tuning, so the two need not agree.
  const GridMapping mapping{kHandShake, gridStepOf(1.5f), {}};
  measure(state, kSensor.area(),
          [&] { AccumulateOutput_process_bilinear(on.frame, on.result, Rect::of(kSensor), mapping); });
}
BENCHMARK(firstGenerationWarp)->Apply(timeAllThreads);

// The reference and one more frame: resize, warp, denominators, weights, blend and normalisation.
void secondGenerationFusion(benchmark::State& state) {
  const Workbench on(12);
  // Made outside the timed work, so one scheduler serves all iterations and its creation is not
  // counted.
  FilterGraph::TaskScheduler scheduler(kWorkers, kSensor.area() / 2, /*sleep=*/true);
  const Nv21Buffer reference = test::flatImage(kSensor, 0);
  // One 32-bit sum for each byte of an NV21 image: 4000 x 4500 = 18,000,000, of which 12,000,000
  // are luma and 6,000,000 chroma.
  const auto sums = test::flatPlane<uint32_t>({kSensor.width, kSensor.height * 3 / 2}, 0);
  measure(state, kSensor.area(), [&] {
    // Each iteration fuses from the start with a new loop, whose construction is therefore timed
    // too.
    CoreLoop<uint32_t> loop(scheduler, on.tuning.blend, kSensor, {600, 450, 2624, 1968},
                            {reference, on.result, sums.data});
    // The same picture is both the reference and the second frame; only kHandShake sets them
    // apart.
    RETURN_IF_FAILED(loop.setRefFrame(on.frame, 0));
    return loop.addFrame(kHandShake, on.frame, 1, /*last=*/true);
  });
}
BENCHMARK(secondGenerationFusion)->Apply(timeAllThreads);

void noiseAndEdgeGraph(benchmark::State& state) {
  const Workbench on(12);
  FilterGraph::TaskScheduler scheduler(kWorkers, kSensor.area() / 2, /*sleep=*/true);
  const int refWeight = on.tuning.blend.refWeight;
  const auto weightSum = test::randomPlane<uint16_t>(kSensor, 1, refWeight, 5 * refWeight);
  const auto motionMap = test::flatPlane({kSensor.width / 2, kSensor.height / 2}, 0);
  const auto grain = test::randomPlane(kSensor, 2, 126, 130);
  const MSNERunner runner{scheduler, on.tuning.enf_postproc_y, on.tables.luts[0], refWeight, 3};
  measure(state, kSensor.area(), [&] {
    return runner.run({on.frame, weightSum, grain, motionMap, on.result.luma});
  });
}
BENCHMARK(noiseAndEdgeGraph)->Apply(timeAllThreads);

void outputScaler(benchmark::State& state) {
  const Workbench on(12);
  const auto recordOf = [](Nv21 image) {
    arx_vexa_buffer_t record;
    record.width = image.luma.width;
    record.height = image.luma.height;
    record.data = image.luma.data;
    record.setCrop(image.luma.bounds());
    return record;
  };
  // Reads the start of the frame's memory as a smaller packed image. Its 3048 x 2286 x 3/2 =
  // 10,451,592 bytes fit into the frame's 18,000,000. The rows no longer line up with the
  // picture's, which does not matter for timing. A larger size here must still fit.
  const arx_vexa_buffer_t fused = recordOf(Nv21::packed(on.frame.luma.data, {3048, 2286}));
  const arx_vexa_buffer_t output = recordOf(on.result);
  // The rate counts the 12,000,000 pixels written, not the 6,967,728 read.
  measure(state, kSensor.area(),
          [&] { return arx_vexa_interpolator(fused, SubPixelRect::of(fused.crop()), output); });
}
BENCHMARK(outputScaler)->Apply(timeAllThreads);

}  // namespace
}  // namespace arx::bench
