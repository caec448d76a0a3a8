/*
 * Formats burst parameters and registration results as text and passes them to dump_text, which
 * tests the level and writes the file before returning. Functions that loop over their input test
 * the level themselves first, to spare the formatting; those with a fixed set of fields leave the
 * test to dump_text. Mode "w" starts a file afresh, while "a" gathers the records of successive
 * calls in call order.
 */
#include "runtime/dump/text_dumps.h"

#include <algorithm>

namespace arx {
namespace {

// Serves both transform types, which share these six integer members. They are printed as two rows
// of three, with the offset last in each row; index 7 and kind "affine" give
// artifacts/007_affine.txt.
template <typename Transform>
bool dumpMatrix(int level, int index, const char* kind, const Transform& m) {
  return dump_text(level, formatText("artifacts/%03d_%s.txt", index, kind), "w",
                   formatText("%5d  %5d  %5d\n%5d  %5d  %5d\n", m.a, m.b, m.tx, m.c, m.d, m.ty));
}

int quotientOrZero(int dividend, int divisor) { return divisor == 0 ? 0 : dividend / divisor; }

// The Q5 step that scales a width up to another, through a whole percentage.
int stepBetween(int fromWidth, int toWidth) {
  // Both divisions truncate. From 1000 to 1500 is 150 percent, and 3200 / 150 gives a step of 21,
  // where 32 is one whole pixel. A zero width on either side gives 0.
  return quotientOrZero(100 * kPositionOne, quotientOrZero(toWidth * 100, fromWidth));
}

// These names go into the text only; the directory prefixes come from prefixOf in directory.cpp. A
// value outside the enum reads "Error".
const char* nameOf(OperationMode mode) {
  switch (mode) {
    case OperationMode::kLowLight:
      return "LLS";
    case OperationMode::kBestFrame:
      return "Quolin";
    case OperationMode::kZoom:
      return "Tarnik";
  }
  return "Error";
}

}  // namespace

bool dump_text(int level, std::string_view name, const char* mode, std::string_view text) {
  // An unwanted text counts as success, and the test stops before a path is built or a file
  // touched.
  return !dump_is_wanted(level) || dump_write_file(dump_get_file_path(name), mode, text);
}

bool dump_corners(int level, int index, const arx_vexa_corners_t& corners) {
  if (!dump_is_wanted(level)) return true;
  std::string text;
  // One corner a line, x before y. An empty list still replaces the file, with an empty one.
  for (const Point2f point : corners.list()) text += formatText("%4.4f  %4.4f\n", point.x, point.y);
  return dump_text(level, formatText("artifacts/%03d_corners.txt", index), "w", text);
}

bool dump_affine_matrix(int level, int index, const AffineTransform& matrix) {
  return dumpMatrix(level, index, "affine", matrix);
}

bool dump_perspective_matrix(int level, int index, const PerspectiveTransform& matrix) {
  return dumpMatrix(level, index, "perspective", matrix);
}

bool dump_filelist(int level, const DumpedBurst& burst) {
  if (!dump_is_wanted(level)) return true;
  // The names bind by position, so they must follow the member order of DumpedBurst. Three
  // neighbours have the same type, and swapping them would still compile.
  const auto& [count, frame, fused, output, denoised, suffix] = burst;
  std::string text;
  // The values carry no labels, so their order is the format. The crop's corner is converted to
  // the scale of the fused image: with a fused width of 8000, a crop width of 4000 and a crop left
  // of 100, the file gets 200.
  for (const int value :
       {count, frame.width, frame.height, 0, 0, frame.width, frame.height,
        quotientOrZero(fused.width * frame.crop_left, frame.crop_width),
        quotientOrZero(fused.height * frame.crop_top, frame.crop_height), output.width, output.height,
        fused.crop_width, fused.crop_height, stepBetween(frame.crop_width, fused.width),
        stepBetween(fused.width, output.width)}) {
    // The space after the line break indents the line that follows, including the first of the
    // constants below.
    text += formatText("%5d\n ", value);
  }
  // The last line break has no space after it, so the paths start in the first column.
  text += "0\n 0\n 0\n 0\n 0\n 0\n 0\n 1\n 0\n";
  // Paths are relative to the dump directory and numbered from 0: a count of 3 lists 000 to 002.
  for (int i = 0; i < count; ++i) text += formatText("./%03d.yuv\n", i);
  text += formatText("./metadata/000_metadata.txt\n./%03d_denoised.yuv\n", denoised);
  // A null suffix ends the loop before it can reach the formatting. The suffix "affine" names the
  // files that dump_affine_matrix writes for the same indices.
  for (int i = 0; suffix && i < count; ++i) text += formatText("./artifacts/%03d_%s.txt\n", i, suffix);
  return dump_text(level, "filelist.txt", "w", text);
}

bool dump_region_error(int level, std::span<const float> errors) {
  if (!dump_is_wanted(level)) return true;
  std::string text;
  for (const float error : errors) text += formatText("%8.4f\n", error);
  return dump_text(level, "artifacts/region_error.txt", "w", text);
}

bool dump_frame_error(int level, std::span<const bool> valid, std::span<const double> errors, int reference) {
  if (!dump_is_wanted(level)) return true;
  std::string text = formatText("%d\n", reference);
  // The first line is the reference's number; line i + 2 belongs to frame i. Spans of unequal
  // length are cut to the shorter, so neither is read past its end.
  for (size_t i = 0; i < std::min(valid.size(), errors.size()); ++i) {
    text += formatText("%d\t%f\n", valid[i], errors[i]);
  }
  return dump_text(level, "artifacts/frame_error.txt", "w", text);
}

bool dump_out_info(int level, Size output) {
  return dump_text(level, "srOut.txt", "w",
                   formatText("width= %d height= %d\n", output.width, output.height));
}

bool dump_sr_info(int level, Size frame, float zoom, int iso) {
  // Shares srInfo.txt with dump_sr_crop_info, so the order of the calls decides the order of the
  // lines.
  return dump_text(
      level, "srInfo.txt", "a",
      formatText("width = %d height = %d zoomratio = %f iso = %d\n", frame.width, frame.height, zoom, iso));
}

bool dump_sr_crop_info(int level, Rect crop) {
  return dump_text(level, "srInfo.txt", "a",
                   formatText("cropInfo = {%d, %d, %d, %d}\n", crop.left, crop.top, crop.width, crop.height));
}

bool dump_sr_extra_info(int level, bool is_dual, Rect fov, float zoom, int tuning) {
  return dump_text(level, "srExtraInfo.txt", "a",
                   formatText("is_dual: %d\nfov_left: %d\nfov_top: %d\nfov_width: %d\nfov_height: %d\n"
                              "zoomratio: %f\ntuning: %d\n",
                              is_dual, fov.left, fov.top, fov.width, fov.height, zoom, tuning));
}

// Fractions are written as separate numerator and denominator, which loses no precision and needs
// no special case for a zero denominator.
bool dump_lls_info(int level, const lls::ExtraInfo& exposure, const lls::BufferData& frame,
                   const lls::CameraInfo& camera) {
  const lls::ExtraInfo& e = exposure;
  std::string text =
      formatText("short_iso: %u\nlong_iso: %u\nhdr_mode: %u\n", e.short_iso, e.long_iso, e.hdr_mode);
  text +=
      formatText("exposure_time_num: %u\nexposure_time_den: %u\n", e.exposure_time_num, e.exposure_time_den);
  // The numerator alone is signed, since the brightness may be negative; hence the mixed formats.
  text += formatText("brightnessvalue_num: %d\nbrightnessvalue_den: %u\n", e.brightnessvalue_num,
                     e.brightnessvalue_den);
  text +=
      formatText("short_shutter_num: %u\nshort_shutter_den: %u\n", e.short_shutter_num, e.short_shutter_den);
  text += formatText("long_shutter_num: %u\nlong_shutter_den: %u\n", e.long_shutter_num, e.long_shutter_den);
  text += formatText("width: %u\nheight: %u\n", frame.width, frame.height);
  text += formatText("operation_mode: %s\nsensor: %d\nis_dual: %d\n", nameOf(camera.mode), camera.sensor,
                     camera.is_dual);
  text += formatText("full_width: %d\nfull_height: %d\n", camera.full.width, camera.full.height);
  text += formatText("main_sensor_type: %d\naux_sensor_type: %d\n", camera.main_sensor_type,
                     camera.aux_sensor_type);
  // The field of view is given by its four edges here, whereas dump_sr_extra_info writes a width
  // and a height.
  text += formatText("fov_left: %d\nfov_top: %d\n", frame.fov_left, frame.fov_top);
  text += formatText("fov_right: %d\nfov_bottom: %d\n", frame.fov_right, frame.fov_bottom);
  return dump_text(level, "LLSInfo.txt", "a", text);
}

bool dump_face_info(int level, std::span<const lls::Rect> faces) {
  if (!dump_is_wanted(level)) return true;
  // As the file grows by appending, the count tells a reader how many face lines belong to this
  // record. With no faces the record is just the line with 0.
  std::string text = formatText("num_faces = %zu\n", faces.size());
  for (const lls::Rect& face : faces) {
    text += formatText("%d %d %d %d\n", face.left, face.top, face.right, face.bottom);
  }
  return dump_text(level, "srFaces.txt", "a", text);
}

}  // namespace arx
