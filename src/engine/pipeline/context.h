// The working context of one burst: its tuning, its geometry and every plane that the stages share.
//
// arx_vexa_pre_init creates it from the first frame; arx_vexa_init completes it once the fusion grid is
// known. Pre-processing may go on meanwhile: it touches only what pre-init has filled.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "fusion/blend.h"
#include "fusion/blend_weights.h"
#include "fusion/frame_error.h"
#include "fusion/grid_mapping.h"
#include "fusion/noise_estimate.h"
#include "image/buffer.h"
#include "image/frame.h"
#include "image/stage_records.h"
#include "platform/status.h"
#include "tuning/chroma_tables.h"
#include "tuning/parameters.h"

namespace arx {

enum class PipelineVersion { kFirst = 1, kSecond = 2 };

struct arx_vexa_private_t {
  // From arx_vexa_pre_init.
  PipelineVersion version = PipelineVersion::kFirst;
  float zoom = 0;
  int32_t iso = 0;  // after the digital-gain rule
  arx_vexa_tuning_t tuning;
  uint32_t tuning_version = 0;
  arx_vexa_dgain_params_t dgain;
  ChromaTables chroma_tables;
  int32_t initial_weight = kReferenceBlendWeight;  // what arx_vexa_init fills the weight maps with
  arx_vexa_buffer_t crop;                          // the size and zoom window of every frame; no pixels
  PerFrame<Nv21Buffer> frames;                     // the pre-processed frames
  Nv21Buffer dither_noise;                         // only if measuresDither()
  int32_t preprocessed = 0;                        // frames done so far

  // From arx_vexa_init.
  int32_t count = 0;
  int32_t ref = 0;
  float scale = 0;
  Nv21 out_data;  // the fused image, which the engine owns
  Size map;       // of the maps below, which have half its resolution
  int32_t map_step = kHalfMapStep;
  Point margin;        // where the fused image starts on a grid that spans the whole frame; even, and
                       // before the zoom window by what the output interpolator reads
  Point origin;        // where plane_a's pixel (0, 0) lies in the frames, in Q5 frame pixels
  int32_t border = 0;  // width of the rim that plane_a takes from the reference
  int32_t lut_choice = 0;
  Nv21Buffer plane_a;                // the normalised image, on its way to out_data
  PlaneBuffer<uint16_t> weight_sum;  // in the second version only if enf_postproc_y is off

  // The second version only.
  Nv21Buffer plane_b;

  // The first version only.
  Buffer<uint32_t> accum;
  Buffer<uint8_t> ref_samples;
  std::array<PlaneBuffer<uint16_t>, 2> error_maps;  // frames take turns
  PlaneBuffer<uint8_t> class_map;
  PlaneBuffer<uint16_t> weight_map;  // of the frame being blended
  Buffer<int32_t> col_offsets;
  NoiseEstimate noise;

  Accumulators accumulators() const { return Accumulators::packed(accum.data(), out_data.size()); }
  ReferenceMaps referenceMaps() const { return ReferenceMaps::packed(ref_samples.data(), map); }
  MapStepping mapStepping() const { return {map_step, col_offsets.span()}; }
  GridMapping gridMapping(const AffineTransform& affine = {}) const {
    return {affine, gridStepOf(scale), margin};
  }
  const ChromaLUT& chosenChromaTable() const { return chroma_tables.luts[lut_choice]; }

  // The pixels of plane_a, from (0, 0), that lie on the frames. Past them, up to the grid's rounded size, the
  // resampled frames repeat their edges.
  Size fusedOnFrames() const;

  // Whether pre-processing measures the noise it takes from the reference, for the dither to give back.
  bool measuresDither() const {
    return version == PipelineVersion::kFirst && tuning.swt_filter.enable_ref && tuning.dither.enable;
  }
};

// Reads the first frame and the announced count of `params`. `ctx` is set on success only.
Status arx_vexa_pre_init(const arx_vexa_sr_params_t& params, int board, PipelineVersion version,
                         std::unique_ptr<arx_vexa_private_t>& ctx);

// Reads the first frame, count, reference and scale of `params`. The reference must be pre-processed.
Status arx_vexa_init(const arx_vexa_sr_params_t& params, const arx_vexa_sr_result_t& result,
                     arx_vexa_private_t& ctx);

// The digital gain for a brightness value, as a factor; 0 for an ISO below the limit, where none applies.
float getDGain(int iso, float bv, int isoLimit, const arx_vexa_dgain_params_t& dgain);

// The sensor size of the process's latest burst.
void arx_vexa_set_sensor_resolution(Size size);
Size arx_vexa_get_sensor_resolution();

}  // namespace arx
