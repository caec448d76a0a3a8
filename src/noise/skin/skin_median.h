// Removes isolated luma outliers from the large skin-coloured areas of a frame.
#pragma once

#include <cstdint>
#include <span>

#include "image/frame.h"
#include "image/plane.h"
#include "noise/skin/connected_components.h"
#include "platform/status.h"

namespace arx {

// How much of a blob of skin is a face. It is the index of the blob's threshold.
enum FaceClass { kMostlyFace = 0, kPartlyFace = 1, kHardlyFace = 2, kFaceClassCount = 3 };

// Filters the luma of `image` in place, within its whole 16x16 cells. `faces` are in pixels of `image`, so a
// caller that passes a window moves them with it. Null means that faces are unknown, and every blob counts as
// a face. Fails when memory runs out.
Status SkinMedian(Nv21 image, std::span<const int32_t, kFaceClassCount> thresholds,
                  const arx_face_data_t* faces);

// Classifies a blob by the largest share of its rectangle that one face covers: kMostlyFace from a half,
// kPartlyFace from a quarter, otherwise kHardlyFace.
FaceClass FaceIntersectTest(ccRect blob, const arx_face_data_t* faces);

// Replaces those pixels inside the outermost ring of `region` that lie in a skin cell and differ from their
// 3x3 median by more than `threshold`. All medians are those of the unfiltered plane.
Status ThresholdMedian3x3(Plane<uint8_t> luma, ConstPlane<uint8_t> skinMask, Rect region, int threshold);

}  // namespace arx
