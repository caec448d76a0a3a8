/*
 * Runs two or four rows through one field list, mixRows, which gives each field its way of
 * combining. A mix object supplies the arithmetic: TwoRowMix moves along one axis, while
 * FourRowMix mixes by ISO within each zoom slot and then by zoom between the slots. The
 * interpolate_tuning functions derive the weights and choose the object. Stages inside a row
 * return through interpolate_ENF2 or interpolate_ENF4, so they are mixed exactly like stages
 * passed in alone. Weights are not clamped here, so an ISO or zoom outside its rows extrapolates.
 */
#include "tuning/interpolation.h"

#include <algorithm>
#include <bit>
#include <concepts>

#include "image/fixed_point.h"

namespace arx {
namespace {

// The precision of each step in the two mixes decides on which side of a half a value falls.
struct TwoRowMix {
  float weight;

  float real(float a, float b) const { return a + weight * (b - a); }
  double integer(int32_t a, int32_t b) const {
    // Subtracts in 64 bits because the difference of two int32_t can overflow. The rest is single
    // precision: 10 and 15 at weight 0.5 give 12.5, which mixRounded turns into 13.
    return static_cast<float>(a) + weight * static_cast<float>(int64_t{b} - a);
  }
  arx_vexa_enf_params_t stage(const arx_vexa_enf_params_t& a, const arx_vexa_enf_params_t& b) const {
    return interpolate_ENF2(a, b, weight);
  }
};

struct FourRowMix {
  RowWeights weights;

  float real(float a, float b, float c, float d) const { return static_cast<float>(bilinear(a, b, c, d)); }
  double integer(int32_t a, int32_t b, int32_t c, int32_t d) const {
    return bilinear(a, static_cast<float>(b), c, static_cast<float>(d));
  }
  arx_vexa_enf_params_t stage(const auto&... stages) const { return interpolate_ENF4({stages...}, weights); }

 private:
  static double linear(double first, float second, float weight) {
    return (1.0 - weight) * first + weight * second;
  }

  // With 10 and 20 in the lower slot at weight 0.5, 30 and 50 in the upper at 0.25, and a zoom
  // weight of 0.5, the slots give 15 and 35 and the result is 25. Each slot's mix is narrowed to
  // float before the zoom mix.
  double bilinear(double a, float b, double c, float d) const {
    return linear(static_cast<float>(linear(a, b, weights.lowerIso)),
                  static_cast<float>(linear(c, d, weights.upperIso)), weights.zoom);
  }
};

// Saturates, because override files can hold any value and single precision rounds the largest out of range.
template <std::integral T>
void mixRounded(const auto& mix, T& out, const auto&... values) {
  // The bound is that of int32_t, not of T. A narrower T holds the result when the weights lie
  // within 0 and 1, because the mix then lies between its inputs.
  out = static_cast<T>(truncateSaturated<int32_t>(mix.integer(values...) + 0.5));
}

template <typename T, size_t kSize>
void mixRounded(const auto& mix, std::array<T, kSize>& out, const auto&... arrays) {
  for (size_t i = 0; i < kSize; ++i) mixRounded(mix, out[i], arrays[i]...);
}

arx_vexa_enf_params_t mixStages(const auto& mix, const auto&... stages) {
  EnfValues values;
  mixRounded(mix, values, std::bit_cast<EnfValues>(stages)...);
  return std::bit_cast<arx_vexa_enf_params_t>(values);
}

// The list of the block's fields, each with the way in which it is combined.
void mixRows(const auto& mix, arx_vexa_tuning_t& out, const auto&... rows) {
  // Switches pass through here too: from 0 to 1 the result is 0 at weight 0.4 and 1 at 0.5.
  const auto rounded = [&](auto& field, const auto&... values) { mixRounded(mix, field, values...); };
  // From 0 to 1 the result stays 0 even at weight 0.9, so a switch combined this way is on only if
  // each row with a share in the result has it on.
  const auto truncated = [&](int32_t& field, auto... values) {
    field = truncateSaturated<int32_t>(mix.real(static_cast<float>(values)...));
  };
  const auto real = [&](float& field, auto... values) { field = mix.real(values...); };
  // For choices that have no value in between, and for blur taps, whose sum of 512 could change if
  // each tap were rounded by itself.
  const auto first = [](auto& field, const auto& value, const auto&...) { field = value; };
  // Ignores the weights: even a row of weight 0 can decide.
  const auto smallest = [](int32_t& field, auto... values) { field = std::min({values...}); };
  const auto stage = [&](arx_vexa_enf_params_t& field, const auto&... values) {
    field = mix.stage(values...);
  };

#define FIELD(name, combine) combine(out.name, rows.name...)
  FIELD(noise_level, smallest);
  FIELD(hue_scale_skin, real);
  FIELD(hue_scale_green, real);
  FIELD(chroma_lut_mode, first);
  FIELD(chroma_lut_multi, first);
  FIELD(presharpen.coefs, first);
  FIELD(presharpen.coring, rounded);
  FIELD(presharpen.level, rounded);
  FIELD(presharpen.kernel_param, rounded);
  FIELD(postsharpen.coefs, first);
  FIELD(postsharpen.coring, rounded);
  FIELD(postsharpen.level, rounded);
  FIELD(postsharpen.kernel_param, rounded);
  FIELD(cnf.thr, rounded);
  FIELD(cnf.enable, rounded);
  FIELD(cnf.median, rounded);
  FIELD(pre_proc_cnf.thr, rounded);
  FIELD(pre_proc_cnf.median, rounded);
  FIELD(pre_proc_cnf.ref_enable, rounded);
  FIELD(pre_proc_cnf.non_ref_enable, rounded);
  FIELD(haar.enable, rounded);
  FIELD(haar.thr, rounded);
  FIELD(haar.thr_ref, rounded);
  FIELD(haar.strength, rounded);
  FIELD(haar.mode, rounded);
  FIELD(swt_filter.enable, rounded);
  FIELD(swt_filter.enable_ref, rounded);
  FIELD(swt_filter.thr, rounded);
  FIELD(swt_filter.slope, rounded);
  FIELD(swt_filter.thr_ref, rounded);
  FIELD(swt_filter.slope_ref, rounded);
  FIELD(swt_filter.filter_level, rounded);
  FIELD(swt_filter.filter_level_ref, rounded);
  FIELD(swt_filter_post.enable, rounded);
  FIELD(swt_filter_post.thr, rounded);
  FIELD(swt_filter_post.slope, rounded);
  FIELD(swt_filter_post.filter_level, rounded);
  FIELD(fd_est.enable, truncated);
  FIELD(fd_est.thr, real);
  FIELD(fd_est.slope, real);
  FIELD(smart_fusion.motion_thr_luma, rounded);
  FIELD(smart_fusion.motion_thr_chroma, rounded);
  FIELD(multi_scale.enable, rounded);
  FIELD(multi_scale.bright, rounded);
  FIELD(multi_scale.coring, rounded);
  FIELD(multi_scale.halo, rounded);
  FIELD(multi_scale.gain, rounded);
  FIELD(multi_scale.motion, rounded);
  FIELD(multi_scale.contrast, rounded);
  FIELD(multi_scale.saturation, rounded);
  FIELD(multi_scale.ms_coefs5, rounded);
  FIELD(multi_scale.ms_coefs3, rounded);
  FIELD(multi_scale.variant, first);
  FIELD(enf_postproc_y, stage);
  FIELD(enf_postproc_uv, stage);
  FIELD(enf_preproc_y, stage);
  FIELD(enf_preproc_uv, stage);
  FIELD(enf_preproc_dither, stage);
  FIELD(dither.enable, rounded);
  FIELD(dither.gain, rounded);
  FIELD(dither.max, rounded);
  FIELD(dither.threshold, rounded);
  FIELD(skin_median.enable, rounded);
  FIELD(skin_median.thr, rounded);
  FIELD(blend.lumaGain, rounded);
  FIELD(blend.lumaOffset, rounded);
  FIELD(blend.chromaGain, rounded);
  FIELD(blend.peak, rounded);
  FIELD(blend.wmult, rounded);
  FIELD(blend.chromaDS, rounded);
  FIELD(blend.refWeight, rounded);
  FIELD(blend.affineThreshold, real);
  FIELD(blend.wmultScale, real);
  FIELD(blend.ratioThreshold, real);
#undef FIELD
}

// The ISOs must differ, or this divides by zero. Rows at 100 and 400 give a third for ISO 200.
float isoWeight(const arx_vexa_tuning_t& a, const arx_vexa_tuning_t& b, int32_t iso) {
  return static_cast<float>(iso - a.iso) / static_cast<float>(b.iso - a.iso);
}

// A pair of one row twice has no ISO between its rows; either weight gives that row.
float pairWeight(const arx_vexa_tuning_t& a, const arx_vexa_tuning_t& b, int32_t iso) {
  return a.iso != b.iso ? isoWeight(a, b, iso) : 0.0f;
}

float zoomWeight(ZoomBracket zooms) { return (zooms.zoom - zooms.lower) / (zooms.upper - zooms.lower); }

}  // namespace

void interpolate_tuning2(const arx_vexa_tuning_t& a, const arx_vexa_tuning_t& b, int32_t iso,
                         ZoomBracket zooms, arx_vexa_tuning_t& out) {
  // The rows are either neighbours in ISO or equal in ISO and from two zoom slots. The bracket is
  // evaluated only in the second case, where its lower and upper zoom must differ.
  mixRows(TwoRowMix{a.iso != b.iso ? isoWeight(a, b, iso) : zoomWeight(zooms)}, out, a, b);
}

void interpolate_tuning4(const arx_vexa_tuning_t& a, const arx_vexa_tuning_t& b, const arx_vexa_tuning_t& c,
                         const arx_vexa_tuning_t& d, int32_t iso, ZoomBracket zooms, arx_vexa_tuning_t& out) {
  // Written before the pair weights are computed from the rows' ISOs, so an output that was also a
  // row would distort its own weight.
  out.iso = iso;
  const RowWeights weights{
      .zoom = zoomWeight(zooms), .lowerIso = pairWeight(a, b, iso), .upperIso = pairWeight(c, d, iso)};
  mixRows(FourRowMix{weights}, out, a, b, c, d);
}

arx_vexa_enf_params_t interpolate_ENF2(const arx_vexa_enf_params_t& a, const arx_vexa_enf_params_t& b,
                                       float weight) {
  return mixStages(TwoRowMix{weight}, a, b);
}

arx_vexa_enf_params_t interpolate_ENF4(const std::array<arx_vexa_enf_params_t, 4>& stages,
                                       RowWeights weights) {
  return mixStages(FourRowMix{weights}, stages[0], stages[1], stages[2], stages[3]);
}

}  // namespace arx
