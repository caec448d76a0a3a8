#include "registration/flow_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "image/fixed_point.h"
#include "platform/cpu.h"
#include "platform/log.h"

namespace arx {
namespace {

constexpr float kWindowSumScale = 1.0f / (1 << 20);

float scaledSum(int64_t sum) { return static_cast<float>(sum) * kWindowSumScale; }

// Where a window lies on a level, and the weights of its sub-pixel offset.
struct Placement {
  Placement(Point2f corner, WinSize window) {
    const float left = std::floor(corner.x), top = std::floor(corner.y);
    const float a = corner.x - left, b = corner.y - top;
    touched = {static_cast<int>(left) + window.width, static_cast<int>(top) + window.height, window.width + 1,
               window.height + 1};
    constexpr int kOne = 1 << kFlowWeightBits;
    const auto fixed = [](float weight) { return static_cast<int16_t>(weight * kOne + 0.5f); };
    weights = {fixed((1 - a) * (1 - b)), fixed(a * (1 - b)), fixed((1 - a) * b), 0};
    weights.w11 = static_cast<int16_t>(kOne - weights.w00 - weights.w01 - weights.w10);
  }

  Rect touched;  // counted from the top left of the border
  FlowWeights weights;
};

int weigh(FlowWeights weights, int here, int right, int below, int belowRight) {
  return here * weights.w00 + right * weights.w01 + below * weights.w10 + belowRight * weights.w11;
}

FlowTaps tapsOfRow(ConstPlane<uint8_t> pixels, int y) {
  return {pixels.row(y), pixels.row(y) + 1, pixels.row(y + 1), pixels.row(y + 1) + 1};
}

// One row is too short for vectors. Two packed copies of the pixels, a column apart, make all rows one run.
FlowTaps tapsOfWindow(ConstPlane<uint8_t> pixels, std::vector<uint8_t>& scratch) {
  const Size size{pixels.width - 1, pixels.height};
  scratch.resize(2 * size.area());
  const auto left = Plane<uint8_t>::packed(scratch.data(), size);
  const auto right = Plane<uint8_t>::packed(scratch.data() + size.area(), size);
  copyPlane(pixels.window({0, 0, size.width, size.height}), left);
  copyPlane(pixels.window({1, 0, size.width, size.height}), right);
  return {left.row(0), right.row(0), left.row(1), right.row(1)};
}

int16_t windowSample(FlowTaps taps, int x, FlowWeights weights) {
  const int sum = weigh(weights, taps.here[x], taps.right[x], taps.below[x], taps.belowRight[x]);
  return static_cast<int16_t>(roundShift(sum, kFlowWeightBits - kFlowSampleBits));
}

// The vertical halves of the two Scharr operators: {3, 10, 3} and {-1, 0, 1}.
void scharrColumns(const uint8_t* above, const uint8_t* row, const uint8_t* below, int16_t* __restrict smooth,
                   int16_t* __restrict difference, int count) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::scharrColumns(above, row, below, smooth, difference, count);
  for (; x < count; ++x) {
    smooth[x] = static_cast<int16_t>(3 * (above[x] + below[x]) + 10 * row[x]);
    difference[x] = static_cast<int16_t>(below[x] - above[x]);
  }
}

// Leaves the derivatives of the pixels in `touched` in the scratch.
void differentiate(ConstPlane<uint8_t> level, Rect touched, ScharrScratch& scratch) {
  // The taps of a window at the very edge of the border reach one pixel beyond it.
  const Plane<uint8_t> patch = scratch.patch;
  for (int y = 0; y < patch.height; ++y) {
    const uint8_t* pixels = level.clampedRow(touched.top - 1 + y);
    uint8_t* copy = patch.row(y);
    copy[0] = pixels[std::max(touched.left - 1, 0)];
    std::copy_n(pixels + touched.left, touched.width, copy + 1);
    copy[patch.width - 1] = pixels[std::min(touched.right(), level.width - 1)];
  }

  int16_t *smooth = scratch.columns.row(0), *difference = scratch.columns.row(1);
  for (int y = 0; y < touched.height; ++y) {
    scharrColumns(patch.row(y), patch.row(y + 1), patch.row(y + 2), smooth, difference, patch.width);
    FlowDerivative* __restrict out = scratch.derivatives.row(y);
    for (int x = 0; x < touched.width; ++x) {
      out[x].ix = static_cast<int16_t>(smooth[x + 2] - smooth[x]);
      out[x].iy = static_cast<int16_t>(3 * (difference[x] + difference[x + 2]) + 10 * difference[x + 1]);
    }
  }
}

void addMismatch(FlowTaps taps, FlowWeights weights, const int16_t* samples,
                 const FlowDerivative* derivatives, int count, MismatchSums& sums) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::addMismatch(taps, weights, samples, derivatives, count, sums);
  for (; x < count; ++x) {
    const auto difference = static_cast<int16_t>(windowSample(taps, x, weights) - samples[x]);
    sums.x += difference * derivatives[x].ix;
    sums.y += difference * derivatives[x].iy;
  }
}

// Calls visit(difference, derivative) for each pixel of the window at `corner`, row by row.
template <typename Visit>
void forEachDifference(ConstPlane<uint8_t> level, Point2f corner, const _SpatGradResults& stored,
                       Visit visit) {
  const Placement place(corner, stored.winImage.size());
  const ConstPlane<uint8_t> pixels = level.window(place.touched);
  for (int y = 0; y < stored.winImage.height; ++y) {
    for (int x = 0; x < stored.winImage.width; ++x) {
      const int sample = windowSample(tapsOfRow(pixels, y), x, place.weights);
      visit(sample - stored.winImage.at(x, y), stored.winDeriv.at(x, y));
    }
  }
}

void deriveFromMatrix(_SpatGradResults& result) {
  const auto [gxx, gyy, gxy] = result.mat;
  const float determinant = gxx * gyy - gxy * gxy, inverse = determinant == 0 ? 0 : 1 / determinant;
  result.matOverDet = {gxx * inverse, gyy * inverse, gxy * inverse};
  const float spread = std::sqrt((gxx - gyy) * (gxx - gyy) + 4 * gxy * gxy);
  result.minEig = (gxx + gyy - spread) / static_cast<float>(2 * result.winImage.size().area());
}

}  // namespace

bool LevelGradients::belongTo(std::span<const Point2f> points) const {
  return std::ranges::equal(results.span(), points, {}, &_SpatGradResults::point);
}

Status ScharrScratch::allocate(WinSize window) {
  RETURN_IF_FAILED(patch.allocate({window.width + 3, window.height + 3}));
  RETURN_IF_FAILED(columns.allocate({patch.width, 2}));
  return derivatives.allocate({window.width + 1, window.height + 1});
}

Status calcScharrDeriv(ConstPlane<uint8_t> level, Plane<FlowDerivative> derivatives, Point2f point,
                       WinSize window) {
  ScharrScratch scratch;
  RETURN_IF_FAILED(scratch.allocate(window));
  const Rect touched = Placement(windowCorner(point, window), window).touched;
  differentiate(level, touched, scratch);
  copyPlane(scratch.derivatives, derivatives.window(touched));
  return Status::kOk;
}

_SpatGradMat calcSpatGradMat(ConstPlane<uint8_t> level, Point2f point, Plane<int16_t> winImage,
                             Plane<FlowDerivative> winDeriv, ScharrScratch& scratch) {
  const WinSize window = winImage.size();
  const Placement place(windowCorner(point, window), window);
  const ConstPlane<uint8_t> pixels = level.window(place.touched);
  differentiate(level, place.touched, scratch);

  int64_t xx = 0, yy = 0, xy = 0;
  for (int y = 0; y < window.height; ++y) {
    const FlowDerivative *upper = scratch.derivatives.row(y), *lower = scratch.derivatives.row(y + 1);
    for (int x = 0; x < window.width; ++x) {
      const auto interpolate = [&](int16_t FlowDerivative::*part) {
        const int sum =
            weigh(place.weights, upper[x].*part, upper[x + 1].*part, lower[x].*part, lower[x + 1].*part);
        return static_cast<int16_t>(roundShift(sum, kFlowWeightBits));
      };
      const int16_t ix = interpolate(&FlowDerivative::ix), iy = interpolate(&FlowDerivative::iy);
      winImage.at(x, y) = windowSample(tapsOfRow(pixels, y), x, place.weights);
      winDeriv.at(x, y) = {ix, iy};
      xx += ix * ix;
      yy += iy * iy;
      xy += ix * iy;
    }
  }
  return {scaledSum(xx), scaledSum(yy), scaledSum(xy)};
}

Status calcSpatGradMat(ConstPlane<uint8_t> level, std::span<const Point2f> points, LevelGradients& gradients,
                       WinSize window, int levelNumber) {
  gradients = {};
  if (points.empty()) return Status::kOk;
  const int count = static_cast<int>(points.size());
  const Size stack{window.width, count * window.height};
  LevelGradients fresh;
  ScharrScratch scratch;
  if (failed(scratch.allocate(window)) || failed(fresh.results.allocate(count)) ||
      failed(fresh.samples.allocate(stack)) || failed(fresh.derivatives.allocate(stack))) {
    VEXA_LOG(kError, kTagVexa, "Error: %s : %d Cannot allocate memory", __func__, __LINE__);
    return Status::kFailed;
  }

  for (int i = 0; i < count; ++i) {
    _SpatGradResults& result = fresh.results[i] = {};
    result.point = points[i];
    const Point2f point = pointOnLevel(points[i], levelNumber);
    if (!windowMeetsLevel(windowCorner(point, window), level.size(), window)) continue;
    result.winImage = fresh.samples.rows(i * window.height, window.height);
    result.winDeriv = fresh.derivatives.rows(i * window.height, window.height);
    result.mat = calcSpatGradMat(level, point, result.winImage, result.winDeriv, scratch);
    deriveFromMatrix(result);
  }
  gradients = std::move(fresh);
  return Status::kOk;
}

_ImgMismatch windowMismatch(ConstPlane<uint8_t> level, Point2f corner, const _SpatGradResults& stored,
                            std::vector<uint8_t>& scratch) {
  const WinSize window = stored.winImage.size();
  const Placement place(corner, window);
  MismatchSums sums;
  addMismatch(tapsOfWindow(level.window(place.touched), scratch), place.weights, stored.winImage.data,
              stored.winDeriv.data, window.width * window.height, sums);
  return {scaledSum(sums.x), scaledSum(sums.y)};
}

_ImgMismatch calcImgMismatchVec(ConstPlane<uint8_t> level, Point2f point, const _SpatGradResults& stored) {
  float bx = 0, by = 0;
  forEachDifference(level, windowCorner(point, stored.winImage.size()), stored,
                    [&](int difference, FlowDerivative derivative) {
                      bx += static_cast<float>(difference * derivative.ix);
                      by += static_cast<float>(difference * derivative.iy);
                    });
  return {bx * kWindowSumScale, by * kWindowSumScale};
}

float windowError(ConstPlane<uint8_t> level, Point2f corner, const _SpatGradResults& stored) {
  float sum = 0;
  forEachDifference(level, corner, stored,
                    [&](int difference, FlowDerivative) { sum += static_cast<float>(std::abs(difference)); });
  return sum / static_cast<float>(stored.winImage.size().area() << kFlowSampleBits);
}

}  // namespace arx
