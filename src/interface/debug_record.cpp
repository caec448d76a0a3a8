/*
 * Fills, copies out and logs the fixed-layout record that describes a burst. makeDebugRecord
 * starts from zeroed fields and sets the facts known at the outset; recordFaces then replaces the
 * face list on each call, so the record holds the faces of the latest frame passed to it.
 * copyDebugRecord hands the bytes to a client's buffer in three runs, and printDebug writes the
 * fields to the log. Neither takes a lock, so the caller must pass a record that no other thread
 * is changing.
 */
#include "interface/debug_record.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/log.h"
#include "runtime/text.h"

namespace arx {
namespace {

// The record leaves the library as raw bytes, so a change of its size or offsets would break
// clients built against the old layout.
static_assert(sizeof(VexaDebugInfo) == 328);
static_assert(offsetof(VexaDebugInfo, short_iso) == 16 && offsetof(VexaDebugInfo, faceinfo) == 36 &&
              offsetof(VexaDebugInfo, hdr_mode) == 120 && offsetof(VexaDebugInfo, affine_error) == 132 &&
              offsetof(VexaDebugInfo, enf_postproc_y) == 196);

// The post filter's values from the second on, without the blend gains.
std::string describePostFilter(const uint16_t* values) {
  struct Group {
    const char* opening;
    int count;
    const char* closing;
  };
  // The counts add up to 55, so with the skipped first value the array must hold at least 56.
  static constexpr Group kGroups[] = {
      {"thr0_sb=[", 6, " ] "},     {"slp0_sb [", 6, " ]  "}, {"sln0_sb=[", 6, "]  "},
      {"thr1_sb=[", 6, "] "},      {"slp1_sb[", 6, "]  "},   {"sln1_sb=[", 6, "] "},
      {"bright_adapt=[", 3, "] "}, {"coring = [", 4, "]  "}, {"haloadapt = [", 8, " ] "},
      {"totalgain =  [", 4, "]"},
  };
  std::string text;
  for (const Group& group : kGroups) {
    text += group.opening;
    // The increment comes before the read, which skips values[0], the switch that printDebug logs
    // itself. The pointer runs on from group to group, so the order of the table is the order of
    // the values.
    for (int i = 0; i < group.count; ++i) text += formatText(i == 0 ? "%d" : " %d", *++values);
    text += group.closing;
  }
  return text;
}

}  // namespace

VexaDebugInfo makeDebugRecord(int board, int frameCount, int hdrMode) {
  VexaDebugInfo record{};
  // Copies just as many bytes as the field has, with no promise of a terminator; printDebug
  // therefore bounds both texts by a precision.
  std::memcpy(record.TAG, "VEXA", sizeof record.TAG);
  std::memcpy(record.COMMITID, kCommitId, sizeof record.COMMITID);
  record.sensor_type = static_cast<uint8_t>(board);
  record.image_num = record.merge_num = static_cast<uint8_t>(frameCount);
  record.hdr_mode = hdrMode;
  return record;
}

void recordFaces(const arx_face_data_t& faces, VexaDebugInfo& record) {
  // Clears the count and the old rectangles together, so a frame with fewer faces leaves no
  // remains of the one before.
  record.faceinfo = {};
  for (const Rect& face : faces.list()) {
    // num_faces is both the next free index and the count. Nothing is checked against the array
    // here: the bound comes from faceCount, which caps the list at kMaxFaces.
    record.faceinfo.faceroi[record.faceinfo.num_faces++] = {
        static_cast<int16_t>(face.left), static_cast<int16_t>(face.top), static_cast<int16_t>(face.right()),
        static_cast<int16_t>(face.bottom())};
  }
}

void copyDebugRecord(const VexaDebugInfo& record, void* buffer) {
  const auto copy = [&](size_t begin, size_t end) {
    std::memcpy(static_cast<char*>(buffer) + begin, reinterpret_cast<const char*>(&record) + begin,
                end - begin);
  };
  // Each run stops before its end offset. The bytes from reserved1 up to image_num, and from
  // reserved2 up to affine_error, thus keep what the client had in them.
  copy(0, offsetof(VexaDebugInfo, reserved1));
  copy(offsetof(VexaDebugInfo, image_num), offsetof(VexaDebugInfo, reserved2));
  copy(offsetof(VexaDebugInfo, affine_error), sizeof record);
}

#define PRINT_DEBUG(...) VEXA_LOG(kDebug, kTagInterface, __VA_ARGS__)

void printDebug(const VexaDebugInfo& record) {
  PRINT_DEBUG("TAG = %.4s", record.TAG);
  PRINT_DEBUG("COMMITID = %.8s", record.COMMITID);
  PRINT_DEBUG("short_iso = %d", record.short_iso);
  PRINT_DEBUG("long_iso = %d", record.long_iso);
  PRINT_DEBUG("exporsure_time_num = %u", record.exporsure_time_num);
  PRINT_DEBUG("exporsure_time_den = %d", record.exporsure_time_den);
  PRINT_DEBUG("bv_num = %d", record.bv_num);
  PRINT_DEBUG("bv_den = %d", record.bv_den);
  PRINT_DEBUG("sensor_type = %d", record.sensor_type);
  PRINT_DEBUG("operate_mode = %d", record.operate_mode);
  PRINT_DEBUG("faceinfo.num_faces = %d", record.faceinfo.num_faces);
  // The cap keeps the loop inside the array whatever count the record carries.
  for (int i = 0; i < std::min<int>(record.faceinfo.num_faces, kMaxFaces); ++i) {
    const __faceroi& face = record.faceinfo.faceroi[i];
    PRINT_DEBUG("faceinfo.faceroi[%d].l = %d", i, face.l);
    PRINT_DEBUG("faceinfo.faceroi[%d].t = %d", i, face.t);
    PRINT_DEBUG("faceinfo.faceroi[%d].r = %d", i, face.r);
    PRINT_DEBUG("faceinfo.faceroi[%d].b = %d", i, face.b);
  }
  PRINT_DEBUG("bin_load = %d", record.bin_load);
  PRINT_DEBUG("image_num = %d", record.image_num);
  PRINT_DEBUG("merge_num = %d", record.merge_num);
  PRINT_DEBUG("valid_num = %d", record.valid_num);
  // image_num is the announced number of frames and may exceed the array, so the array's size
  // limits the loop. blur_scores is read with the same index and needs as many entries.
  for (int i = 0; i < std::min<int>(record.image_num, std::size(record.affine_error)); ++i) {
    PRINT_DEBUG("affine_error[%d] = %f", i, record.affine_error[i]);
    PRINT_DEBUG("blur_scores[%d] = %d", i, record.blur_scores[i]);
  }
  PRINT_DEBUG("refFrameIndex = %d", record.refFrameIndex);
  PRINT_DEBUG("blentFramesIdBitMask = %02X", record.blentFramesIdBitMask);
  PRINT_DEBUG("ff_motion = %d", record.ff_motion);
  PRINT_DEBUG("tuning_version = %d", record.tuning_version);
  PRINT_DEBUG("startBV =  %f", record.startBV);
  PRINT_DEBUG("endBV = %f", record.endBV);
  PRINT_DEBUG("dgainMin =  %d", record.dgainMin);
  PRINT_DEBUG("dgainMax = %d", record.dgainMax);
  PRINT_DEBUG("chroma dgainMin =  %d", record.chroma_dgainMin);
  PRINT_DEBUG("chroma dgainMax = %d", record.chroma_dgainMax);
  PRINT_DEBUG("%s: enable=%s %s\n", "ENF PostProcY", record.enf_postproc_y[0] ? "true" : "false",
              describePostFilter(record.enf_postproc_y).c_str());
}

}  // namespace arx
