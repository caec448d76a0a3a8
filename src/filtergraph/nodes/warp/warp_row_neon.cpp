/*
 * Warps a row in groups of eight elements, using byte table lookups in a 16-byte span of each
 * source row. For each group, WarpRun picks the span and rebases the ramps to its corner,
 * GroupRamp turns them into eight positions, and the looked-up neighbours are blended. The return
 * value tells the caller where to go on.
 */
#include "filtergraph/nodes/warp/interpolation_neon.h"
#include "filtergraph/nodes/warp/warp_row.h"

namespace arx::FilterGraph::neon {
namespace {

constexpr int kWarpGroup = 8;

// The positions of a group on ramps of one slope.
class GroupRamp {
 public:
  GroupRamp(int slope, int channels) {
    // Both elements of a pair share the pair's position, hence 0, 0, 2, 2. The high half adds 4 to
    // each, a whole number of pairs.
    static constexpr int32_t kPixelOfLane[2][4] = {{0, 1, 2, 3}, {0, 0, 2, 2}};
    mLow = vmulq_n_s32(vld1q_s32(kPixelOfLane[channels - 1]), slope);
    mHigh = vaddq_s32(mLow, vdupq_n_s32(4 * slope));
  }

  int16x8_t operator()(PositionRamp ramp) const {
    // Start and phase are joined into one 32-bit number, so no carry needs separate care. This
    // relies on starts counted from the patch's corner, which keep the product small.
    const int32x4_t first = vdupq_n_s32(ramp.start * kLinearOne + ramp.phase);
    return vcombine_s16(vshrn_n_s32(vaddq_s32(first, mLow), kLinearBits),
                        vshrn_n_s32(vaddq_s32(first, mHigh), kLinearBits));
  }

 private:
  int32x4_t mLow, mHigh;
};

Neighbours select(uint8x8_t mask, Neighbours set, Neighbours clear) {
  return {vbsl_u8(mask, set.left, clear.left), vbsl_u8(mask, set.right, clear.right)};
}

}  // namespace

template <int kChannels>
int warpRow(SourceRows source, SamplingGrid::Ramps ramps, uint8_t* out, int count) {
  using Formula = Interpolation<kChannels>;
  using Run = WarpRun<kChannels, kWarpGroup>;
  if (!Run::fits(ramps, source.width())) return 0;

  const GroupRamp alongX(ramps.x.slope, kChannels), alongY(ramps.y.slope, kChannels);
  // As bytes this is 0, 1, 0, 1 and so on for pairs, and all 0 for luma.
  const uint8x8_t channels = vreinterpret_u8_u16(vdup_n_u16((kChannels - 1) << 8));
  const uint8x8_t pixelBytes = vdup_n_u8(kChannels), fractionMask = vdup_n_u8(Formula::kFractionMask);

  int x = 0;
  for (; x + kWarpGroup <= count; x += kWarpGroup, ramps = ramps.from(kWarpGroup)) {
    const Run run(ramps, source.width());
    const uint16x8_t xs = vreinterpretq_u16_s16(
        vminq_s16(vmaxq_s16(alongX(run.x), vdupq_n_s16(0)), vdupq_n_s16(Run::kLastPosition)));
    const uint16x8_t ys = vreinterpretq_u16_s16(alongY(run.y));

    // A right neighbour beyond the span is looked up as 0, and its share is 0 too.
    const uint8x8_t left = vmla_u8(channels, vshrn_n_u16(xs, Formula::kShift), pixelBytes);
    const uint8x8_t right = vadd_u8(left, pixelBytes);
    const auto pick = [&](int row) {
      // WarpRun keeps run.column at most 16 below the width, so the load stays within the readable
      // columns.
      const uint8x16_t bytes = vld1q_u8(source[run.top + row] + run.column);
      const uint8x8x2_t span = {{vget_low_u8(bytes), vget_high_u8(bytes)}};
      return Neighbours{vtbl2_u8(span, left), vtbl2_u8(span, right)};
    };
    Neighbours upper = pick(0), lower = pick(1);
    for (int row = 1; row <= run.extraRows; ++row) {
      // Lanes compare whole rows here: one that begins 2 rows below `top` is moved at row 1 and at
      // row 2.
      const uint8x8_t reached = vcge_u8(vshrn_n_u16(ys, Formula::kShift), vdup_n_u8(row));
      upper = select(reached, lower, upper);
      lower = select(reached, pick(row + 1), lower);
    }
    // Narrowing drops the high byte, but the fraction has at most 6 bits and survives.
    vst1_u8(out + x, interpolateCells<kChannels>(upper, lower, vand_u8(vmovn_u16(xs), fractionMask),
                                                 vand_u8(vmovn_u16(ys), fractionMask)));
  }
  // A multiple of 8, so the caller resumes at the start of a pair.
  return x;
}

template int warpRow<1>(SourceRows, SamplingGrid::Ramps, uint8_t*, int);
template int warpRow<2>(SourceRows, SamplingGrid::Ramps, uint8_t*, int);

}  // namespace arx::FilterGraph::neon
