/*
 * Reduces each blur map to one mean and keeps the index of the highest. Face rectangles, if there
 * are some, are first merged into one box per face that serves for all frames, so that the means
 * compare the same places. Each mean then mixes the whole map, with its centre favoured, and the
 * face boxes. The sums are kept as integers, and floats come in only for the means.
 */
#include "engine/v2/reference_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "image/fixed_point.h"

namespace arx {
namespace {

constexpr float kScorePerMean = 10000;
constexpr float kFaceShrinkFactor = 0.8f;
constexpr float kFaceWeight = 0.7f;
// Any share of the area to the power 0 is 1, so with this value the faces get their full weight
// however small they are.
constexpr float kFaceWeightExponent = 0.0f;
constexpr int kFarCorner = 100000;  // beyond any frame

struct WeightedSum {
  int64_t sum = 0;
  int64_t weight = 0;

  void add(ConstPlane<uint16_t> map, Rect area, int times = 1) {
    area = intersection(area, map.bounds());
    if (area.empty()) return;
    for (int y = area.top; y < area.bottom(); ++y) {
      const uint16_t* values = &map.at(area.left, y);
      // A row's sum fits 32 bits for up to 65537 values, far more than a map row holds.
      sum += times * int64_t{std::accumulate(values, values + area.width, uint32_t{0})};
    }
    weight += times * int64_t{area.width} * area.height;
  }

  float mean() const { return weight > 0 ? static_cast<float>(sum) / static_cast<float>(weight) : 0.0f; }
};

int nearestInt(double value) { return truncateSaturated(value + 0.5); }

// One box for all frames: the face's least top and left with its largest sides, shrunk about the centre.
Rect faceBox(const __faceinfo& faces, int face, size_t frameCount, int scale) {
  Rect box{kFarCorner, kFarCorner, 0, 0};
  for (const auto& frame : std::span(faces.rects).first(std::min(frameCount, faces.rects.size()))) {
    const Rect rect = frame[face];
    box = {std::min(box.left, rect.left), std::min(box.top, rect.top), std::max(box.width, rect.width),
           std::max(box.height, rect.height)};
  }

  // At scale 8, a left edge of 160 and a width of 400 become 20 and 50. Keeping 0.8 of the width
  // leaves 40, and half of the lost 10 moves the left edge to 25.
  const auto onMap = [scale](int pixels) {
    return nearestInt(static_cast<float>(pixels) / static_cast<float>(scale));
  };
  const auto times = [&](float factor, int side) { return factor * static_cast<float>(onMap(side)); };
  const float kept = faces.shrinkFactor;
  return {nearestInt(onMap(box.left) + 0.5 * times(1 - kept, box.width)),
          nearestInt(onMap(box.top) + 0.5 * times(1 - kept, box.height)), nearestInt(times(kept, box.width)),
          nearestInt(times(kept, box.height))};
}

std::span<const Rect> placeFaceBoxes(__faceinfo& faces, size_t frameCount, int scale) {
  faces.shrinkFactor = kFaceShrinkFactor;
  faces.faceWeight = kFaceWeight;
  faces.weightExponent = kFaceWeightExponent;
  const int count = std::min(faces.count, kMaxFaces);
  // Each box is built from its own face's rectangles before it replaces the one of frame 0, so no
  // face reads another's result. A second call with the same data would take these map units for
  // frame pixels.
  for (int face = 0; face < count; ++face) faces.rects[0][face] = faceBox(faces, face, frameCount, scale);
  return std::span(faces.rects[0]).first(count);
}

float meanSharpness(ConstPlane<uint16_t> map, const __faceinfo* faces, std::span<const Rect> faceBoxes) {
  const Size quarter{map.width / 4, map.height / 4};
  WeightedSum whole;
  // The whole map is added twice and its middle half, each way, once more, which makes the 2 to 3
  // ratio. A map of 488 x 372 has a centre of 244 x 186 that starts at (122, 93).
  whole.add(map, map.bounds(), 2);
  whole.add(map, {quarter.width, quarter.height, 2 * quarter.width, 2 * quarter.height});

  WeightedSum inFaces;
  for (const Rect box : faceBoxes) inFaces.add(map, box);
  // Covers a call without faces, where the pointer may be null, as well as boxes that miss the
  // map.
  if (inFaces.weight == 0) return whole.mean();

  const float areaShare = static_cast<float>(inFaces.weight) / static_cast<float>(whole.weight);
  const float share = faces->faceWeight * std::pow(areaShare, faces->weightExponent);
  // With a share of 0.7, a whole mean of 200 and a face mean of 300 give 60 + 210 = 270.
  return (1 - share) * whole.mean() + share * inFaces.mean();
}

}  // namespace

int RefFrame(std::span<const BlurMap> maps, std::span<int> scores, __faceinfo* faces, int scale) {
  std::span<const Rect> faceBoxes;
  if (faces && faces->count > 0) faceBoxes = placeFaceBoxes(*faces, maps.size(), scale);

  int reference = 0;
  // A mean must exceed 0 to be chosen, so the result is frame 0 when all maps are empty.
  float best = 0;
  for (size_t index = 0; index < maps.size(); ++index) {
    const float mean = meanSharpness(maps[index], faces, faceBoxes);
    scores[index] = nearestInt(mean * kScorePerMean);
    if (mean > best) {
      best = mean;
      reference = static_cast<int>(index);
    }
  }
  return reference;
}

}  // namespace arx
