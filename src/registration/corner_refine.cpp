/*
 * Refines corners by repeated least squares. For each point it resamples a small patch around the
 * current estimate, solves for the position that best fits the patch's gradients, and moves there
 * until the step is small enough or the iterations run out. The mask and the patch memory are set
 * up once and shared by all points. An estimate that ends too far from its start is discarded.
 */
#include "registration/corner_refine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "image/fixed_point.h"

namespace arx {
namespace {

constexpr int kMaxRefineIterations = 100;
constexpr double kSingularDeterminant =
    std::numeric_limits<double>::epsilon() * std::numeric_limits<double>::epsilon();

// The pixel of a patch's first sample. A diverging point can be anywhere, but far outside the image all
// patches read the same pixels.
int patchStart(float centre, int patchLength, int imageLength) {
  // Clamping before the subtraction keeps the arithmetic in range. With a patch of 13, a centre at
  // 20.7 starts at 20 - 6 = 14, so sample 6 lies on the centre.
  return std::clamp(truncateSaturated(centre), -patchLength, imageLength + patchLength) -
         (patchLength - 1) / 2;
}

// exp(-(x^2 + y^2) / win^2) over the window, row by row.
std::vector<float> gaussianMask(int win) {
  std::vector<float> line, mask;
  for (int i = -win; i <= win; ++i) {
    line.push_back(static_cast<float>(std::exp(-double(i * i) / (win * win))));
  }
  // The exponential of a sum is a product of exponentials, so one line of weights is enough. For a
  // `win` of 5 the weight falls to exp(-1) at the middle of a side and exp(-2) in a corner.
  for (const float down : line) {
    for (const float across : line) mask.push_back(down * across);
  }
  return mask;
}

// The point q that minimises the masked sum of (gradient at p . (p - q))^2 over the patch around `centre`.
// The patch has one sample more than the mask on every side.
Point2f solveForCorner(ConstPlane<float> patch, const float* mask, int win, Point2f centre) {
  // These are the normal equations: the matrix (a b; b c) times q equals (b1, b2), with q measured
  // from the centre. The gradients are differences over two pixels and are not halved, as a common
  // factor cancels in the solution.
  double a = 0, b = 0, c = 0, b1 = 0, b2 = 0;
  for (int py = -win; py <= win; ++py) {
    for (int px = -win; px <= win; ++px) {
      const int x = px + win + 1, y = py + win + 1;
      const double gx = patch.at(x + 1, y) - patch.at(x - 1, y), gy = patch.at(x, y + 1) - patch.at(x, y - 1);
      const double xx = gx * gx, xy = gx * gy, yy = gy * gy, weight = *mask++;
      a += weight * xx;
      b += weight * xy;
      c += weight * yy;
      b1 += weight * (xx * px + xy * py);
      b2 += weight * (xy * px + yy * py);
    }
  }
  const double determinant = a * c - b * b;
  // A flat patch or a straight edge does not determine a point. Returning the centre makes the
  // step zero, which ends the caller's loop. The negated test also catches a determinant that is
  // not a number.
  if (!(std::abs(determinant) > kSingularDeterminant)) return centre;
  const double scale = 1 / determinant;
  return {static_cast<float>((centre.x + b1 * (c * scale)) - b2 * (b * scale)),
          static_cast<float>(b2 * (a * scale) + (centre.y - b1 * (b * scale)))};
}

}  // namespace

void windowSubPixInterp(ConstPlane<uint8_t> image, Plane<float> patch, Point2f centre) {
  const float fx = centre.x - std::trunc(centre.x), fy = centre.y - std::trunc(centre.y);
  const float w00 = static_cast<float>((1.0 - fx) * (1.0 - fy)), w10 = static_cast<float>(fx * (1.0 - fy));
  const float w01 = static_cast<float>((1.0 - fx) * fy), w11 = fx * fy;
  // One column and one row more than the patch, since each sample also mixes in its right and
  // lower neighbours.
  const Rect read{patchStart(centre.x, patch.width, image.width),
                  patchStart(centre.y, patch.height, image.height), patch.width + 1, patch.height + 1};

  // The column mapping is a parameter so that patches within the image's width skip the clamping
  // of every column. Rows are clamped in both cases.
  const auto fill = [&](auto columnOf) {
    for (int y = 0; y < patch.height; ++y) {
      const uint8_t *upper = image.clampedRow(read.top + y), *lower = image.clampedRow(read.top + y + 1);
      for (int x = 0; x < patch.width; ++x) {
        const int left = columnOf(read.left + x), right = columnOf(read.left + x + 1);
        patch.at(x, y) = ((w00 * upper[left] + w10 * upper[right]) + w01 * lower[left]) + w11 * lower[right];
      }
    }
  };
  if (read.left >= 0 && read.right() <= image.width) {
    fill([](int x) { return x; });
  } else {
    fill([&](int x) { return std::clamp(x, 0, image.width - 1); });
  }
}

void cornerSubPixRefine(ConstPlane<uint8_t> image, std::span<Point2f> points, Point origin,
                        const RefineOptions& options) {
  const int win = options.win;
  const int iterations = std::clamp(options.maxIterations, 1, kMaxRefineIterations);
  const std::vector<float> mask = gaussianMask(win);
  const Size patchSize{2 * win + 3, 2 * win + 3};
  std::vector<float> samples(patchSize.area());
  const auto patch = Plane<float>::packed(samples.data(), patchSize);

  for (Point2f& point : points) {
    if (point.lost()) continue;
    const Point2f start{origin.x + point.x, origin.y + point.y};
    Point2f corner = start;
    for (int iteration = 0; iteration < iterations; ++iteration) {
      windowSubPixInterp(image, patch, corner);
      const Point2f next = solveForCorner(patch, mask.data(), win, corner);
      const float dx = next.x - corner.x, dy = next.y - corner.y;
      corner = next;
      // The step has already been taken when it is measured. Negated, the test also stops on a
      // step that is not a number, and the distance check below then restores the start.
      if (!(dx * dx + dy * dy > options.epsilon * options.epsilon)) break;
    }
    const bool stayedNear = std::abs(corner.x - start.x) <= win && std::abs(corner.y - start.y) <= win;
    if (!stayedNear) corner = start;
    point = {corner.x - origin.x, corner.y - origin.y};
  }
}

}  // namespace arx
