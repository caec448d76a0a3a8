/*
 * Runs two graphs in a row over the fused image. The first turns the weight sums, with the help of
 * the chroma and the hue table, into a half-size motion map; the second reads that map and the
 * image and writes the enhanced luma to a plane of its own. Both are queued without a wait between
 * them unless the map is to be dumped, and the link they share keeps them in order.
 */
#include "engine/v2/msne_runner.h"

#include <algorithm>
#include <span>

#include "engine/pipeline/stage_support.h"
#include "engine/v2/graph_bands.h"
#include "filtergraph/graphs/motion_map.h"
#include "filtergraph/graphs/ms_noise_edge_graph.h"
#include "runtime/dump/image_dumps.h"

namespace arx {
namespace {

using namespace FilterGraph;

constexpr int kShrunkLevels = 3;

void applyTuning(const arx_vexa_enf_params_t& tuning, MSNoiseEdgeGraph& graph) {
  // The tuning keeps its values for fused and for moving places in separate arrays, while the
  // filter takes them as pairs. The pairs are signed, so only values up to 32767 keep their
  // meaning.
  const auto pairOf = [](uint16_t fused, uint16_t moving) {
    return MotionPair{static_cast<int16_t>(fused), static_cast<int16_t>(moving)};
  };
  for (int i = 0; i < kShrunkLevels; ++i) {
    graph.mThrPairs[i] = pairOf(tuning.thr0_sb[i], tuning.thr1_sb[i]);
    graph.mSlpPairs[i] = pairOf(tuning.slp0_sb[i], tuning.slp1_sb[i]);
    graph.mSlnPairs[i] = pairOf(tuning.sln0_sb[i], tuning.sln1_sb[i]);
  }
  std::ranges::copy(tuning.bright_adapt, graph.mBrightAdapt.begin());
  std::ranges::copy(tuning.coring, graph.mCoring.begin());
  std::ranges::copy(tuning.haloadapt, graph.mHaloAdapt.begin());
  // The four gains lie as m and s for fused places, then m and s for moving ones, so each pair
  // takes entries that are two apart.
  graph.mTotalGain = {.m = pairOf(tuning.totalgain[0], tuning.totalgain[2]),
                      .s = pairOf(tuning.totalgain[1], tuning.totalgain[3])};
}

}  // namespace

Status MSNERunner::run(const Planes& planes) const {
  dump_memory(kDumpStepsLevel, std::as_bytes(std::span(mHueTable)), "artifacts/hue_table.dat");
  const ImageDesc luma = ImageDesc::of(planes.fused.size());
  const ImageDesc half = ImageDesc::of(planes.motionMap.size());

  MotionMap motion(luma, half,
                   {.hueTable = &mHueTable,
                    .chroma = planes.fused.chroma,
                    .refWeight = mBaseWeight,
                    .frameCount = mFrameCount});
  motion.set(kTagWeightSum, luma, planes.weightSum.data, motion.inputs);
  motion.set(kTagMotionMap, half, planes.motionMap.data, motion.outputs);
  RETURN_IF_FAILED(scheduleInBands(mScheduler, motion, half));
  if (dump_is_wanted(kDumpStepsLevel)) {
    RETURN_IF_FAILED(mScheduler.waitForAllTasks());
    dump_luma(kDumpStepsLevel, planes.motionMap, "artifacts/motion_map");
  }

  MSNoiseEdgeGraph filter(luma, luma, "MSNoiseEdgeGraph");
  filter.mLumaDesc = luma;
  filter.mChromaDesc = luma.chroma();
  filter.mMotionMap = planes.motionMap;
  filter.mHueTable = &mHueTable;
  filter.mDitherMap = planes.ditherMap.data;
  applyTuning(mTuning, filter);

  // Taking over the very link that the first graph writes is what makes the filter wait for the
  // map. A new link to the same memory would not tie the two together.
  filter.inputs[kTagMotionMap] = motion.outputs[kTagMotionMap];
  filter.set(kTagLuma, luma, planes.fused.luma.data, filter.inputs);
  filter.set(kTagChroma, filter.mChromaDesc, planes.fused.chroma.data, filter.inputs);
  // An empty dither plane has no data, and the filter then gets no such input.
  if (filter.mDitherMap) filter.set(kTagDitherMap, luma, filter.mDitherMap, filter.inputs);
  filter.set(kTagEnhancedLuma, luma, planes.out.data, filter.outputs);

  // This graph is the costly one, so each worker gets a strip.
  RETURN_IF_FAILED(filter.createTasks(mScheduler.getThreadPoolSize(), 1, luma, kChromaAlignment));
  RETURN_IF_FAILED(scheduleEvenly(mScheduler, filter));
  // The graphs are locals whose tasks use them, so the workers must finish before this returns.
  return mScheduler.waitForAllTasks();
}

}  // namespace arx
