#include "noise/chroma_filter.h"

#include <algorithm>
#include <array>

#include "image/buffer.h"
#include "image/fixed_point.h"
#include "noise/chroma_pyramid.h"
#include "noise/chroma_row.h"
#include "noise/median.h"

namespace arx {
namespace {

constexpr int kChromaMedianStrips = 4;

// Fills all of `destination`, which may be larger than the source.
Status filterChromaMedian(ConstPlane<uint8_t> source, Plane<uint8_t> destination) {
  const cnf_median_job_t job{
      source, destination, {destination.bounds(), divideRoundingUp(destination.height, kChromaMedianStrips)}};
  return vkt_create_threads_and_wait(kChromaMedianStrips,
                                     [&](vexa_pthread_arg_t strip) { vkt_median_hist_filter(job, strip); });
}

Status filterChromaMedianInPlace(Plane<uint8_t> plane) {
  PlaneBuffer<uint8_t> unfiltered;
  RETURN_IF_FAILED(unfiltered.allocate(plane.size()));
  copyPlane(plane, unfiltered.view());
  return filterChromaMedian(unfiltered, plane);
}

Status filterChromaPyramid(ConstPlane<uint8_t> source, Plane<uint8_t> destination,
                           std::span<const uint8_t, kChromaPyramidLevels> thresholds, bool median) {
  // Padded so that every level has an even number of pairs and of rows, and so that the coarsest level's last
  // sample lies at or beyond the source's last pair and row. A level predicts each sample from the two kept
  // samples about it, which the next level holds; past its last kept sample it would predict from samples
  // beyond its plane, which no level holds, and the rebuilt source would lose its details there.
  constexpr int kCoarsestStep = 1 << (kChromaPyramidLevels - 1);  // pairs and rows from sample to sample
  const Size padded{roundUpTo(source.width + 2 * (kCoarsestStep - 1), 2 << kChromaPyramidLevels),
                    roundUpTo(source.height + kCoarsestStep - 1, 1 << kChromaPyramidLevels)};
  std::array<PlaneBuffer<uint8_t>, kChromaPyramidLevels> planes;
  for (int level = 0; level < kChromaPyramidLevels; ++level) {
    RETURN_IF_FAILED(planes[level].allocate({padded.width >> level, padded.height >> level}));
  }

  // Each plane holds its level's input first, and then the details that replace it. The source goes on past
  // its last pair and row as it went, as every level does before its first.
  const Plane<uint8_t> inner = planes[0].window(source.bounds());
  if (median) {
    RETURN_IF_FAILED(filterChromaMedian(source, inner));
  } else {
    copyPlane(source, inner);
  }
  reflectChromaBeyond(planes[0], source.size());
  ConstPlane<uint8_t> input = planes[0];
  for (int level = 0; level < kChromaPyramidLevels; ++level) {
    const bool last = level == kChromaPyramidLevels - 1;
    const Plane<uint8_t> lowPass = last ? Plane<uint8_t>{} : planes[level + 1].view();
    RETURN_IF_FAILED(
        filterLevel({input, lowPass, planes[level], thresholds[level], last}, planes[level].bounds()));
    input = lowPass;
  }
  const ConstPlane<uint8_t> levels[] = {planes[0], planes[1], planes[2]};
  return pyramidCombine_3L(levels, destination, source.bounds());
}

}  // namespace

void vkt_median_hist_filter(const cnf_median_job_t& job, vexa_pthread_arg_t strip) {
  sr_median_filter_2(job.source, job.destination, job.strips.of(strip), {3, 3});
}

Status sr_cnf_process(ConstPlane<uint8_t> source, Plane<uint8_t> destination,
                      std::span<const uint8_t, kChromaPyramidLevels> thresholds, bool median) {
  if (source.width < 2 || source.height < 1) return Status::kOk;
  if (std::ranges::max(thresholds) > 0) return filterChromaPyramid(source, destination, thresholds, median);
  if (!median) return Status::kOk;
  return source.data == destination.data ? filterChromaMedianInPlace(destination)
                                         : filterChromaMedian(source, destination);
}

}  // namespace arx
