// Stage 2, from the weighted mean of the frames to the client's output.
#include <algorithm>
#include <bit>
#include <iterator>
#include <span>

#include "engine/pipeline/postprocess.h"
#include "engine/pipeline/stage_support.h"
#include "engine/v2/blend_report.h"
#include "engine/v2/msne_runner.h"
#include "engine/v2/vexa_v2.h"
#include "image/fixed_point.h"
#include "noise/dither.h"
#include "runtime/dump/image_dumps.h"
#include "runtime/profile/profile.h"
#include "tarnik/tarnik.h"

namespace arx {
namespace {

// Whatever the length of the burst, a place where three frames agree is filtered as a still one.
constexpr int kMotionScaleFrames = 3;

void dumpFusion(ConstNv21 mean, ConstPlane<uint16_t> weightSum, int frameCount) {
  dump_nv21(kDumpStepsLevel, mean, "artifacts/normalize");
  // The plane is read as one run of width times height values, so its rows must follow each other
  // without padding.
  const std::span sums(weightSum.data, weightSum.size().area());
  dump_memory(kDumpStepsLevel, std::as_bytes(sums), "artifacts/weight_sum.dat");

  PlaneBuffer<uint8_t> meanWeight;
  if (failed(meanWeight.allocate(weightSum.size()))) return;  // a dump never fails a burst
  std::ranges::transform(sums, meanWeight.data, [frameCount](int sum) {
    // Adding half the count rounds to nearest: with 5 frames a sum of 13 gives (13 + 2) / 5 = 3,
    // where plain division would give 2. The count must not be zero.
    return saturate<uint8_t>((sum + frameCount / 2) / frameCount);
  });
  dump_luma(kDumpStepsLevel, meanWeight, "artifacts/weight_sum");
}

// Takes every second column and row. The map may be a little more than half the size.
void sampleWeightSum(ConstPlane<uint16_t> weightSum, Plane<uint16_t> map) {
  // Counts the columns x whose source column 2 * x exists. With a source 10 wide and a map 6 wide,
  // columns 0 to 4 take source columns 0, 2, 4, 6 and 8, and column 5 is filled from the last one,
  // 9.
  const int inside = std::min(map.width, weightSum.width / 2);
  for (int y = 0; y < map.height; ++y) {
    // A map 6 high over a source 10 high asks for row 10 at y = 5, one past the end, hence the
    // clamped access.
    const uint16_t* __restrict source = weightSum.clampedRow(2 * y);
    uint16_t* __restrict row = map.row(y);
    for (int x = 0; x < inside; ++x) row[x] = source[2 * x];
    std::fill(row + inside, row + map.width, source[weightSum.width - 1]);
  }
}

}  // namespace

Status Vexa_v2::finishFusion(Fusion& fusion) {
  arx_vexa_private_t& ctx = *mContext;
  const int reportedFrames = reportFrames(fusion.result);

  // `done` sets mOutput and closes the input under one lock, so the pointer may be used after this
  // wait. A failed burst has its input closed too, but then the wait fails and the lines below are
  // not reached.
  RETURN_IF_FAILED(waitUntil(mInputCond, [this] { return mInputState == InputState::kClosed; }));
  printBufferInfo(*mOutput, "ARXVexaZoom output");
  if (dump_is_wanted(kDumpStepsLevel)) dumpFusion(ctx.plane_a, mCoreLoop->weightSum(), reportedFrames);

  // The multi-scale filter takes the full-size sums from the core loop in runPostFilter, so the
  // reduced map is filled just when that filter is off.
  if (!ctx.tuning.enf_postproc_y.enable) sampleWeightSum(mCoreLoop->weightSum(), ctx.weight_sum);
  RETURN_IF_FAILED(arx_vexa_post(ctx));
  RETURN_IF_FAILED(runPostFilter());
  RETURN_IF_FAILED(deliverOutput(fusion.params, fusion.result, fusion.grid.windowOnGrid(ctx.origin)));
  reportPostTuning();
  return Status::kOk;
}

// Returns the number reported.
int Vexa_v2::reportFrames(arx_vexa_sr_result_t& result) {
  const BlendReport report = reportBlendedFrames(result, mNumFrames, mRefIndex);
  updateDebugInfo([&](VexaDebugInfo& record) {
    record.valid_num = static_cast<uint8_t>(report.count);
    record.blentFramesIdBitMask = report.mask;
    std::copy_n(result.affine_error.begin(), std::size(record.affine_error), record.affine_error);
  });
  return report.count;
}

// The multi-scale filter puts the grain back itself.
Status Vexa_v2::runPostFilter() {
  const arx_vexa_private_t& ctx = *mContext;
  const DitherParams& dither = ctx.tuning.dither;
  // createNoiseMap fills plane_b under this same switch. With dithering off the filter gets an
  // empty plane, not whatever plane_b holds.
  const ConstPlane<uint8_t> grain = dither.enable ? ctx.plane_b.luma : Plane<uint8_t>{};

  // Dithering runs as a step of its own just when the multi-scale filter is off, so the grain is
  // not added twice. With both off there is nothing to do here.
  if (ctx.tuning.enf_postproc_y.enable) {
    {
      const ProfileSection section("msne");
      const MSNERunner runner{*mScheduler, ctx.tuning.enf_postproc_y, ctx.chosenChromaTable(),
                              mCoreLoop->refWeight(), kMotionScaleFrames};
      RETURN_IF_FAILED(runner.run({.fused = ctx.plane_a,
                                   .weightSum = mCoreLoop->weightSum(),
                                   .ditherMap = grain,
                                   .motionMap = mCoreLoop->weightMap(),
                                   .out = ctx.out_data.luma}));
    }
    dump_nv21(kDumpStepsLevel, ctx.out_data, "artifacts/msne");
  } else if (dither.enable) {
    {
      const ProfileSection section("dither");
      RETURN_IF_FAILED(DitherProcess(grain, ctx.out_data.luma, dither.gain, dither.max));
    }
    dump_nv21(kDumpStepsLevel, ctx.out_data, "artifacts/dither");
  }
  return Status::kOk;
}

void Vexa_v2::reportPostTuning() {
  updateDebugInfo([this](VexaDebugInfo& record) {
    const arx_vexa_dgain_params_t& dgain = mContext->dgain;
    record.startBV = dgain.startbv;
    record.endBV = dgain.endbv;
    record.dgainMin = static_cast<uint16_t>(dgain.minGain);
    record.dgainMax = static_cast<uint16_t>(dgain.maxGain);
    record.chroma_dgainMin = static_cast<uint16_t>(dgain.chroma_dgainMin);
    record.chroma_dgainMax = static_cast<uint16_t>(dgain.chroma_dgainMax);
    // The cast compiles only while EnfValues has exactly the size of the tuning struct, so a
    // change to the size of one must be matched in the other.
    std::ranges::copy(std::bit_cast<EnfValues>(mContext->tuning.enf_postproc_y), record.enf_postproc_y);
  });
}

}  // namespace arx
