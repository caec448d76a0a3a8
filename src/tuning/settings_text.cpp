#include "tuning/settings_text.h"

#include <span>

#include "runtime/text.h"

// Tools read these texts, so their uneven blanks and braces are part of the format.

namespace arx {
namespace {

const char* trueOrFalse(int flag) { return flag != 0 ? "true" : "false"; }

std::string joined(const auto& values, const char* separator) {
  std::string text;
  for (const auto value : values) text.append(text.empty() ? "" : separator).append(std::to_string(value));
  return text;
}

std::string listed(const auto& values) { return formatText("[%s]", joined(values, ", ").c_str()); }
std::string braced(const auto& values) { return formatText("{%s}", joined(values, ",").c_str()); }
std::string spaced(const auto& values) { return joined(values, " "); }

std::string slopePairs(const std::array<int16_t, 6>& slopes) {
  return formatText("{%d,%d},{%d,%d},{%d,%d}", slopes[0], slopes[1], slopes[2], slopes[3], slopes[4],
                    slopes[5]);
}

std::string chromaFilterText(const std::array<uint8_t, 5>& thresholds, int median) {
  return formatText(" thr%s median=%s\n", listed(std::span(thresholds).first(3)).c_str(),
                    median != 0 ? "yes" : "no");
}

}  // namespace

std::string settingsText(const FaceMotionParams& group) {
  return formatText("fd_est: enable=%s  thr=%f  slope=%f\n", trueOrFalse(group.enable), group.thr,
                    group.slope);
}

std::string settingsText(const HaarParams& group) {
  return formatText("haar: enable=%s thr=%d thr_ref = %d\n", trueOrFalse(group.enable), group.thr,
                    group.thr_ref);
}

std::string settingsText(const FrameWaveletParams& group) {
  return formatText(
      "swt_filter: enable=%s enable_ref=%s thr=%s  thr_ref=%s filter_level=%d filter_level_ref=%d "
      "slope={%s} slope_ref={%s \n",
      trueOrFalse(group.enable), trueOrFalse(group.enable_ref), listed(group.thr).c_str(),
      listed(group.thr_ref).c_str(), group.filter_level, group.filter_level_ref,
      slopePairs(group.slope).c_str(), slopePairs(group.slope_ref).c_str());
}

std::string settingsText(const PostWaveletParams& group) {
  return formatText("swt_filter_post: enable=%s thr=%s filter_level=%d slope={%s}\n",
                    trueOrFalse(group.enable), listed(group.thr).c_str(), group.filter_level,
                    slopePairs(group.slope).c_str());
}

std::string settingsText(const ChromaNoiseParams& group) {
  return formatText("cnf: enable=%s", trueOrFalse(group.enable)) + chromaFilterText(group.thr, group.median);
}

std::string settingsText(const FrameChromaNoiseParams& group) {
  return formatText("pre_proc_cnf: ref_enable=%s non_ref_enable=%s", trueOrFalse(group.ref_enable),
                    trueOrFalse(group.non_ref_enable)) +
         chromaFilterText(group.thr, group.median);
}

std::string settingsText(const MultiScaleSharpenParams& group) {
  return formatText(
      "multi-scale: enable=%d bright=%s coring=%s halo=%s gain=%s motion=%s contrast=%s saturation=%s\n",
      group.enable, braced(group.bright).c_str(), braced(group.coring).c_str(), braced(group.halo).c_str(),
      braced(group.gain).c_str(), braced(group.motion).c_str(), braced(group.contrast).c_str(),
      braced(group.saturation).c_str());
}

std::string settingsText(const SmartFusionParams& group) {
  return formatText("smart_fusion:  motion_thr_luma = %d motion_thr_chroma = %d\n", group.motion_thr_luma,
                    group.motion_thr_chroma);
}

std::string settingsText(const DitherParams& group) {
  return formatText("dither:  enable=%d gain=%u max=%u threshold=%s\n", group.enable, group.gain, group.max,
                    braced(group.threshold).c_str());
}

std::string settingsText(const SkinMedianParams& group) {
  return formatText("skin_median:  enable=%d thr[0]=%d thr[1]=%d thr[2]=%d\n", group.enable, group.thr[0],
                    group.thr[1], group.thr[2]);
}

std::string settingsText(const BlendParams& group, size_t indent) {
  return formatText("blend:  lumaGain=%d lumaOffset=%d chromaGain=%d\n", group.lumaGain, group.lumaOffset,
                    group.chromaGain) +
         std::string(indent, ' ') +
         formatText(
             "peak=%d  wmult=[%s]  chromaDS=%d  refWeight=%d  affineThreshold=%f  wmultScale=%f   "
             "ratioThreshold %f\n",
             group.peak, joined(group.wmult, ",").c_str(), group.chromaDS, group.refWeight,
             group.affineThreshold, group.wmultScale, group.ratioThreshold);
}

std::string blurTapsText(const arx_vexa_tuning_t& tuning, size_t indent) {
  const std::string blanks(indent, ' ');
  return formatText("presharpen%s \n%spostsharpen%s\n%spostsharpenMS 3%s\n%spostsharpenMS 5%s\n",
                    listed(tuning.presharpen.coefs).c_str(), blanks.c_str(),
                    listed(tuning.postsharpen.coefs).c_str(), blanks.c_str(),
                    listed(tuning.multi_scale.ms_coefs3).c_str(), blanks.c_str(),
                    listed(tuning.multi_scale.ms_coefs5).c_str());
}

std::string hueScalesText(const arx_vexa_tuning_t& tuning) {
  return formatText("hue based scaling: skin:%f green:%f\n", tuning.hue_scale_skin, tuning.hue_scale_green);
}

std::string stageText(const arx_vexa_enf_params_t& stage, std::string_view name) {
  return std::string(name) +
         formatText(
             ": enable=%s thr0_sb=[%s ] slp0_sb [%s ]  sln0_sb=[%s]  thr1_sb=[%s] slp1_sb[%s]  sln1_sb=[%s] "
             "bright_adapt=[%s] coring = [%s]  haloadapt = [%s ] totalgain =  [%s]",
             trueOrFalse(stage.enable), spaced(stage.thr0_sb).c_str(), spaced(stage.slp0_sb).c_str(),
             spaced(stage.sln0_sb).c_str(), spaced(stage.thr1_sb).c_str(), spaced(stage.slp1_sb).c_str(),
             spaced(stage.sln1_sb).c_str(), spaced(stage.bright_adapt).c_str(), spaced(stage.coring).c_str(),
             spaced(stage.haloadapt).c_str(), spaced(stage.totalgain).c_str());
}

std::string stageBlendGainsText(const arx_vexa_enf_params_t& stage) {
  return formatText("blend_noise_gains =  [%s] blend_edge_gains =  [%s]\n",
                    spaced(stage.blend_noise_gains).c_str(), spaced(stage.blend_edge_gains).c_str());
}

std::string settingsText(const arx_vexa_tuning_t& tuning) {
  std::string text = settingsText(tuning.fd_est) + settingsText(tuning.haar);
  text += settingsText(tuning.swt_filter) + settingsText(tuning.swt_filter_post);
  text += settingsText(tuning.cnf) + settingsText(tuning.pre_proc_cnf);
  text +=
      formatText("pre-sharpen: level = %hd coring= %hd\n", tuning.presharpen.level, tuning.presharpen.coring);
  text += formatText("post-sharpen:level = %hd coring = %hd\n", tuning.postsharpen.level,
                     tuning.postsharpen.coring);
  text.append("preset coefs: ").append(blurTapsText(tuning, 3)).append(hueScalesText(tuning));
  text += settingsText(tuning.multi_scale) + settingsText(tuning.smart_fusion);
  text.append(" ").append(stageText(tuning.enf_postproc_y, kStagePostProcY));
  text.append("  ").append(stageBlendGainsText(tuning.enf_postproc_y));
  text.append("   ").append(stageText(tuning.enf_preproc_y, kStagePreProcY)).append("\n");
  return text + settingsText(tuning.dither) + settingsText(tuning.skin_median) +
         settingsText(tuning.blend, 0);
}

void print_tunings(const arx_vexa_tuning_t& tuning, std::FILE* stream) {
  if (stream) std::fputs(settingsText(tuning).c_str(), stream);
}

}  // namespace arx
