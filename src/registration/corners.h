// Finds the corners that registration follows from frame to frame.
#pragma once

#include <cstdint>
#include <span>

#include "image/buffer.h"
#include "image/geometry.h"
#include "image/plane.h"
#include "platform/status.h"
#include "registration/corner_sort.h"

namespace arx {

// Searching cell by cell spreads the corners over the image.
struct CornerGrid {
  int gridCols = 4;
  int gridRows = 4;
  int perCellLimit = 10;
  double qualityLevel = 0.3;  // the share of its cell's best score that a corner must exceed
};

inline constexpr int kCornerSearchFailed = -1;

// The search runs on a copy reduced by 2^level, so that it costs about the same for every image size.
int cornerSearchLevel(Size imageSize);

// The size of that copy for a region of interest.
Size cornerBlurSize(Size imageSize, Size roiSize);

// Searches the cells of `band`, a rectangle of the grid laid over `roi`, and returns the number of corners
// written, or kCornerSearchFailed when memory runs out. They are refined to sub-pixel positions and relative
// to the top left of `roi`; `corners` needs room for perCellLimit in each cell of the band.
//
// `blur`, at least cornerBlurSize(), receives the band's part of the reduced copy. Bands that share no cell
// share no pixel of it, so they may be searched at the same time.
[[nodiscard]] int FindCorners_process(ConstPlane<uint8_t> image, Plane<uint8_t> blur, Rect roi,
                                      const CornerGrid& grid, Rect band, std::span<Point2f> corners);

// The work memory of goodFeaturesToTrack_P, for any number of cells of one size.
struct CornerWorkspace {
  Status allocate(Size cellSize);

  PlaneBuffer<int16_t> gx, gy;
  PlaneBuffer<float> eigenvalues;
  Buffer<CornerCandidate<float>> candidates;
};

// Writes the strongest corners of `cell` at whole-pixel positions, at most corners.size() of them. None lies
// within blockSize / 2 of the cell's edge.
Status goodFeaturesToTrack_P(ConstPlane<uint8_t> cell, std::span<Point2f> corners, int& count,
                             float qualityLevel, int blockSize, CornerWorkspace& workspace);

// Takes candidates in order until `corners` is full. A candidate within five pixels, in x and in y, of one
// that is already taken is passed over.
Status non_maxima_suppression(std::span<const CornerCandidate<float>> candidates, Size cellSize,
                              std::span<Point2f> corners, int& count);

// Sets the square of half-size `radius` around `centre` to 1, as far as it lies in the map.
void populateNMSMap(Plane<uint8_t> map, Point centre, int radius);

}  // namespace arx
