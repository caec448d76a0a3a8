/*
 * Measures, eight results at a time, how far two frames differ at the even luma columns and their
 * chroma pairs. Three weighted terms add up in 32-bit lanes, which are then rounded, narrowed and
 * capped. The returned column is the first one not written.
 */
#include <arm_neon.h>

#include "filtergraph/nodes/blend/frame_error_node.h"
#include "image/word_lanes_neon.h"

namespace arx::neon {
namespace {

WideLanes plusErrorTerm(WideLanes sums, const ErrorTerm& term, uint8x8_t a, uint8x8_t b) {
  const uint8x8_t differences = vabd_u8(a, b);
  // A squared byte difference is at most 65025, so it fits 16 bits. With an allowance of 100 and a
  // largestExcess of 250, a difference of 20 gives 400, 300, then 250; one of 9 stops at 0.
  const uint16x8_t excess =
      vminq_u16(vqsubq_u16(vmull_u8(differences, differences), vdupq_n_u16(term.allowance)),
                vdupq_n_u16(term.largestExcess));
  const auto weight = static_cast<uint16_t>(term.weight);
  return {vmlal_n_u16(sums.low, vget_low_u16(excess), weight),
          vmlal_n_u16(sums.high, vget_high_u16(excess), weight)};
}

}  // namespace

int halfWidthErrorRow(FrameErrorLines in, const FrameErrorTerms& terms, uint16_t* out, int begin, int end) {
  const auto [luma, first, second] = terms;
  // The cast in plusErrorTerm would cut a weight wider than 16 bits, so such a row is left undone.
  if ((luma.weight | first.weight | second.weight) > UINT16_MAX) return begin;

  int x = begin;
  for (; x + 8 <= end; x += 8) {
    const uint8x8x2_t pairs0 = vld2_u8(in.chroma0 + 2 * x), pairs1 = vld2_u8(in.chroma1 + 2 * x);
    WideLanes sums{vdupq_n_u32(0), vdupq_n_u32(0)};
    sums = plusErrorTerm(sums, luma, vld2_u8(in.luma0 + 2 * x).val[0], vld2_u8(in.luma1 + 2 * x).val[0]);
    sums = plusErrorTerm(sums, first, pairs0.val[0], pairs1.val[0]);
    sums = plusErrorTerm(sums, second, pairs0.val[1], pairs1.val[1]);
    const uint16x8_t errors =
        vcombine_u16(vqrshrn_n_u32(sums.low, ErrorTerm::kBits), vqrshrn_n_u32(sums.high, ErrorTerm::kBits));
    vst1q_u16(out + x, vminq_u16(errors, vdupq_n_u16(kMaxFrameError)));
  }
  return x;
}

}  // namespace arx::neon
