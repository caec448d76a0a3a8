/*
 * Works out how planes are scaled and divided: a scale that is 32 over a whole number, blocks with
 * tiles that fit them, and each thread's matching shares of output and input. The two thread
 * functions are called once per strip and share no state. Every strip derives the same regular
 * length from the same sizes and count, which is why the shares join up without gaps or overlaps.
 */
#include "runtime/strip_geometry.h"

#include <algorithm>
#include <cmath>

#include "image/fixed_point.h"
#include "image/transform.h"
#include "platform/log.h"

namespace arx {
namespace {

constexpr int kWidestSingleBlock = 1032;
constexpr int kMinBlocks = 4;

// A divisor of `length` in steps of 2 from `start`: down to half of it first, then upward.
int findTileSide(int length, int start) {
  // For length 270 and start 64 this tries 64, 62, 60, 58 and 56 and returns 54. The lower bound
  // of 1 keeps the modulo away from zero.
  for (int side = start; side >= std::max(start / 2, 1); side -= 2) {
    if (length % side == 0) return side;
  }
  for (int side = std::max(start, 0) + 2; side <= length; side += 2) {
    if (length % side == 0) return side;
  }
  // Steps of 2 keep the parity of the start, so an even start finds no divisor of an odd length,
  // which then becomes a single tile.
  return length;
}

float ratio(int out, int in) { return static_cast<float>(out) / static_cast<float>(in); }

}  // namespace

float get_closest_scalefactor(float zoom, bool round_up) {
  constexpr float kSteps = kPositionOne;
  // Written as a negation so that NaN ends here too.
  if (!(zoom > 0)) return 1;
  if (zoom >= kSteps) return kSteps;
  // The zoom is below 32 here, so n is at least 1 and the division below is sound. A zoom of 1.5
  // gives n = 21, hence 32 / 21 = 1.524 above and 32 / 22 = 1.455 below.
  const int n = truncateSaturated(double{kSteps} / zoom);
  const float above = kSteps / static_cast<float>(n);
  if (round_up || above == zoom) return above;
  // The cap on n stops the result at 32 / 32 = 1 and keeps the + 1 from overflowing. A zoom of 0.5
  // has n = 64 and gives 1 here, though rounding up gives 0.5.
  return kSteps / static_cast<float>(std::min(n, kPositionOne - 1) + 1);
}

BlockGeometry computeBlockGeometry(Size plane, Size startingTile) {
  if (plane.width <= kWidestSingleBlock) {
    // A narrow plane is one block with one tile of its own size; the starting tile plays no part.
    return {1, {{{plane.width, plane.height, plane.width, plane.height}}}};
  }

  BlockGeometry geometry{.count = kMinBlocks};
  while (geometry.count < kMaxBlocks && plane.width % geometry.count != 0) ++geometry.count;
  // A width of 1290 is not divisible by 4 but is by 5, which makes five blocks of 258.
  const int width = plane.width / geometry.count;
  const thread_buff_geometry block{width, plane.height, findTileSide(width, startingTile.width),
                                   findTileSide(plane.height, startingTile.height)};
  for (int i = 0; i < geometry.count; ++i) {
    geometry.blocks[i] = block;
    VEXA_LOG(kInfo, kTagPipeline, "thread_buff_geometry[%d] out_w=%d tile_w=%d out_h=%d tile_h=%d", i,
             block.out_w, block.tile_w, block.out_h, block.tile_h);
  }
  return geometry;
}

thread_geometry calculate_thread_geometry_width(Size out, Size in, vexa_pthread_arg_t thread) {
  int outWidth = out.width / thread.count;
  int inWidth = in.width / thread.count;
  if (outWidth >= 2) {
    outWidth = evenCeil(outWidth);
    // The input length follows from the rounded output length, so that both strips stay in
    // proportion. Output 1000, input 500 and 3 threads: 333 becomes 334, the input takes 334 / 2 =
    // 167, and the shares are 334, 334, 332 and 167, 167, 166.
    inWidth = truncateSaturated(std::ceil(static_cast<float>(outWidth) / ratio(out.width, in.width)));
  }
  const StripShare outShare = stripShareOf(out.width, outWidth, thread);
  const StripShare inShare = stripShareOf(in.width, inWidth, thread);
  VEXA_LOG(kInfo, kTagPipeline,
           "%s orig(%d:%d) out_w = %d off = %d in_w = %d off = %d out_h = %d off = %d in_h = %d off = %d "
           "thread num = %d total = %d",
           __func__, out.width, in.width, outShare.length, outShare.offset, inShare.length, inShare.offset,
           out.height, 0, in.height, 0, thread.index, thread.count);
  return {outShare.length, out.height, outShare.offset, 0, inShare.length, in.height, inShare.offset, 0};
}

thread_geometry calculate_thread_geometry_height(Size out, Size in, vexa_pthread_arg_t thread) {
  int outHeight = out.height / thread.count;
  int inHeight = in.height / thread.count;
  if (outHeight >= 3) {
    // Here the input is made even and the output follows, the reverse of the width version. Output
    // 1000, input 500 and 3 threads: 166 is even already, the output takes 2 x 166 = 332, and the
    // last band gets the longer rest, 336 and 168.
    inHeight = evenCeil(inHeight);
    outHeight = truncateSaturated(std::ceil(ratio(out.height, in.height) * static_cast<float>(inHeight)));
  }
  const StripShare outShare = stripShareOf(out.height, outHeight, thread);
  const StripShare inShare = stripShareOf(in.height, inHeight, thread);
  VEXA_LOG(kInfo, kTagPipeline,
           "%s out_w = %d off = %d in_w = %d off = %d orig(%d: %d) out_h = %d off = %d in_h = %d off = %d",
           __func__, out.width, 0, in.width, 0, out.height, in.height, outShare.length, outShare.offset,
           inShare.length, inShare.offset);
  return {out.width, outShare.length, 0, outShare.offset, in.width, inShare.length, 0, inShare.offset};
}

}  // namespace arx
