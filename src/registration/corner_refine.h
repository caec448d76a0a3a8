// Moves corners to the sub-pixel position where the gradients around them point neither toward nor away.
#pragma once

#include <cstdint>
#include <span>

#include "image/geometry.h"
#include "image/plane.h"

namespace arx {

struct RefineOptions {
  int win = 5;             // half the window; a point that drifts further returns to its start
  double epsilon = 0.001;  // a step of at most this many pixels is the last
  int maxIterations = 40;  // limited to 1 to 100
};

// Refines points that are relative to `origin` in place. Lost points stay as they are.
void cornerSubPixRefine(ConstPlane<uint8_t> image, std::span<Point2f> points, Point origin,
                        const RefineOptions& options);

inline void FindCorners_refine(ConstPlane<uint8_t> image, std::span<Point2f> points, Point origin) {
  cornerSubPixRefine(image, points, origin, RefineOptions{});
}

// Fills `patch` with bilinear samples around `centre`. Outside the image its edge pixels repeat.
void windowSubPixInterp(ConstPlane<uint8_t> image, Plane<float> patch, Point2f centre);

}  // namespace arx
