// Picks the sharpest frame of a burst by its blur map.
#pragma once

#include <array>
#include <span>

#include "engine/v2/blur_map.h"
#include "image/frame.h"

namespace arx {

// Where the same faces lie in the first frames of a burst, in frame pixels.
struct __faceinfo {
  static constexpr int kFrames = 5;

  int count = 0;
  std::array<std::array<Rect, kMaxFaces>, kFrames> rects{};  // by frame, then by face

  // RefFrame sets these three.
  float shrinkFactor = 0;    // of a box's sides, to leave out the face's outline
  float faceWeight = 0;      // the faces' share of a frame's mean ...
  float weightExponent = 0;  // ... times their share of the area to this power
};

// Returns the index of the map with the highest mean, in which the centre counts 3 and the rest 2. The first
// of equals wins. scores[i] becomes the mean of map i times 10000; it is 0 for an empty map.
//
// With faces, 70 % of a mean comes from their boxes, as far as those lie on the map. `scale`, at least 1, is
// the frame pixels per map value. The boxes, in map units, replace the rectangles of frame 0.
int RefFrame(std::span<const BlurMap> maps, std::span<int> scores, __faceinfo* faces = nullptr,
             int scale = kBlurMapScale);

}  // namespace arx
