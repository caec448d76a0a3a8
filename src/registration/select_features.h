// Removes the points that were tracked onto the wrong structure, or onto something that moved.
#pragma once

#include <span>

#include "image/geometry.h"
#include "image/stage_records.h"
#include "registration/motion_fit.h"

namespace arx {

// The point lists of a burst, one after the other. Point i of every list belongs to reference corner i.
struct PointLists {
  std::span<Point2f> points;
  int nPts = 0;       // in each list
  int nFrames = 0;    // the lists to clean
  int reference = 0;  // may be nFrames or more, as long as `points` holds that list

  std::span<Point2f> of(int frame) const { return points.subspan(static_cast<size_t>(frame) * nPts, nPts); }
};

// Splits the reference's `window` into a grid of regions and sets to kLostPoint, in this order:
//   - the point of a region with a single corner, in all frames but the reference;
//   - a point that is the last of its region in its frame;
//   - a region's points in the frames where one affine map, or one shift for fewer than four pairs, explains
//     them badly. Frames are accepted from the best fit on, while the mean squared residual of all accepted
//     so far is below `threshold`;
//   - the points of regions whose translation stands out from the others of their frame;
//   - points whose displacement is more than two standard deviations, and more than half a pixel, from their
//     frame's mean.
// regionErrors[region x nFrames + frame] receives that running mean, or kNoFitError. Returns nPts.
int SelectFeatures(const PointLists& lists, Size window, std::span<float> regionErrors,
                   Size grid = {kRegionGridSide, kRegionGridSide}, float threshold = kFitErrorThreshold);

// Keeps the first `limit` valid points in each cell of a 4 x 4 grid over the image, and returns their number.
int SelectRegionFeatures(std::span<Point2f> points, Size imageSize, int limit);

}  // namespace arx
