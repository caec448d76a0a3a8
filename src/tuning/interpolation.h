// Combines two or four rows of a tuning set into one parameter block.
//
// Integers are rounded, except fd_est.enable, which is truncated. Blur taps of the single-scale passes and
// the choices between algorithms come from the first row, and noise_level is the smallest of all. `index`,
// `sharpen_thr`, `lnf` and `lpf` of the output are left as they are. The output must be none of the rows.
#pragma once

#include <array>
#include <cstdint>

#include "tuning/parameters.h"

namespace arx {

// A zoom and the zooms of the two slots around it.
struct ZoomBracket {
  float lower = 0;
  float upper = 0;
  float zoom = 0;
};

// How far the result lies from the first slot to the second, and in each slot from its first row to its
// second.
struct RowWeights {
  float zoom = 0;
  float lowerIso = 0;
  float upperIso = 0;
};

// Weighs by ISO when the rows' ISOs differ, otherwise by zoom. Leaves out.iso as it is.
void interpolate_tuning2(const arx_vexa_tuning_t& a, const arx_vexa_tuning_t& b, int32_t iso,
                         ZoomBracket zooms, arx_vexa_tuning_t& out);

// a and b are the lower slot's rows, c and d the upper slot's. Each pair is weighed by its own ISOs; a slot
// that gives one row passes it twice.
void interpolate_tuning4(const arx_vexa_tuning_t& a, const arx_vexa_tuning_t& b, const arx_vexa_tuning_t& c,
                         const arx_vexa_tuning_t& d, int32_t iso, ZoomBracket zooms, arx_vexa_tuning_t& out);

arx_vexa_enf_params_t interpolate_ENF2(const arx_vexa_enf_params_t& a, const arx_vexa_enf_params_t& b,
                                       float weight);
arx_vexa_enf_params_t interpolate_ENF4(const std::array<arx_vexa_enf_params_t, 4>& stages,
                                       RowWeights weights);

}  // namespace arx
