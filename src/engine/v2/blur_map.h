// How sharp a frame is, place by place: the edge strength of its luma, blurred and reduced to an eighth.
#pragma once

#include <cstdint>

#include "image/buffer.h"
#include "platform/status.h"

namespace arx {

// Value (x, y) belongs to frame pixel (29 + 8 x, 29 + 8 y).
using BlurMap = PlaneBuffer<uint16_t>;

inline constexpr int kBlurMapScale = 8;  // frame pixels per map value, each way

// The width is a multiple of 8. A frame narrower than 122 or lower than 66 pixels has an empty map.
Size blurMapSize(Size frame);

// Allocates and fills `map`, which is empty after a failure. Frames may be measured in parallel.
Status createBlurMap(ConstPlane<uint8_t> luma, BlurMap& map);

// From debug level 3, writes the raw values among the artifacts.
void dumpBlurMap(const BlurMap& map, int frameIndex);

}  // namespace arx
