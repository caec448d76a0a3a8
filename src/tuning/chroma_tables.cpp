/*
 * Fills lookup tables of sharpening gain by V and U, and picks one for the faces in a frame. A
 * table comes either from a fixed dip over skin tones or from hue sectors, and both kinds are
 * written through the same clamped conversion. Selection compares hues sampled inside the face
 * rectangles with the centres stored while building, so the tables must be built first. Where
 * there is a single table, selection returns it without looking at the chroma.
 */
#include "tuning/chroma_tables.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "image/fixed_point.h"
#include "platform/log.h"

namespace arx {
namespace {

// Also the number of tables that compete for a face, as the last one is kept out of the
// comparison.
constexpr int kNoFaceTable = kMaxChromaTables - 1;
constexpr int kChromaPerCell = 1 << kChromaLutCellBits;

constexpr HueSector kGreenSector{-96, 10, 10, 15, 70, 80};
constexpr HueSectorPair withSkinAt(float centre) { return {kGreenSector, {centre, 8, 15, 25, 45, 55}}; }

constexpr std::array<HueSectorPair, kMaxChromaTables> hueSectorTable{
    withSkinAt(-42), withSkinAt(-37), withSkinAt(-32), withSkinAt(-27), withSkinAt(-42)};

// Q8 gain by V / 8 and U / 8: 255 but for a dip over the skin tones.
constexpr int chromaEnhanceTable(int row, int column) {
  constexpr Rect kDipArea{11, 17, 6, 6};
  constexpr uint8_t kDip[kDipArea.height][kDipArea.width] = {
      {255, 254, 254, 254, 255, 255},  //
      {254, 247, 233, 239, 252, 255},  //
      {251, 219, 160, 186, 242, 254},  //
      {251, 213, 143, 174, 239, 254},  //
      {254, 242, 219, 229, 250, 255},  //
      {255, 254, 252, 253, 255, 255},
  };
  // The one-cell intersection is the bounds check for the lookup below, which covers only columns
  // 11 to 16 and rows 17 to 22.
  if (intersection(kDipArea, {column, row, 1, 1}).empty()) return 255;
  return kDip[row - kDipArea.top][column - kDipArea.left];
}

// In degrees, of V - 128 and U - 128. The offsets give grey a hue; the sectors are measured with pi as 3.142.
float hueOf(int v, int u) {
  // The angle runs from the V axis toward U: V 160 and U 104 are 32 and -24 from neutral, about
  // -37 degrees. Exact grey comes out near 64.
  return static_cast<float>(std::atan2(u + 0.00025351, v + 0.0001234) * 57.28835136855506);
}

// Huge scales from an override file can overflow into a NaN, which counts as no scale.
uint8_t toGain(float value) {
  // NaN is tested first because clamp would let it through, and converting it to an integer is
  // undefined. Fractions are dropped.
  return std::isnan(value) ? kChromaLutNeutral : static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

float ramp(float radius, float start, float end) {
  return std::clamp((radius - start) * (1 / (end - start)), 0.0f, 1.0f);
}

// What a sector adds to the gain of one chroma pair.
float sectorTerm(const HueSector& sector, float scale, int v, int u) {
  const float radius = static_cast<float>(std::sqrt(v * v + u * u));
  const float rise = ramp(radius, sector.riseStart, sector.riseEnd);
  const float fall = 1 - ramp(radius, sector.fallStart, sector.fallEnd);
  if (rise == 0 || fall == 0 || scale == 0) return 0;  // spares most cells the arctangent and the exponential
  // The difference is not wrapped at 180 degrees. For the centres used here this does not show:
  // even the short way round from -96 to 180 is 84 degrees, over eight sigmas, where the bell is
  // practically 0.
  const float offset = hueOf(v, u) - sector.centre;
  const double exponent = offset * offset / (-2 * sector.sigma * sector.sigma);
  return kChromaLutNeutral * static_cast<float>(std::exp(exponent)) * rise * fall * scale;
}

void fillTable(ChromaLUT& table, const auto& gainOfCell) {
  for (int i = 0; i < kChromaLutSide; ++i) {
    for (int j = 0; j < kChromaLutSide; ++j) table[i * kChromaLutSide + j] = toGain(gainOfCell(i, j));
  }
}

void generateSkinTable(double scale, ChromaLUT& table) {
  fillTable(table, [scale](int i, int j) {
    // Two table cells share one dip entry along each axis. At scale 1 the deepest entry, 143,
    // gives 71.5, stored as 71; an entry of 255 gives 127.
    const double dip = 1 - chromaEnhanceTable(i / 2, j / 2) / 256.0;
    return 0.5f * static_cast<float>(256 * (1 - scale * dip));
  });
}

std::vector<float> sampleHues(ConstPlane<uint8_t> chroma, std::span<const Rect> faces) {
  constexpr Size kStep{16, 8};  // luma pixels
  // The chroma rows hold interleaved pairs, so their width in bytes equals the luma width, while
  // the height is half. The even width guarantees that the second byte of a pair exists.
  const Rect frame{0, 0, evenFloor(chroma.width), 2 * chroma.height};
  std::vector<float> hues;
  for (const Rect face : faces) {
    // The left edge is made even, and the step is even, so x stays on the V byte of a pair.
    const Rect area = intersection({evenFloor(face.left), face.top, face.width, face.height}, frame);
    for (int y = area.top; y < area.bottom(); y += kStep.height) {
      const uint8_t* pairs = chroma.row(y / 2);
      for (int x = area.left; x < area.right(); x += kStep.width) {
        hues.push_back(hueOf(pairs[x] - kNeutralChroma, pairs[x + 1] - kNeutralChroma));
      }
    }
  }
  return hues;
}

// The upper median, in whole square degrees. Reorders `hues`.
int medianSquaredDistance(std::span<float> hues, float centre) {
  const auto distance = [centre](float hue) { return static_cast<int>((hue - centre) * (hue - centre)); };
  const auto median = hues.begin() + hues.size() / 2;
  std::ranges::nth_element(hues, median, {}, distance);
  return distance(*median);
}

}  // namespace

void generateChromaLUT(const HueSectorPair& sectors, float skinScale, float greenScale, ChromaLUT& table) {
  fillTable(table, [&](int i, int j) {
    // A cell's gain is computed at the lowest V and U that it covers.
    const int v = kChromaPerCell * i - kNeutralChroma;
    const int u = kChromaPerCell * j - kNeutralChroma;
    return sectorTerm(sectors.green, greenScale, v, u) + kChromaLutNeutral +
           sectorTerm(sectors.skin, skinScale, v, u);
  });
}

void buildChromaTables(const arx_vexa_tuning_t& tuning, ChromaTables& tables) {
  if (tuning.chroma_lut_mode != 1) {
    // The hue centres stay unset here; with one table, selection never reads them.
    tables.lut_count = 1;
    generateSkinTable(tuning.hue_scale_skin, tables.luts[0]);
    return;
  }
  for (int t = 0; t < kMaxChromaTables; ++t) tables.hue_centres[t] = hueSectorTable[t].skin.centre;
  tables.lut_count = tuning.chroma_lut_multi == 1 ? kMaxChromaTables : 1;
  for (int t = 0; t < tables.lut_count; ++t) {
    // The last table gets no skin term. When only one is built, it is also the last, so
    // hue_scale_skin has no effect on it.
    const float skinScale = t == tables.lut_count - 1 ? 0 : tuning.hue_scale_skin;
    generateChromaLUT(hueSectorTable[t], skinScale, tuning.hue_scale_green, tables.luts[t]);
  }
}

int selectChromaLUT(ConstPlane<uint8_t> chroma, const arx_face_data_t* faces, const ChromaTables& tables) {
  if (tables.lut_count == 1) return 0;
  if (faces == nullptr || faces->count == 0) return kNoFaceTable;

  std::vector<float> hues = sampleHues(chroma, faces->list());
  // Faces were given, but no sample of them lies inside the frame.
  if (hues.empty()) {
    VEXA_LOG(kError, kTagVexa, "faces ROI are out of range, faces(%d) faceC_hue(%d)\n", faces->count, 0);
    return kNoFaceTable;
  }
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (int t = 0; t < kNoFaceTable; ++t) {
    const int distance = medianSquaredDistance(hues, tables.hue_centres[t]);
    // A tie goes to the later table: a lone hue of -34.5 is 6 whole square degrees from both -37
    // and -32, and -32 wins.
    if (distance <= bestDistance) {
      best = t;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace arx
