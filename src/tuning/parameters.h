// The parameter block that every stage of a burst reads, and its groups. Switches are on when not 0.
//
// Wavelet thresholds are in band units: white noise of s grey levels measures 2 s in the finest band, 4 s in
// the middle one and 8 s in the coarsest.
#pragma once

#include <array>
#include <cstdint>

namespace arx {

// One pass of single-scale sharpening.
struct arx_vexa_sharpen_params_t {
  std::array<int16_t, 5> coefs{};         // blur taps, summing to 512
  int16_t coring = 0;                     // grey levels of detail left alone; 0 for none
  int16_t level = 0;                      // adds at most 15 level^2 / 1024 grey levels; 0 is off, up to 45
  std::array<int16_t, 2> kernel_param{};  // carried; no kernel reads them

  bool operator==(const arx_vexa_sharpen_params_t&) const = default;
};

// The chroma noise filter of the fused image.
struct ChromaNoiseParams {
  std::array<uint8_t, 5> thr{};  // grey levels of detail removed, fine to coarse (three used); 0 for none
  int32_t enable = 0;
  int32_t median = 0;  // a 3 x 3 median runs first

  bool operator==(const ChromaNoiseParams&) const = default;
};

// The chroma noise filter of the frames.
struct FrameChromaNoiseParams {
  std::array<uint8_t, 5> thr{};  // as in ChromaNoiseParams
  int32_t median = 0;
  int32_t ref_enable = 0;      // for the reference
  int32_t non_ref_enable = 0;  // for every other frame

  bool operator==(const FrameChromaNoiseParams&) const = default;
};

// Set by an override file only; no stage reads it.
struct LowLightNoiseParams {
  std::array<uint8_t, 5> thr{};
  int32_t enable = 0;

  bool operator==(const LowLightNoiseParams&) const = default;
};

// Set by an override pass only; no stage reads it.
struct LowPassKernel {
  std::array<uint8_t, 256> kernel{};  // width x height taps, row by row
  int32_t width = 0;
  int32_t height = 0;

  bool operator==(const LowPassKernel&) const = default;
};

// The one-level Haar filter of the frames' luma.
struct HaarParams {
  int32_t enable = 0;
  int32_t thr = 0;       // band units, for the frames but the reference; 0 leaves them alone
  int32_t thr_ref = 0;   // for the reference
  int32_t strength = 0;  // soft rule: the share of small details kept, of 32
  int32_t mode = 0;      // 1 shrinks every detail by the threshold, 0 is the soft rule

  bool operator==(const HaarParams&) const = default;
};

// The wavelet filter of the frames' luma.
struct FrameWaveletParams {
  int32_t enable = 0;            // for the frames but the reference
  int32_t enable_ref = 0;        // for the reference; the first engine's dither needs it
  std::array<int16_t, 5> thr{};  // as in PostWaveletParams
  std::array<int16_t, 6> slope{};
  std::array<int16_t, 5> thr_ref{};  // these two and filter_level_ref serve the reference
  std::array<int16_t, 6> slope_ref{};
  int32_t filter_level = 0;
  int32_t filter_level_ref = 0;

  bool operator==(const FrameWaveletParams&) const = default;
};

// The wavelet filter of the fused luma.
struct PostWaveletParams {
  int32_t enable = 0;
  std::array<int16_t, 5> thr{};    // band units, fine to coarse (three used); 0 removes nothing
  std::array<int16_t, 6> slope{};  // per level, Q8: share removed below the threshold, its decline above
  int32_t filter_level = 0;        // 2 or 3, also when off, because it is interpolated

  bool operator==(const PostWaveletParams&) const = default;
};

// The face-motion score, which makes fusion stricter when a face moves.
struct FaceMotionParams {
  int32_t enable = 0;
  float thr = 0;  // both are carried; the score reads neither
  float slope = 0;

  bool operator==(const FaceMotionParams&) const = default;
};

// The largest differences, in grey levels, at which the noise estimate takes a sample to be static.
struct SmartFusionParams {
  int32_t motion_thr_luma = 0;
  int32_t motion_thr_chroma = 0;

  bool operator==(const SmartFusionParams&) const = default;
};

// Sharpening in a fine band S and a medium band M. Band thresholds are sixteenths of a grey level, and
// gains Q8 unless stated.
struct MultiScaleSharpenParams {
  int32_t enable = 0;                   // replaces single-scale post-sharpening
  std::array<int32_t, 3> bright{};      // dark level, slope, dark boost in sixteenths (0 for none)
  std::array<int32_t, 4> coring{};      // M threshold and slope, S threshold and slope; slope 0 is off
  std::array<int32_t, 8> halo{};        // the same, then floors (256 for none): M up, down, S up, down
  std::array<int32_t, 2> gain{};        // M, S; the band is added once at 64 and at 256; 0 is off
  std::array<int16_t, 3> motion{};      // low and high weight sum, gain of 32 up to the low one (32 for none)
  std::array<int16_t, 3> contrast{};    // pivot, gain, quadratic share; neutral at 0, 256, 0
  std::array<int32_t, 2> saturation{};  // highlight level, gain lost per 32 levels above (0 for none)
  std::array<int16_t, 5> ms_coefs5{};   // blur taps, summing to 512
  std::array<int16_t, 3> ms_coefs3{};
  int32_t variant = 0;  // 1 leaves the fine band out of the halo signal

  bool operator==(const MultiScaleSharpenParams&) const = default;
};

// One multi-scale noise-and-edge stage. The client sees this layout in the debug record.
// In the band arrays entry 2 is the finest level, 0 the middle and 1 the coarsest; the rest are unused.
// The arrays numbered 0 serve well-fused areas, those numbered 1 moving ones.
struct arx_vexa_enf_params_t {
  uint16_t enable = 0;
  std::array<uint16_t, 6> thr0_sb{};  // band units; 0 removes nothing
  std::array<uint16_t, 6> slp0_sb{};  // Q8 share of a detail removed below the threshold
  std::array<uint16_t, 6> sln0_sb{};  // Q8 decline of the removed part above it
  std::array<uint16_t, 6> thr1_sb{};
  std::array<uint16_t, 6> slp1_sb{};
  std::array<uint16_t, 6> sln1_sb{};
  std::array<uint16_t, 3> bright_adapt{};  // this and the next two as in MultiScaleSharpenParams
  std::array<uint16_t, 4> coring{};
  std::array<uint16_t, 8> haloadapt{};
  std::array<uint16_t, 4> totalgain{};  // M, S, then their floors in moving areas; unity is 64 and 256
  std::array<uint16_t, 5> blend_noise_gains{};  // both are carried; no stage reads them
  std::array<uint16_t, 5> blend_edge_gains{};

  bool operator==(const arx_vexa_enf_params_t&) const = default;
};

// A stage as its values in order, for std::bit_cast.
using EnfValues = std::array<uint16_t, 66>;
static_assert(sizeof(arx_vexa_enf_params_t) == sizeof(EnfValues));

// Gives back some of the grain that the noise filters took from the reference.
struct DitherParams {
  int32_t enable = 0;
  uint16_t gain = 0;                   // Q12; 0 adds nothing
  uint8_t max = 0;                     // grey levels added or taken at most
  std::array<int16_t, 2> threshold{};  // second engine: largest grain, in band units; 0 for none

  bool operator==(const DitherParams&) const = default;
};

// The median that removes lone specks from skin. It runs with the wavelet filter of the frames.
struct SkinMedianParams {
  int32_t enable = 0;
  std::array<int32_t, 3> thr{};  // grey levels tolerated in, near and away from a face; 255 is off

  bool operator==(const SkinMedianParams&) const = default;
};

// The second engine's frame weights: refWeight - wmult x squared difference / (edge strength + peak).
struct BlendParams {
  uint16_t lumaGain = 0;  // these three are carried; no stage reads them
  uint16_t lumaOffset = 0;
  uint16_t chromaGain = 0;
  int32_t peak = 0;                // grey levels; higher tolerates more difference, 0 nearly stops blending
  std::array<int32_t, 5> wmult{};  // by distance from the reference, 4 at most; 0 rejects nothing
  int32_t chromaDS = 0;            // 2 counts chroma differences a quarter, 0 in full
  int32_t refWeight = 0;           // the reference's weight and the most a frame gets, up to 255
  float affineThreshold = 0;       // these three are carried; no stage reads them
  float wmultScale = 0;
  float ratioThreshold = 0;

  bool operator==(const BlendParams&) const = default;
};

// One row of a tuning set, or the combination of rows that serves a burst.
struct arx_vexa_tuning_t {
  int32_t iso = 0;            // of the row; no stage reads it
  int32_t index = 0;          // of the row in its zoom slot
  int32_t noise_level = 0;    // shift from frame error to error class; fusion replaces it with its estimate
  float hue_scale_skin = 0;   // change of the sharpening gain in skin tones; 0 for none, see chroma_tables.h
  float hue_scale_green = 0;  // the same for greens
  int32_t chroma_lut_mode = 0;            // 1 builds hue-sector tables, anything else one skin table
  int32_t chroma_lut_multi = 0;           // 1 builds five hue-sector tables in place of one
  arx_vexa_sharpen_params_t presharpen;   // of the frames
  arx_vexa_sharpen_params_t postsharpen;  // of the fused image, when neither multi-scale filter is on
  std::array<int32_t, 3> sharpen_thr{};   // luma levels below which both are weakened; 0 for none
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
  arx_vexa_enf_params_t enf_postproc_y;   // the second engine's post filter; replaces all post-sharpening
  arx_vexa_enf_params_t enf_postproc_uv;  // these four are carried; no stage reads them
  arx_vexa_enf_params_t enf_preproc_y;
  arx_vexa_enf_params_t enf_preproc_uv;
  arx_vexa_enf_params_t enf_preproc_dither;
  DitherParams dither;
  SkinMedianParams skin_median;
  BlendParams blend;

  bool operator==(const arx_vexa_tuning_t&) const = default;
};

// Digital gain by scene brightness. Gains are Q7: 128 is unity.
struct arx_vexa_dgain_params_t {
  float startbv = 0;  // brightness value from which up the minimum gains apply
  float endbv = 0;    // and from which down the maximum gains
  int32_t minGain = 0;
  int32_t maxGain = 0;
  int32_t chroma_dgainMin = 0;
  int32_t chroma_dgainMax = 0;

  bool operator==(const arx_vexa_dgain_params_t&) const = default;
};

}  // namespace arx
