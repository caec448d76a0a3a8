// Faces move on their own during a burst; fusion blends less where they did.
#pragma once

#include <cstdint>
#include <span>

#include "image/geometry.h"
#include "image/plane.h"
#include "image/transform.h"

namespace arx {

inline constexpr int kNoFaceMotion = 256;  // scores are Q8 factors of at least 1
inline constexpr int kFaceMotionFailed = -1;

// Scores how far the content of the large faces (a ninth of the frame or more) moved between the first and
// the last of `frames`, beyond what their `transforms`, one per frame, predict. Each face adds up to 32 to
// the factor. Fails when the first transform cannot be inverted or memory runs out.
[[nodiscard]] int SceneAnalysisFaceMotion(std::span<const ConstPlane<uint8_t>> frames,
                                          std::span<const AffineTransform> transforms,
                                          std::span<const Rect> faces);

}  // namespace arx
