// The two directions of the chroma pyramid. All planes hold interleaved V, U pairs. A level keeps the even
// pairs of the even rows of the level before it, and detail planes hold signed bytes.
#pragma once

#include <cstdint>
#include <span>

#include "image/plane.h"
#include "noise/chroma_filter.h"
#include "platform/status.h"
#include "runtime/strip_threads.h"

namespace arx {

struct ChromaLevel {
  ConstPlane<uint8_t> input;  // its last pair and row repeat without end
  Plane<uint8_t> lowPass;     // half the size of `detail`; may be empty when nobody needs it
  Plane<uint8_t> detail;
  int threshold = 0;  // 0 to 255; details of a smaller magnitude are cleared
  bool last = false;  // `detail` receives the filtered image instead, as the base of the pyramid
};

// Splits `region` of the input, whose top and width are even, into the [1 2 1] x [1 2 1] low-pass and the
// difference from that low-pass, interpolated. Rows keep their numbers; the region's first column becomes
// column 0. When the region is the whole input, `detail` may be that same plane.
Status filterLevel(const ChromaLevel& level, Rect region);

// Rebuilds `region` of `destination` as the sum of two or more levels, each scaled up bilinearly: the details
// from the finest on, then the base. Each level is exactly half as wide and as high as the one before.
Status pyramidCombine(std::span<const ConstPlane<uint8_t>> levels, Plane<uint8_t> destination, Rect region);
Status pyramidCombine_3L(std::span<const ConstPlane<uint8_t>, kChromaPyramidLevels> levels,
                         Plane<uint8_t> destination, Rect region);

// A region that strip threads share out by rows.
struct ChromaStrips {
  Rect region;
  int rowsPerStrip = 0;

  // Empty for a strip that begins below the region.
  Rect of(vexa_pthread_arg_t strip) const {
    return intersection(region,
                        {region.left, region.top + strip.index * rowsPerStrip, region.width, rowsPerStrip});
  }
};

struct cnf_median_job_t {
  ConstPlane<uint8_t> source;
  Plane<uint8_t> destination;
  ChromaStrips strips;
};

struct cnf_level_job_t {
  ChromaLevel level;
  ChromaStrips strips;  // of an even number of rows
};

struct cnf_combine_job_t {
  std::span<const ConstPlane<uint8_t>> levels;
  Plane<uint8_t> destination;
  ChromaStrips strips;
};

// One strip of the 3x3 median, of filterLevel and of pyramidCombine.
void vkt_median_hist_filter(const cnf_median_job_t& job, vexa_pthread_arg_t strip);
Status vkt_cnfpyr_filter_level(const cnf_level_job_t& job, vexa_pthread_arg_t strip);
Status vkt_cnfpyr_combine(const cnf_combine_job_t& job, vexa_pthread_arg_t strip);

}  // namespace arx
