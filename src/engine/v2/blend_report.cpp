#include "engine/v2/blend_report.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "platform/log.h"
#include "platform/system.h"

namespace arx {
namespace {

struct affineSort {
  double error;
  int index;
};

bool affineSortFunc(affineSort first, affineSort second) { return first.error > second.error; }

// Worst fit first. A fit without a number is the worst, and the reference comes after its equals.
std::vector<affineSort> rankFits(const arx_vexa_sr_result_t& result, int frameCount, int reference) {
  std::vector<affineSort> fits;
  for (int i = frameCount - 1; i >= 0; --i) {
    const double error = result.affine_error[i];
    if (i != reference) {
      fits.push_back({std::isnan(error) ? std::numeric_limits<double>::infinity() : error, i});
    }
  }
  fits.push_back({result.affine_error[reference], reference});
  std::ranges::stable_sort(fits, affineSortFunc);
  return fits;
}

}  // namespace

BlendReport reportBlendedFrames(arx_vexa_sr_result_t& result, int frameCount, int reference) {
  const int cap = std::clamp(systemPropertyInt("persist.vexa.maxblendframes", frameCount), 1, frameCount);
  VEXA_LOG(kDebug, kTagInterface, "KPI: MaxFramesToBeBlended=%d Reference frame = %d\n", cap, reference);

  BlendReport report{
      .count = static_cast<int>(std::ranges::count(std::span(result.valid).first(frameCount), true))};
  for (const affineSort& fit : rankFits(result, frameCount, reference)) {
    if (!result.valid[fit.index]) continue;
    if (report.count > cap) {
      result.valid[fit.index] = false;
      --report.count;
      continue;
    }
    VEXA_LOG(kDebug, kTagInterface, "KPI : %d frame choosen", fit.index);
    if (fit.index < CHAR_BIT) report.mask |= 1 << fit.index;
  }
  VEXA_LOG(kDebug, kTagInterface, "KPI: mBlendedFramesIdBitMask : %d", report.mask);
  VEXA_LOG(kDebug, kTagInterface, "KPI: framesUsed=%d mReferenceFrameIdx=%d numValidFrames =%d\n",
           report.count, reference, report.count);
  return report;
}

}  // namespace arx
