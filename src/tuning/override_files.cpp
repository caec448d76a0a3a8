/*
 * Edits a tuning row in place from text files, so whatever a file does not supply keeps its
 * earlier value. update_tunings puts the row's ISO, the directory and the summary stream into an
 * OverridePass and hands it to one function per group. Each of these names its file and, by the
 * order of its arguments, the file's columns; readRowFile applies the lines. Most then write the
 * group's resulting values to the summary, whether or not a file was found.
 */
#include "tuning/override_files.h"

#include <algorithm>
#include <bit>

#include "runtime/text.h"
#include "tuning/override_reader.h"
#include "tuning/sets.h"
#include "tuning/settings_text.h"

namespace arx {
namespace {

// Reads a file whose lines are an ISO and `fields`. Returns whether it has such a line.
bool readRowFile(const OverridePass& pass, const char* name, auto&&... fields) {
  OverrideReader file(pass.directory, name);
  int rows = 0;
  while (rows < kMaxRowsPerSlot && file.nextLine()) {
    int32_t iso = 0;
    // A line without a leading integer, such as a blank one, is skipped and does not count towards
    // the limit.
    if (!file.read(iso)) continue;
    file.read(fields...);
    ++rows;
    // Tested after the line is applied, so the first line below the row's ISO still takes effect.
    // For a row at 400, lines at 1600, 800, 200 and 100 are applied up to 200, whose values
    // overwrite the earlier ones.
    if (iso < pass.iso) break;
  }
  return rows > 0;
}

void summarise(const OverridePass& pass, const std::string& text, const char* indent = "    ") {
  if (pass.summary) std::fprintf(pass.summary, "%s%s", indent, text.c_str());
}

// Reads the file of a group, and summarises the group.
void updateGroup(const auto& group, const OverridePass& pass, const char* name, auto&&... fields) {
  // The fields refer to members of the group, so reading has to come first for the summary to show
  // the new values.
  readRowFile(pass, name, fields...);
  summarise(pass, settingsText(group));
}

// These lines carry no ISO; their position alone tells which taps they hold, three-tap multi-scale
// before five-tap. A blank line uses up its position and leaves those taps unchanged.
void updateBlurTaps(arx_vexa_tuning_t& row, const OverridePass& pass) {
  OverrideReader file(pass.directory, "sharpness_coefs.txt");
  if (file.nextLine()) file.read(row.presharpen.coefs);
  if (file.nextLine()) file.read(row.postsharpen.coefs);
  if (file.nextLine()) file.read(row.multi_scale.ms_coefs3);
  if (file.nextLine()) file.read(row.multi_scale.ms_coefs5);
  const std::string heading = file.isOpen() ? "    updated coefs: " : "    preset coefs: ";
  summarise(pass, blurTapsText(row, heading.size()), heading.c_str());
}

void update_enf(arx_vexa_enf_params_t& stage, const OverridePass& pass, const char* file,
                std::string_view name) {
  // Lets the file list a stage's 66 values in the order of the struct: a line of an ISO and seven
  // numbers sets enable and the six entries of thr0_sb.
  auto values = std::bit_cast<EnfValues>(stage);
  readRowFile(pass, file, values);
  stage = std::bit_cast<arx_vexa_enf_params_t>(values);
  summarise(pass, stageText(stage, name) + "\n");
  if (name != kStagePostProcY) summarise(pass, stageBlendGainsText(stage) + "  ", "");
}

}  // namespace

void update_fd_est(FaceMotionParams& group, const OverridePass& pass) {
  updateGroup(group, pass, "fd_est_settings.txt", group.enable, group.thr, group.slope);
}

void update_haar(HaarParams& group, const OverridePass& pass) {
  // Only 's' or 'S' selects the soft rule. A file whose lines lack the letter therefore sets mode
  // 1, even over a preset 0; without any usable line the mode is kept.
  char rule = 'h';
  if (readRowFile(pass, "haar_settings.txt", group.enable, group.thr, group.thr_ref, group.strength, rule)) {
    group.mode = rule == 's' || rule == 'S' ? 0 : 1;
  }
  summarise(pass, settingsText(group));
}

void update_swt_filter(FrameWaveletParams& group, const OverridePass& pass) {
  // The columns do not follow the struct: after the ISO come 2 switches, 5 + 5 thresholds, 2
  // filter levels and 6 + 6 slopes.
  updateGroup(group, pass, "swt_filter_settings.txt", group.enable, group.enable_ref, InAnyBase{group.thr},
              InAnyBase{group.thr_ref}, group.filter_level, group.filter_level_ref, group.slope,
              group.slope_ref);
}

void update_swt_filter_post(PostWaveletParams& group, const OverridePass& pass) {
  updateGroup(group, pass, "swt_filter_post_settings.txt", group.enable, InAnyBase{group.thr},
              group.filter_level, group.slope);
}

// Names three thresholds singly because the whole array would take five columns and so swallow the
// median's.
void update_cnf(ChromaNoiseParams& group, const OverridePass& pass) {
  updateGroup(group, pass, "cnf_settings.txt", group.enable, group.thr[0], group.thr[1], group.thr[2],
              group.median);
}

void update_pre_proc_cnf(FrameChromaNoiseParams& group, const OverridePass& pass) {
  updateGroup(group, pass, "pre_proc_cnf_settings.txt", group.ref_enable, group.non_ref_enable, group.thr[0],
              group.thr[1], group.thr[2], group.median);
}

void update_lnf(LowLightNoiseParams& group, const OverridePass& pass) {
  readRowFile(pass, "lnf_settings.txt", group.enable, group.thr);
}

void update_smart_fusion(SmartFusionParams& group, const OverridePass& pass) {
  updateGroup(group, pass, "smart_fusion_settings.txt", group.motion_thr_luma, group.motion_thr_chroma);
}

void update_dither(DitherParams& group, const OverridePass& pass) {
  updateGroup(group, pass, "dither_settings.txt", group.enable, group.gain, group.max, group.threshold);
}

void update_skinmedian(SkinMedianParams& group, const OverridePass& pass) {
  updateGroup(group, pass, "skinmedian_settings.txt", group.enable, group.thr);
}

void update_blend(BlendParams& group, const OverridePass& pass) {
  readRowFile(pass, "blend_settings.txt", group.lumaGain, group.lumaOffset, group.chromaGain, group.peak,
              group.wmult, group.chromaDS, group.refWeight, group.affineThreshold, group.wmultScale,
              group.ratioThreshold);
  summarise(pass, settingsText(group, /*indent=*/12));
}

void update_sharpness(arx_vexa_tuning_t& row, const OverridePass& pass) {
  arx_vexa_sharpen_params_t& pre = row.presharpen;
  arx_vexa_sharpen_params_t& post = row.postsharpen;
  readRowFile(pass, "sharpness_settings.txt", pre.level, pre.coring, post.level, post.coring);
  summarise(pass, formatText("pre-sharpen: level=%hd coring=%hd\n", pre.level, pre.coring));
  summarise(pass, formatText("post-sharpen: level=%hd coring=%hd\n", post.level, post.coring));

  updateBlurTaps(row, pass);

  readRowFile(pass, "sharpness_huescale.txt", row.hue_scale_skin, row.hue_scale_green);
  summarise(pass, hueScalesText(row), "");

  MultiScaleSharpenParams& group = row.multi_scale;
  updateGroup(group, pass, "multiscale_sharpness_settings.txt", group.enable, group.bright, group.coring,
              group.halo, group.gain, group.motion, group.contrast, group.saturation);
}

void update_enf_postproc_y(arx_vexa_enf_params_t& stage, const OverridePass& pass) {
  update_enf(stage, pass, "enf_postproc_y_settings.txt", kStagePostProcY);
}

void update_enf_postproc_uv(arx_vexa_enf_params_t& stage, const OverridePass& pass) {
  update_enf(stage, pass, "enf_postproc_uv_settings.txt", "ENF PostProcUV");
}

void update_enf_preproc_y(arx_vexa_enf_params_t& stage, const OverridePass& pass) {
  update_enf(stage, pass, "enf_preproc_y_settings.txt", kStagePreProcY);
}

void update_enf_preproc_uv(arx_vexa_enf_params_t& stage, const OverridePass& pass) {
  update_enf(stage, pass, "enf_preproc_uv_settings.txt", "ENF PreProcUV");
}

void update_enf_preproc_dither(arx_vexa_enf_params_t& stage, const OverridePass& pass) {
  update_enf(stage, pass, "enf_preproc_dither_settings.txt", "ENF PreProcDither");
}

void update_lpf(LowPassKernel& lpf) {
  // Fills only the first nine of the 256 taps; width and height tell how many count. The taps sum
  // to 16.
  constexpr uint8_t kBinomial[] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
  std::ranges::copy(kBinomial, lpf.kernel.begin());
  lpf.width = lpf.height = 3;
}

void update_tunings(arx_vexa_tuning_t& row, std::string_view directory) {
  // Opening with "w" empties the file, so it describes only the row updated last. If it cannot be
  // opened, the overrides still apply. It must stay open for as long as the pass holds its raw
  // pointer.
  const File summary = openFile("./tunings.txt", "w");
  const OverridePass pass{row.iso, summary.get(), directory};
  update_fd_est(row.fd_est, pass);
  update_haar(row.haar, pass);
  update_swt_filter(row.swt_filter, pass);
  update_swt_filter_post(row.swt_filter_post, pass);
  update_lpf(row.lpf);
  update_cnf(row.cnf, pass);
  update_pre_proc_cnf(row.pre_proc_cnf, pass);
  update_lnf(row.lnf, pass);
  update_sharpness(row, pass);
  update_smart_fusion(row.smart_fusion, pass);
  update_enf_postproc_y(row.enf_postproc_y, pass);
  update_enf_preproc_y(row.enf_preproc_y, pass);
  update_dither(row.dither, pass);
  update_skinmedian(row.skin_median, pass);
  update_blend(row.blend, pass);
}

void update_dgain(arx_vexa_dgain_params_t& dgain, std::string_view directory) {
  OverrideReader file(directory, "dgain_settings.txt");
  // Only the first line that is not a comment counts, and it has no ISO column.
  if (!file.nextLine()) return;
  file.read(dgain.startbv, dgain.endbv, dgain.minGain, dgain.maxGain, dgain.chroma_dgainMin,
            dgain.chroma_dgainMax);
}

}  // namespace arx
