#include "engine/pipeline/preprocess.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "engine/pipeline/stage_support.h"
#include "image/fixed_point.h"
#include "noise/chroma_filter.h"
#include "noise/dither.h"
#include "noise/haar.h"
#include "noise/skin/skin_median.h"
#include "platform/log.h"
#include "runtime/dump/image_dumps.h"
#include "runtime/profile/profile.h"
#include "runtime/strip_threads.h"
#include "sharpen/single_scale/unsharp_mask.h"

namespace arx {
namespace {

constexpr int kPreProcessThreads = 2;

// The filter window's sides against the zoom window's, and what they are rounded up to.
constexpr int kFilterWindowPercent = 110;
constexpr int kFilterWindowStep = 8;

// At high zoom the filter window leaves only a pixel or two around the zoom window, while a frame may be
// fused from up to 50 pixels away. What the warp finds out there must be picture, if unfiltered.
constexpr int kUnfilteredRim = 64;

// The wavelet filter's window starts this much further left and up, where the frame has room, and is this
// much wider and higher: the sharpening reads two pixels beyond the filter window on every side.
constexpr int kWaveletLead = 2;
constexpr int kWaveletGrowth = 5;

Rect waveletWindowOf(Rect window, Rect bounds) {
  const auto grown = [](int start) { return start >= kWaveletLead ? start - kWaveletLead : start; };
  return intersection(
      {grown(window.left), grown(window.top), window.width + kWaveletGrowth, window.height + kWaveletGrowth},
      bounds);
}

// The wavelet filter's dumps show its window where it lies, in an image of the frame's size.
void dumpInFrame(ConstPlane<uint8_t> luma, Rect window, Size frame, std::string_view name) {
  if (!dump_is_wanted(kDumpStepsLevel)) return;
  Nv21Buffer image;
  if (failed(image.allocate(frame, Fill::kZeros))) return;  // a dump never fails a burst
  copyPlane(luma, image.luma.window(window));
  dump_nv21(kDumpStepsLevel, image, name);
}

// One frame on its way into its work copy.
struct FrameWork {
  int index;
  bool isReference;
  ConstNv21 source;
  Nv21 copy;
  const arx_face_data_t& faces;
  bool luma_done = false;      // a noise filter has written the copy's luma
  bool chroma_pending = true;  // nothing has written the copy's chroma
};

class PreProcessor {
 public:
  PreProcessor(const arx_vexa_sr_params_t& params, arx_vexa_private_t& ctx)
      : mContext(ctx),
        mTuning(ctx.tuning),
        mBounds(Rect::of(ctx.crop.size())),
        mWindow(filterWindowOf(ctx.crop)) {
    for (int i = ctx.preprocessed; i < params.count; ++i) {
      mFrames.push_back(
          {i, i == params.reference, params.frames[i]->image(), ctx.frames[i], params.frames[i]->faces});
    }
  }

  Status run() {
    for (const FrameWork& frame : mFrames) {
      copyRim(frame.source, frame.copy, intersection(grown(mWindow, kUnfilteredRim), mBounds), mWindow);
    }
    if (mTuning.pre_proc_cnf.ref_enable || mTuning.pre_proc_cnf.non_ref_enable) {
      RETURN_IF_FAILED(filterChroma());
    }
    if (mTuning.swt_filter.enable || mTuning.swt_filter.enable_ref) {
      RETURN_IF_FAILED(filterLumaWithWavelets());
    } else if (std::ranges::any_of(mFrames, [this](const FrameWork& frame) { return haar_on(frame); })) {
      RETURN_IF_FAILED(filterLumaWithHaar());
    }
    RETURN_IF_FAILED(sharpen());
    for (const FrameWork& frame : mFrames) {
      dump_nv21(kDumpStepsLevel, frame.copy, formatText("artifacts/presharpen_%03d", frame.index));
    }
    return Status::kOk;
  }

 private:
  Status filterChroma() {
    const ProfileSection section("pre_cnf");
    const FrameChromaNoiseParams& filter = mTuning.pre_proc_cnf;
    const auto thresholds = std::span(filter.thr).first<kChromaPyramidLevels>();
    // With nothing to do the filter writes nothing, and the chroma is yet to be copied.
    if (!filter.median && std::ranges::count(thresholds, 0) == kChromaPyramidLevels) return Status::kOk;
    for (FrameWork& frame : mFrames) {
      if (!(frame.isReference ? filter.ref_enable : filter.non_ref_enable)) continue;
      RETURN_IF_FAILED(sr_cnf_process(frame.source.window(mWindow).chroma, frame.copy.window(mWindow).chroma,
                                      thresholds, filter.median));
      frame.chroma_pending = false;
    }
    return Status::kOk;
  }

  Status filterLumaWithWavelets() {
    const ProfileSection section("pre_swt");
    for (FrameWork& frame : mFrames) {
      if (!(frame.isReference ? mTuning.swt_filter.enable_ref : mTuning.swt_filter.enable)) continue;
      RETURN_IF_FAILED(filterWithWavelets(frame));
      frame.luma_done = true;
    }
    return Status::kOk;
  }

  Status filterWithWavelets(const FrameWork& frame) {
    const Rect window = waveletWindowOf(mWindow, mBounds);
    ConstPlane<uint8_t> noisy = frame.source.luma.window(window);
    const Plane<uint8_t> filtered = frame.copy.luma.window(window);
    dumpInFrame(noisy, window, mBounds.size(), formatText("artifacts/before_swt_filter_%03d", frame.index));

    Nv21Buffer despeckled;
    if (mTuning.skin_median.enable) {
      RETURN_IF_FAILED(despeckleSkin(frame, window, despeckled));
      noisy = despeckled.luma;
    }
    const FrameWaveletParams& swt = mTuning.swt_filter;
    RETURN_IF_FAILED(NoiseFilterSubtractive(
        noisy, filtered,
        frame.isReference ? waveletParamsOf(swt.thr_ref, swt.slope_ref, swt.filter_level_ref)
                          : waveletParamsOf(swt.thr, swt.slope, swt.filter_level)));
    dumpInFrame(filtered, window, mBounds.size(), formatText("artifacts/after_swt_filter_%03d", frame.index));

    if (frame.isReference && mContext.measuresDither()) {
      RETURN_IF_FAILED(DitherMeasureNoise(noisy, filtered, mContext.dither_noise.luma.window(window)));
      dump_luma(kDumpStepsLevel, mContext.dither_noise.luma,
                formatText("artifacts/dither_noise_%03d", frame.index));
    }
    return Status::kOk;
  }

  // The median works in place, so on a copy: tracking reads the frame, and it may be the client's own.
  Status despeckleSkin(const FrameWork& frame, Rect window, Nv21Buffer& despeckled) const {
    RETURN_IF_FAILED(despeckled.allocate(window.size()));
    copyImage(frame.source.window(window), despeckled);
    arx_face_data_t faces = frame.faces;
    for (Rect& face : faces.rects) {
      face.left -= window.left;
      face.top -= window.top;
    }
    return SkinMedian(despeckled, mTuning.skin_median.thr, &faces);
  }

  bool haar_on(const FrameWork& frame) const {
    return mTuning.haar.enable && (frame.isReference || mTuning.haar.thr != 0);
  }

  // Each thread takes one half of every frame, whatever the window.
  Status filterLumaWithHaar() {
    const ProfileSection section("pre_haar_filter");
    for (FrameWork& frame : mFrames) frame.luma_done = haar_on(frame);
    const auto vkt_haar_filter_thread = [this](vexa_pthread_arg_t thread) {
      const int split = evenFloor(mBounds.height / 2);
      const Rect band = thread.index == 0 ? Rect{0, 0, mBounds.width, split}
                                          : Rect{0, split, mBounds.width, mBounds.height - split};
      const auto& haar = mTuning.haar;
      for (const FrameWork& frame : mFrames) {
        if (!frame.luma_done) continue;
        if (frame.chroma_pending) copyPlane(frame.source.window(band).chroma, frame.copy.window(band).chroma);
        HaarNSF(frame.source.luma, band, frame.copy.luma.window(band),
                {frame.isReference ? haar.thr_ref : haar.thr, haar.strength, haar.mode});
      }
    };
    RETURN_IF_FAILED(vkt_create_threads_and_wait(kPreProcessThreads, vkt_haar_filter_thread));
    for (FrameWork& frame : mFrames) {
      if (frame.luma_done) frame.chroma_pending = false;
    }
    return Status::kOk;
  }

  // Also copies whatever no filter has written. The threads take the frames in turns.
  Status sharpen() {
    const ProfileSection section("pre_sharpen");
    PlaneBuffer<int16_t> scratch;
    if (failed(scratch.allocate({mBounds.width, kPreProcessThreads * kUnsharpScratchRows}))) {
      VEXA_LOG(kError, kTagPipeline, "%s:%d allocation error", __func__, __LINE__);
      return Status::kFailed;
    }
    const auto vkt_preedgeSharpen_thread = [&](vexa_pthread_arg_t thread) {
      for (size_t i = thread.index; i < mFrames.size(); i += thread.count) {
        const FrameWork& frame = mFrames[i];
        EdgeSharpen_Sep_process_5x5(frame.luma_done ? frame.copy.luma : frame.source.luma, frame.copy.luma,
                                    mWindow,
                                    scratch.rows(thread.index * kUnsharpScratchRows, kUnsharpScratchRows),
                                    mTuning.presharpen, mTuning.sharpen_thr);
        if (frame.chroma_pending) {
          copyPlane(frame.source.window(mWindow).chroma, frame.copy.window(mWindow).chroma);
        }
      }
    };
    return vkt_create_threads_and_wait(kPreProcessThreads, vkt_preedgeSharpen_thread);
  }

  arx_vexa_private_t& mContext;
  const arx_vexa_tuning_t& mTuning;
  const Rect mBounds;
  const Rect mWindow;
  std::vector<FrameWork> mFrames;
};

}  // namespace

Rect filterWindowOf(const arx_vexa_buffer_t& frame) {
  const auto lengthOf = [](int crop, int limit) {
    return std::min(roundUpTo(crop * kFilterWindowPercent / 100, kFilterWindowStep), limit);
  };
  const int width = lengthOf(frame.crop_width, frame.width);
  const int height = lengthOf(frame.crop_height, frame.height);
  return {evenFloor(std::clamp(frame.crop_left - (width - frame.crop_width) / 2, 0, frame.width - width)),
          evenFloor(std::clamp(frame.crop_top - (height - frame.crop_height) / 2, 0, frame.height - height)),
          width, height};
}

Status arx_vexa_sr_preprocess(const arx_vexa_sr_params_t& params, arx_vexa_private_t& ctx) {
  RETURN_IF_FAILED(PreProcessor(params, ctx).run());
  ctx.preprocessed = params.count;
  return Status::kOk;
}

}  // namespace arx
