// Image pyramids for the tracker. Each level has a mirrored border as large as the tracking window, so that a
// window may reach past the level's edge without tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "image/buffer.h"
#include "image/plane.h"
#include "platform/status.h"
#include "registration/flow_window.h"

namespace arx {

// One level of a pyramid.
struct _Img {
  ConstPlane<uint8_t> pixels;    // with the border; without data on a level that is not computed
  PlaneBuffer<uint8_t> storage;  // behind `pixels`, unless they are a caller's
  LevelGradients gradResults;    // of the points tracked from this image, once they are known
};

using Pyramid = std::vector<_Img>;  // level L at position L

// Tracking ends at half resolution, unless there is only the full one.
constexpr int finestTrackedLevel(int maxLevel) { return maxLevel == 0 ? 0 : 1; }

// Whether every reduced level of an image is at least as large as the window.
bool pyramidFits(Size imageSize, WinSize window, int maxLevel);

// Replaces `pyr` by levels 0 to maxLevel. Each is the one before under the taps {1, 4, 6, 4, 1} / 16 both
// ways, at half its size rounded up. Level 0 gets pixels only when it is the finest tracked level. After a
// failure `pyr` is empty.
Status buildOpticalFlowPyramid(ConstPlane<uint8_t> img, Pyramid& pyr, WinSize window, int maxLevel);

inline void deletePyramid(Pyramid& pyr) { pyr.clear(); }

// The pixel k outside the edge repeats the one k inside it. There is no other border type.
inline constexpr int kBorderMirror = 1;

// Fills all of `img` that lies outside `interior`.
void makeBorder(Plane<uint8_t> img, Rect interior, int borderType);

inline constexpr int kReduceTaps = 5;
inline constexpr int kReduceBits = 8;  // the gain of both passes together

using ReduceRows = std::array<const uint16_t*, kReduceTaps>;  // horizontal sums, from top to bottom

namespace neon {

// Sum j comes from firstTap[2 j] to firstTap[2 j + 4]; nothing beyond the last of these is read.
int reduceRow(const uint8_t* firstTap, uint16_t* sums, int count);
int build_flow_col_filt_neon(const ReduceRows& rows, uint8_t* destination, int count);

}  // namespace neon
}  // namespace arx
