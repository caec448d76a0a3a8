// What adapts the sharpening of a fused frame to each pixel: its colour, and how much was blended there.
#pragma once

#include <cstdint>

#include "image/chroma_lut.h"
#include "image/coarse_map.h"
#include "image/plane.h"

namespace arx {

// The sums of the blend weights, at a lower resolution than the frame. A pixel takes the nearest element.
struct WeightSumMap {
  ConstPlane<uint16_t> sums;
  int step = kHalfMapStep;

  // Gives each of `count` pixels from `start` rightward its element.
  void spread(Point start, int count, uint16_t* out) const {
    spreadMapRow(sums, step, start, count, MapSpread::kByColumn, out);
  }
};

// Gives both pixels of each V, U pair of chroma row `start.y`, from the even column `start.x` on, the value
// gainOf(v, u). A V at the end of the row, which has no U, stands for both.
template <typename Lookup>
void spreadChromaGains(ConstPlane<uint8_t> chroma, Point start, int count, Lookup gainOf,
                       uint16_t* __restrict out) {
  const uint8_t* __restrict pairs = chroma.clampedRow(start.y) + start.x;
  int x = 0;
  for (; x + 1 < count; x += 2) out[x] = out[x + 1] = gainOf(pairs[x], pairs[x + 1]);
  if (x < count) out[x] = gainOf(pairs[x], chroma.clampedAt(start.x + x + 1, start.y));
}

// One value per pixel of a row.
struct ModulationRow {
  const uint16_t* weightSums;
  const uint16_t* chromaGains;
};

inline constexpr int kModulationScratchRows = 2;

// Brings the map and the chroma gains to full resolution for the columns of `strip`, whose left is even.
// Both serve two rows, so a row is rebuilt only when its source changes.
template <typename Lookup>
class ModulationRows {
 public:
  // Column 0 of `scratch` belongs to the strip's first column.
  ModulationRows(const WeightSumMap& map, ConstPlane<uint8_t> chroma, Lookup gainOf, Rect strip,
                 Plane<int16_t> scratch)
      : mMap(map),
        mChroma(chroma),
        mGainOf(gainOf),
        mStrip(strip),
        mWeightSums(reinterpret_cast<uint16_t*>(scratch.row(0))),
        mChromaGains(reinterpret_cast<uint16_t*>(scratch.row(1))) {}

  // Valid until the next call.
  ModulationRow operator()(int y) {
    if (const int mapRow = mapIndexOf(y, mMap.step, mMap.sums.height); mapRow != mMapRow) {
      mMapRow = mapRow;
      mMap.spread({mStrip.left, y}, mStrip.width, mWeightSums);
    }
    if (y / 2 != mChromaRow) {
      mChromaRow = y / 2;
      spreadChromaGains(mChroma, {mStrip.left, mChromaRow}, mStrip.width, mGainOf, mChromaGains);
    }
    return {mWeightSums, mChromaGains};
  }

 private:
  WeightSumMap mMap;
  ConstPlane<uint8_t> mChroma;
  Lookup mGainOf;
  Rect mStrip;
  uint16_t* mWeightSums;
  uint16_t* mChromaGains;
  int mMapRow = -1;
  int mChromaRow = -1;
};

}  // namespace arx
