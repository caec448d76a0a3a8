// Dumps of parameters and registration results, written at once on the calling thread.
// See directory.h for the level and the result.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "image/frame.h"
#include "image/transform.h"
#include "runtime/dump/directory.h"

namespace arx {
namespace lls {

// The exposure of a frame. Times and the brightness are fractions.
struct ExtraInfo {
  uint32_t short_iso = 0, long_iso = 0, hdr_mode = 0;
  uint32_t exposure_time_den = 0, exposure_time_num = 0;
  uint32_t brightnessvalue_den = 0;
  int32_t brightnessvalue_num = 0;
  uint32_t short_shutter_den = 0, short_shutter_num = 0;
  uint32_t long_shutter_den = 0, long_shutter_num = 0;
};

// A frame with its field of view.
struct BufferData {
  uint32_t width = 0, height = 0;
  int32_t fov_left = 0, fov_top = 0, fov_right = 0, fov_bottom = 0;
};

// A face as the client gave it.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct CameraInfo {
  OperationMode mode = OperationMode::kZoom;
  int sensor = 0;
  bool is_dual = false;
  Size full;
  int main_sensor_type = 0, aux_sensor_type = 0;
};

}  // namespace lls

// What a replay of the burst needs to find its frames.
struct DumpedBurst {
  int count;
  const arx_vexa_buffer_t& frame;  // the first
  const arx_vexa_buffer_t& fused;
  const arx_vexa_buffer_t& output;
  int denoised;        // the reference's number
  const char* suffix;  // of the per-frame transform files, or null for none
};

// Writes a text into the file `name` of the dump directory; the stdio `mode` is "w" or "a".
bool dump_text(int level, std::string_view name, const char* mode, std::string_view text);

// These replace their file.
bool dump_corners(int level, int index, const arx_vexa_corners_t& corners);
bool dump_affine_matrix(int level, int index, const AffineTransform& matrix);
bool dump_perspective_matrix(int level, int index, const PerspectiveTransform& matrix);
bool dump_filelist(int level, const DumpedBurst& burst);
bool dump_region_error(int level, std::span<const float> errors);
bool dump_frame_error(int level, std::span<const bool> valid, std::span<const double> errors, int reference);
bool dump_out_info(int level, Size output);

// These add to their file.
bool dump_sr_info(int level, Size frame, float zoom, int iso);
bool dump_sr_crop_info(int level, Rect crop);
bool dump_sr_extra_info(int level, bool is_dual, Rect fov, float zoom, int tuning);
bool dump_lls_info(int level, const lls::ExtraInfo& exposure, const lls::BufferData& frame,
                   const lls::CameraInfo& camera);
bool dump_face_info(int level, std::span<const lls::Rect> faces);

}  // namespace arx
