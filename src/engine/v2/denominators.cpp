/*
 * Compares one warped frame with the reference and derives the tolerated difference for each
 * block. A graph run delivers two things at once: an edge map, written into the caller's plane,
 * and a histogram of the differences. The histogram yields one scale for the whole image, and a
 * lookup table then turns each edge value into its denominator in place. The workers must be idle
 * before the graph reads the frame, and done before the table is applied.
 */
#include "engine/v2/denominators.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <span>

#include "engine/pipeline/stage_support.h"
#include "engine/v2/graph_bands.h"
#include "filtergraph/graphs/ref_frame_block.h"
#include "image/fixed_point.h"
#include "runtime/dump/image_dumps.h"

namespace arx {
namespace {

using FilterGraph::DifferenceHistogram;
using FilterGraph::ImageDesc;
using FilterGraph::RefFrameBlock;

// The bands decide which rows the histogram samples, so their number does not follow the workers'.
constexpr int kDenominatorBands = 4;
constexpr int kPeaksPerChange = 3;

Status measure(FilterGraph::TaskScheduler& scheduler, ConstPlane<uint8_t> reference,
               ConstPlane<uint8_t> frame, Plane<uint16_t> edges, DifferenceHistogram& histogram) {
  ImageDesc luma = ImageDesc::of(reference.size());
  // This one descriptor serves both the reference and the frame, which is why fillDenom insists on
  // equal strides.
  luma.stride = reference.stride;
  RefFrameBlock graph(luma, ImageDesc::of(edges.size()));
  graph.set(FilterGraph::kTagReferenceLuma, luma, reference.data, graph.inputs);
  graph.set(FilterGraph::kTagFrameLuma, luma, frame.data, graph.inputs);
  graph.set(FilterGraph::kTagEdgeMap, graph.outDesc, edges.data, graph.outputs);
  graph.set(FilterGraph::kTagDifferenceHistogram, RefFrameBlock::kHistDesc, histogram.data(), graph.outputs);

  RETURN_IF_FAILED(graph.createTasks(1, kDenominatorBands, luma, kChromaAlignment));
  const Status scheduled = scheduleEvenly(scheduler, graph);
  return firstFailure(scheduled, scheduler.waitForAllTasks());
}

// Without samples, nothing is known to have changed.
double percentFrom(const DifferenceHistogram& histogram, int difference) {
  // A difference beyond the histogram's end leaves nothing to count as changed, which gives 0 %.
  // The total starts from the changed samples, so each bin is added once.
  const auto firstChanged = histogram.begin() + std::min<size_t>(difference, histogram.size());
  const uint32_t changed = std::accumulate(firstChanged, histogram.end(), uint32_t{0});
  const uint32_t total = std::accumulate(histogram.begin(), firstChanged, changed);
  return total > 0 ? 100.0 * changed / total : 0.0;
}

}  // namespace

// The pieces meet at 1, 5, 10 and 15 %, so the scale moves smoothly there; only at 50 % does it
// jump, from 0.5 to 0.1. For example, 3 % gives (9 - 3) x 0.25 = 1.5, and 12 % gives (20 - 12) /
// 10 = 0.8.
double denominatorScale(double changedPercent) {
  if (changedPercent > 50) return 0.1;
  if (changedPercent > 15) return 0.5;
  if (changedPercent > 10) return (20 - changedPercent) / 10.0;
  if (changedPercent > 5) return 1.0;
  if (changedPercent > 1) return (9 - changedPercent) * 0.25;
  return 2.0;
}

Status fillDenom(FilterGraph::TaskScheduler& scheduler, ConstPlane<uint8_t> reference,
                 ConstPlane<uint8_t> frame, int peak, Plane<uint16_t> denominators) {
  RETURN_IF_FAILED(scheduler.waitForAllTasks());
  // Only then does the graph read within the frame and give every denominator an index of the table below.
  const Size half{reference.width / 2, reference.height / 2};
  if (frame.size() != reference.size() || frame.stride != reference.stride || denominators.size() != half) {
    return Status::kFailed;
  }

  // The plane holds the edge map until each value is replaced by its denominator.
  DifferenceHistogram histogram{};
  RETURN_IF_FAILED(measure(scheduler, reference, frame, denominators, histogram));

  peak = saturate<uint16_t>(peak);
  const double scale = denominatorScale(percentFrom(histogram, kPeaksPerChange * peak));
  std::array<uint16_t, RefFrameBlock::kMaxEdgeMapValue + 1> byEdge;
  for (int edge = 0; edge <= RefFrameBlock::kMaxEdgeMapValue; ++edge) {
    // With scale 1.5, edge 10 and peak 6 this is 24 + 0.5, cut to 24. With scale 0.1, edge 0 and
    // peak 3 it would be 0, and the lower limit makes it 1.
    byEdge[edge] = std::max<uint16_t>(truncateSaturated<uint16_t>(scale * (edge + peak) + 0.5), 1);
  }
  const std::span values(denominators.data, denominators.size().area());
  for (uint16_t& value : values) value = byEdge[value];

  dump_memory(kDumpStepsLevel, std::as_bytes(values), "artifacts/weight_denom.dat");
  return Status::kOk;
}

}  // namespace arx
