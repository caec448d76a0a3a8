// Builds the tables that scale sharpening by colour, and chooses the one that fits the faces of a burst.
#pragma once

#include <array>
#include <cstdint>

#include "image/chroma_lut.h"
#include "image/frame.h"
#include "image/plane.h"
#include "tuning/parameters.h"

namespace arx {

// Four tables for four skin tones, and one for a scene without faces.
inline constexpr int kMaxChromaTables = 5;

struct ChromaTables {
  std::array<ChromaLUT, kMaxChromaTables> luts{};
  int32_t lut_count = 0;  // 1 or kMaxChromaTables
  // Each table's skin hue in degrees; for hue-sector tables only.
  std::array<float, kMaxChromaTables> hue_centres{};
};

// A region of the chroma plane: a bell over hue times a trapezoid over the distance from grey.
struct HueSector {
  float centre;  // degrees
  float sigma;
  float riseStart;
  float riseEnd;
  float fallStart;
  float fallEnd;
};

struct HueSectorPair {
  HueSector green;
  HueSector skin;
};

// Gains of 128 (1 + scale) in the middle of each sector, and 128 away from both.
void generateChromaLUT(const HueSectorPair& sectors, float skinScale, float greenScale, ChromaLUT& table);

// With chroma_lut_mode 1, hue-sector tables, the last of which leaves skin alone. Otherwise one table in
// which a positive hue_scale_skin lowers the gain of skin tones: to 71 at 1.
void buildChromaTables(const arx_vexa_tuning_t& tuning, ChromaTables& tables);

// The table whose skin hue is nearest to the faces' (least median squared distance), or the last one when
// there is no face. `faces` may be null; its rectangles are in luma pixels and are clipped to the frame.
int selectChromaLUT(ConstPlane<uint8_t> chroma, const arx_face_data_t* faces, const ChromaTables& tables);

}  // namespace arx
