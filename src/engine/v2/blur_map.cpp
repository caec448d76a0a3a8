/*
 * Turns a luma plane into a small map of edge strengths in two steps: a blur that also thins the
 * pixels out, then an edge filter over the samples. The filter needs neighbours on each side, so
 * the sample plane is two values wider and taller than the map. The size is worked out first, and
 * a frame too small for a single group of values ends with an empty map and success.
 */
#include "engine/v2/blur_map.h"

#include <span>

#include "engine/pipeline/stage_support.h"
#include "filtergraph/nodes/weight/edge_strength.h"
#include "image/fixed_point.h"
#include "registration/blur.h"
#include "runtime/dump/image_dumps.h"

namespace arx {
namespace {

constexpr int kSampleLevel = 3;
static_assert(1 << kSampleLevel == kBlurMapScale);

constexpr int kFrameInset = 21;  // from the frame's borders to the area that is sampled
constexpr int kSampleRing = 2;   // the samples around the map that only serve as neighbours

}  // namespace

Size blurMapSize(Size frame) {
  const auto values = [](int pixels) { return (pixels - 2 * kFrameInset) / kBlurMapScale - kSampleRing; };
  // A width of 4000 gives (4000 - 42) / 8 - 2 = 492, cut to 488 because the edge filter works in
  // whole groups.
  const Size size{roundDownTo(values(frame.width), FilterGraph::kEdgeStrengthGroup), values(frame.height)};
  return size.empty() ? Size{} : size;
}

Status createBlurMap(ConstPlane<uint8_t> luma, BlurMap& map) {
  map.reset();
  const Size size = blurMapSize(luma.size());
  if (size.empty()) return Status::kOk;

  PlaneBuffer<uint8_t> samples;
  RETURN_IF_FAILED(samples.allocate({size.width + kSampleRing, size.height + kSampleRing}));
  const Rect band{kFrameInset, kFrameInset, samples.width * kBlurMapScale, samples.height * kBlurMapScale};
  RETURN_IF_FAILED(blurKernelOptimized(luma, samples, band, kSampleLevel));

  // Allocated only now, so that a failed blur leaves the map empty.
  RETURN_IF_FAILED(map.allocate(size));
  FilterGraph::ESF_process(samples, map);
  return Status::kOk;
}

void dumpBlurMap(const BlurMap& map, int frameIndex) {
  if (map.empty() || !dump_is_wanted(kDumpFusionLevel)) return;
  dump_memory(kDumpFusionLevel, std::as_bytes(std::span(map.data, map.size().area())),
              formatText("artifacts/blurmap_%03d_%dx%d_u16bit.dat", frameIndex, map.width, map.height));
}

}  // namespace arx
