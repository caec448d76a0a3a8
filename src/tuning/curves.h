// The values of the built-in rows, as curves over ISO and zoom. To retune, edit curves.cpp.
#pragma once

#include <cstdint>

#include "tuning/parameters.h"

namespace arx {

// Sets of one family share their curves.
enum class TuningFamily {
  kSingleScale,  // first engine: Haar filter, single-scale sharpening
  kMultiScale,   // first engine: wavelet filters, multi-scale sharpening
  kZoom,         // second engine
  kLowLight,     // second engine
};

// The chroma tables that a set asks for.
enum class ChromaTableKind {
  kSkinOnly,           // one table that weakens skin tones; goes with multi_scale.variant 0
  kHueSectors,         // five tables, of which the faces choose one
  kHueSectorsAbove1x,  // the same, but only the green table at 1x
};

// What tells the rows of one set from those of another.
struct TuningStyle {
  TuningFamily family = TuningFamily::kZoom;
  ChromaTableKind chromaTables = ChromaTableKind::kHueSectors;
  float skinWeakening = 0;      // hue_scale_skin of kSkinOnly
  bool narrowBlur = false;      // single-scale sharpening reaches only the finest detail
  bool strictBlend = false;     // luma differences count double, chroma differences half
  bool calibratedAt1x = false;  // the 1x slot holds fixed values in place of some curves
};

// The row of a set for one zoom slot and ISO. Its `index` is 0.
arx_vexa_tuning_t makeTuningRow(const TuningStyle& style, float zoom, int32_t iso);

}  // namespace arx
