// Text files with which a developer changes the tuning on a device, without a new build.
//
// Most files hold one group: lines of an ISO and then the group's values, separated by blanks, and comment
// lines that begin with '#'. Lines are applied in order, up to and including the first whose ISO is below the
// row's, and 16 at most; so a file of one line applies to every row. A short or garbled line changes the
// values before the flaw, and a missing file changes nothing. No value is checked against a range.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "tuning/parameters.h"

namespace arx {

inline constexpr std::string_view DEFAULT_PATH = "/data/vexa/1x";

// Applies the files of a device directory to one row, and writes the outcome to "./tunings.txt".
void update_tunings(arx_vexa_tuning_t& row, std::string_view directory = DEFAULT_PATH);

// Applies "dgain_settings.txt": one line of the record's six values.
void update_dgain(arx_vexa_dgain_params_t& dgain, std::string_view directory = DEFAULT_PATH);

// What the readers of the single groups share.
struct OverridePass {
  int32_t iso = 0;               // of the row
  std::FILE* summary = nullptr;  // receives each group's values afterwards; may be null
  std::string_view directory = DEFAULT_PATH;
};

void update_fd_est(FaceMotionParams& group, const OverridePass& pass);
void update_haar(HaarParams& group, const OverridePass& pass);
void update_swt_filter(FrameWaveletParams& group, const OverridePass& pass);
void update_swt_filter_post(PostWaveletParams& group, const OverridePass& pass);
void update_cnf(ChromaNoiseParams& group, const OverridePass& pass);
void update_pre_proc_cnf(FrameChromaNoiseParams& group, const OverridePass& pass);
void update_lnf(LowLightNoiseParams& group, const OverridePass& pass);
void update_smart_fusion(SmartFusionParams& group, const OverridePass& pass);
void update_dither(DitherParams& group, const OverridePass& pass);
void update_skinmedian(SkinMedianParams& group, const OverridePass& pass);
void update_blend(BlendParams& group, const OverridePass& pass);

// Both single-scale passes, the hue scales and the multi-scale group, from four files.
void update_sharpness(arx_vexa_tuning_t& row, const OverridePass& pass);

// update_tunings applies the two luma stages only.
void update_enf_postproc_y(arx_vexa_enf_params_t& stage, const OverridePass& pass);
void update_enf_postproc_uv(arx_vexa_enf_params_t& stage, const OverridePass& pass);
void update_enf_preproc_y(arx_vexa_enf_params_t& stage, const OverridePass& pass);
void update_enf_preproc_uv(arx_vexa_enf_params_t& stage, const OverridePass& pass);
void update_enf_preproc_dither(arx_vexa_enf_params_t& stage, const OverridePass& pass);

// Sets the 3 x 3 binomial kernel; there is no file for it.
void update_lpf(LowPassKernel& lpf);

}  // namespace arx
