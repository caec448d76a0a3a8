// The parameter block that every stage of a burst reads, and its groups. Switches are on when not 0.
#pragma once

#include <array>
#include <cstdint>

namespace arx {

// One pass of single-scale sharpening.
struct arx_vexa_sharpen_params_t {
  std::array<int16_t, 5> coefs{};
  int16_t coring = 0;
  int16_t level = 0;
  std::array<int16_t, 2> kernel_param{};

  bool operator==(const arx_vexa_sharpen_params_t&) const = default;
};

// The chroma noise filter of the fused image.
struct ChromaNoiseParams {
  std::array<uint8_t, 5> thr{};
  int32_t enable = 0;
  int32_t median = 0;

  bool operator==(const ChromaNoiseParams&) const = default;
};

// The chroma noise filter of the frames.
struct FrameChromaNoiseParams {
  std::array<uint8_t, 5> thr{};
  int32_t median = 0;
  int32_t ref_enable = 0;
  int32_t non_ref_enable = 0;

  bool operator==(const FrameChromaNoiseParams&) const = default;
};

struct LowLightNoiseParams {
  std::array<uint8_t, 5> thr{};
  int32_t enable = 0;

  bool operator==(const LowLightNoiseParams&) const = default;
};

struct LowPassKernel {
  std::array<uint8_t, 256> kernel{};
  int32_t width = 0;
  int32_t height = 0;

  bool operator==(const LowPassKernel&) const = default;
};

// The one-level Haar filter of the frames' luma.
struct HaarParams {
  int32_t enable = 0;
  int32_t thr = 0;
  int32_t thr_ref = 0;
  int32_t strength = 0;
  int32_t mode = 0;

  bool operator==(const HaarParams&) const = default;
};

// The wavelet filter of the frames' luma.
struct FrameWaveletParams {
  int32_t enable = 0;
  int32_t enable_ref = 0;
  std::array<int16_t, 5> thr{};
  std::array<int16_t, 6> slope{};
  std::array<int16_t, 5> thr_ref{};
  std::array<int16_t, 6> slope_ref{};
  int32_t filter_level = 0;
  int32_t filter_level_ref = 0;

  bool operator==(const FrameWaveletParams&) const = default;
};

// The wavelet filter of the fused luma.
struct PostWaveletParams {
  int32_t enable = 0;
  std::array<int16_t, 5> thr{};
  std::array<int16_t, 6> slope{};
  int32_t filter_level = 0;

  bool operator==(const PostWaveletParams&) const = default;
};

struct FaceMotionParams {
  int32_t enable = 0;
  float thr = 0;
  float slope = 0;

  bool operator==(const FaceMotionParams&) const = default;
};

struct SmartFusionParams {
  int32_t motion_thr_luma = 0;
  int32_t motion_thr_chroma = 0;

  bool operator==(const SmartFusionParams&) const = default;
};

struct MultiScaleSharpenParams {
  int32_t enable = 0;
  std::array<int32_t, 3> bright{};
  std::array<int32_t, 4> coring{};
  std::array<int32_t, 8> halo{};
  std::array<int32_t, 2> gain{};
  std::array<int16_t, 3> motion{};
  std::array<int16_t, 3> contrast{};
  std::array<int32_t, 2> saturation{};
  std::array<int16_t, 5> ms_coefs5{};
  std::array<int16_t, 3> ms_coefs3{};
  int32_t variant = 0;

  bool operator==(const MultiScaleSharpenParams&) const = default;
};

// One multi-scale noise-and-edge stage. The client sees this layout in the debug record.
struct arx_vexa_enf_params_t {
  uint16_t enable = 0;
  std::array<uint16_t, 6> thr0_sb{};
  std::array<uint16_t, 6> slp0_sb{};
  std::array<uint16_t, 6> sln0_sb{};
  std::array<uint16_t, 6> thr1_sb{};
  std::array<uint16_t, 6> slp1_sb{};
  std::array<uint16_t, 6> sln1_sb{};
  std::array<uint16_t, 3> bright_adapt{};
  std::array<uint16_t, 4> coring{};
  std::array<uint16_t, 8> haloadapt{};
  std::array<uint16_t, 4> totalgain{};
  std::array<uint16_t, 5> blend_noise_gains{};
  std::array<uint16_t, 5> blend_edge_gains{};

  bool operator==(const arx_vexa_enf_params_t&) const = default;
};
static_assert(sizeof(arx_vexa_enf_params_t) == 66 * sizeof(uint16_t));

struct DitherParams {
  int32_t enable = 0;
  uint16_t gain = 0;
  uint8_t max = 0;
  std::array<int16_t, 2> threshold{};

  bool operator==(const DitherParams&) const = default;
};

struct SkinMedianParams {
  int32_t enable = 0;
  std::array<int32_t, 3> thr{};

  bool operator==(const SkinMedianParams&) const = default;
};

struct BlendParams {
  uint16_t lumaGain = 0;
  uint16_t lumaOffset = 0;
  uint16_t chromaGain = 0;
  int32_t peak = 0;
  std::array<int32_t, 5> wmult{};
  int32_t chromaDS = 0;
  int32_t refWeight = 0;
  float affineThreshold = 0;
  float wmultScale = 0;
  float ratioThreshold = 0;

  bool operator==(const BlendParams&) const = default;
};

// One row of a tuning set, or the combination of rows that serves a burst.
struct arx_vexa_tuning_t {
  int32_t iso = 0;
  int32_t index = 0;
  int32_t noise_level = 0;
  float hue_scale_skin = 0;
  float hue_scale_green = 0;
  int32_t chroma_lut_mode = 0;
  int32_t chroma_lut_multi = 0;
  arx_vexa_sharpen_params_t presharpen;
  arx_vexa_sharpen_params_t postsharpen;
  std::array<int32_t, 3> sharpen_thr{};
  ChromaNoiseParams cnf;
  FrameChromaNoiseParams pre_proc_cnf;
  LowLightNoiseParams lnf;
  LowPassKernel lpf;
  HaarParams haar;
  FrameWaveletParams swt_filter;
  PostWaveletParams swt_filter_post;
  FaceMotionParams fd_est;
  SmartFusionParams smart_fusion;
  MultiScaleSharpenParams multi_scale;
  arx_vexa_enf_params_t enf_postproc_y;
  arx_vexa_enf_params_t enf_postproc_uv;
  arx_vexa_enf_params_t enf_preproc_y;
  arx_vexa_enf_params_t enf_preproc_uv;
  arx_vexa_enf_params_t enf_preproc_dither;
  DitherParams dither;
  SkinMedianParams skin_median;
  BlendParams blend;

  bool operator==(const arx_vexa_tuning_t&) const = default;
};

// Digital gain by scene brightness. Gains are Q7.
struct arx_vexa_dgain_params_t {
  float startbv = 0;
  float endbv = 0;
  int32_t minGain = 0;
  int32_t maxGain = 0;
  int32_t chroma_dgainMin = 0;
  int32_t chroma_dgainMax = 0;

  bool operator==(const arx_vexa_dgain_params_t&) const = default;
};

}  // namespace arx
