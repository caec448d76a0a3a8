/*
 * Sharpens one strip of luma by a 5x5 blur and a knee rule built from the coring and level. Both
 * entry points only bundle their planes and hand them to the strip templates, which do the work.
 * The adaptive one also passes the weight sums, the chroma plane and a lookup that turns a colour
 * into a gain.
 */
#include "sharpen/single_scale/unsharp_mask.h"

#include "sharpen/single_scale/strip.h"

namespace arx {
namespace {

UnsharpRule<KneeCurve> ruleOf(const arx_vexa_sharpen_params_t& params, const LumaThresholds& thresholds) {
  return kneeRule({params.coring, params.level}, thresholds);
}

}  // namespace

void EdgeSharpen_Sep_process_5x5(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Rect strip,
                                 Plane<int16_t> scratch, const arx_vexa_sharpen_params_t& params,
                                 const LumaThresholds& thresholds) {
  unsharpStrip({source, destination, strip, scratch}, params.coefs, ruleOf(params, thresholds));
}

void EdgeSharpenSep_process_5x5_MA_SF16(ConstNv21 source, Plane<uint8_t> destination, Rect strip,
                                        Plane<int16_t> scratch, const ChromaLUT& chromaLut,
                                        ConstPlane<uint16_t> weightSum,
                                        const arx_vexa_sharpen_params_t& params,
                                        const LumaThresholds& thresholds) {
  // This kernel takes the table's cell at or below the colour, not the nearest.
  const auto gainOf = [&chromaLut](int v, int u) {
    // V picks the row and U the column, both as raw samples with neutral not subtracted, which is
    // how the tables are filled.
    return chromaLut[(v >> kChromaLutCellBits) * kChromaLutSide + (u >> kChromaLutCellBits)];
  };
  adaptiveUnsharpStrip<kChromaLutBits>({source.luma, destination, strip, scratch}, params.coefs,
                                       ruleOf(params, thresholds), {weightSum}, source.chroma, gainOf);
}

}  // namespace arx
