/*
 * Runs the first engine's fusion on a tracked burst. Each frame is fitted to the reference, and
 * the flags and transforms entered in the result then steer the face motion score, the choice of a
 * partner for the noise estimate, and the fusion itself. The noise estimate comes before fusion
 * and stores the measured level in the tuning. Post-processing ends the run.
 */
#include "engine/pipeline/core_fusion.h"

#include <span>

#include "engine/pipeline/fusion_chain.h"
#include "engine/pipeline/postprocess.h"
#include "engine/pipeline/stage_support.h"
#include "platform/log.h"
#include "registration/face_motion.h"
#include "registration/global_fit.h"
#include "registration/select_features.h"
#include "runtime/dump/image_dumps.h"
#include "runtime/profile/profile.h"

namespace arx {
namespace {

// The corners are cleaned first because the fits read them. The reference is skipped, so its valid
// flag and transform stay as the caller set them.
void fitFrames(const arx_vexa_sr_params_t& params, arx_vexa_sr_result_t& result,
               const arx_vexa_private_t& ctx) {
  const int reference = params.reference;
  SelectFeatures({params.corners, params.points_per_frame, params.count, reference}, ctx.crop.size(),
                 result.region_error);
  for (int i = 0; i < params.count; ++i) {
    if (i != reference) result.valid[i] = fitFrame(params, i, result);
  }
}

// On the frames as they came: the work copies have lost their noise.
Status estimateNoiseAndMotion(const arx_vexa_sr_params_t& params, const arx_vexa_sr_result_t& result,
                              int partner, arx_vexa_private_t& ctx) {
  const int faceScore = arx_get_face_motion_score(params, result, ctx);
  if (faceScore == kFaceMotionFailed) {
    VEXA_LOG(kError, kTagPipeline, "Error in scene analysis.\n");
    return Status::kFailed;
  }
  const ProfileSection section("sr_estimate_noise");
  RETURN_IF_FAILED(Estimate_Noise(params.frames[params.reference]->image(), params.frames[partner]->image(),
                                  {.transform = result.affine[partner],
                                   .roi = ctx.crop.crop(),
                                   .faceScore = faceScore,
                                   .thrLuma = ctx.tuning.smart_fusion.motion_thr_luma,
                                   .thrChroma = ctx.tuning.smart_fusion.motion_thr_chroma},
                                  ctx.noise));
  // Without a partner frame this is not reached, and the tuning keeps the level it had.
  ctx.tuning.noise_level = ctx.noise.noise_level;
  return Status::kOk;
}

}  // namespace

Status arx_vexa_sr(const arx_vexa_sr_params_t& params, arx_vexa_sr_result_t& result, arx_vexa_private_t& ctx,
                   TrackingState& tracker) {
  const ProfileSection section("sr_processing");
  fitFrames(params, result, ctx);
  if (const std::optional<int> partner = chooseNoisePartner(result.valid, params.count, params.reference)) {
    RETURN_IF_FAILED(estimateNoiseAndMotion(params, result, *partner, ctx));
  }
  // The fits are done and fusion works from their transforms, so the tracker is no longer needed.
  TrackFeatures_cleanup(tracker);

  // Fusion also uses out_data as a warp target for every other frame, so that image is final only
  // after post-processing.
  RETURN_IF_FAILED(fuseValidFrames(result, params.count, ctx));
  dump_nv21(kDumpStepsLevel, ctx.plane_a, "artifacts/normalize");
  return arx_vexa_post(ctx);
}

// Compares the ISO values that the frames came with, not the one in the context, which the digital
// gain may have replaced.
bool fitFrame(const arx_vexa_sr_params_t& params, int index, arx_vexa_sr_result_t& result) {
  const bool fits =
      EstimateAffine_process(params.cornersOf(params.reference), params.cornersOf(index),
                             result.affine[index], kFitErrorThreshold, result.affine_error[index]);
  return fits && params.frames[index]->iso == params.frames[params.reference]->iso;
}

int arx_get_face_motion_score(const arx_vexa_sr_params_t& params, const arx_vexa_sr_result_t& result,
                              const arx_vexa_private_t& ctx) {
  const arx_face_data_t& faces = params.frames[params.reference]->faces;
  if (!ctx.tuning.fd_est.enable || faces.count == 0) return kNoFaceMotion;

  // Valid frames are packed to the front, images and transforms in step: valid frames 0, 2 and 4
  // fill entries 0 to 2.
  PerFrame<ConstPlane<uint8_t>> frames;
  PerFrame<AffineTransform> transforms;
  size_t count = 0;
  for (int i = 0; i < params.count; ++i) {
    if (!result.valid[i]) continue;
    frames[count] = params.frames[i]->image().luma;
    transforms[count++] = result.affine[i];
  }
  return SceneAnalysisFaceMotion({frames.data(), count}, {transforms.data(), count}, faces.list());
}

std::optional<int> chooseNoisePartner(const PerFrame<bool>& valid, int count, int reference) {
  const auto validAt = [&](int distance) -> std::optional<int> {
    for (const int frame : {reference - distance, reference + distance}) {
      if (frame >= 0 && frame < count && valid[frame]) return frame;
    }
    return std::nullopt;
  };
  // For 7 frames with the reference at 3, distances 3, 2 and 1 are tried first. If only 1, 4 and 5
  // are valid besides it, distance 2 finds frame 1, ahead of frame 5.
  const int reach = (count - 1) / 2;
  for (int distance = reach; distance > 0; --distance) {
    if (const std::optional<int> frame = validAt(distance)) return frame;
  }
  for (int distance = reach + 1; distance < count; ++distance) {
    if (const std::optional<int> frame = validAt(distance)) return frame;
  }
  return std::nullopt;
}

}  // namespace arx
