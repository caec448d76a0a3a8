// The built-in tuning sets, one per target board. They are constants: any thread may read them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "image/geometry.h"
#include "tuning/curves.h"
#include "tuning/parameters.h"

namespace arx {

inline constexpr int kTuningSetCount = 46;
inline constexpr int kMaxZoomSlots = 5;
inline constexpr int kMaxRowsPerSlot = 16;

// The rows that are tuned for one zoom. They are computed when asked for.
struct arx_vexa_zoom_tuning_t {
  float zoom = 0;                 // 0 marks an empty slot
  std::span<const int32_t> isos;  // of the rows, ascending
  TuningStyle style;

  arx_vexa_tuning_t row(size_t index) const;
};

// The tuning of one device, camera and operating mode.
struct arx_vexa_tuning_set_t {
  int32_t set_id = 0;  // its board
  const char* name = nullptr;
  std::string_view tag;         // commit of the tuning; empty in a set without a stamp
  uint32_t stamp = 0;           // version of the tuning, for the debug record
  int32_t dgain_iso_limit = 0;  // digital gain applies from this ISO on
  arx_vexa_dgain_params_t dgain;
  std::array<Size, 3> sensor_size;                          // at aspect ratio 1, below 1.6, and wider
  std::array<arx_vexa_zoom_tuning_t, kMaxZoomSlots> slots;  // in ascending zoom, the empty ones last
};

// `board` is 0 to kTuningSetCount - 1. The first call of a process names its set on standard output.
const arx_vexa_tuning_set_t& get_tuning_set(int board);

inline arx_vexa_dgain_params_t get_dgain_params(int board) { return get_tuning_set(board).dgain; }

}  // namespace arx
