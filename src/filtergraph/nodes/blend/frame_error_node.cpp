/*
 * Compares two frames and writes one error value for each map element. The constructor turns the
 * ratio of the widths into a fixed-point step, and nearest uses it to go from map to luma
 * coordinates. getInputLine and getInputPos request the input that operator() then reads, so all
 * three must keep to the same mapping. A step of exactly two has a vector path.
 */
#include "filtergraph/nodes/blend/frame_error_node.h"

#include <algorithm>
#include <utility>

#include "image/fixed_point.h"
#include "platform/cpu.h"

namespace arx {

using namespace FilterGraph;

namespace {

constexpr int kMapStepBits = 11;
constexpr int kHalfWidthStep = 2 << kMapStepBits;

int mapStepBetween(const ImageDesc& in, const ImageDesc& out) {
  const float ratio = static_cast<float>(out.input.width) / static_cast<float>(in.input.width);
  // A map 1000 wide for lumas 4000 wide has ratio 0.25, and 2048 / 0.25 = 8192 is four pixels in
  // Q11. The added 0.5 rounds to the nearest step.
  return truncateSaturated(static_cast<float>(1 << kMapStepBits) / ratio + 0.5);
}

FrameErrorTerms errorTermsOf(const FrameErrorParams& params) {
  // The factor is 64-bit so that its product with a 32-bit noise level cannot overflow.
  const auto term = [&](int channel, int64_t noiseFactor) {
    return ErrorTerm(noiseFactor * params.noise[channel], params.weights[channel], INT16_MAX);
  };
  return {term(0, 2), term(1, 4), term(2, 4)};
}

// Map column x reads luma column lumaColumn(x), and the pair that starts at pairColumn(x).
void frameErrorRow(FrameErrorLines in, const FrameErrorTerms terms, auto lumaColumn, auto pairColumn,
                   uint16_t* __restrict out, Range columns) {
  for (int x = columns.start; x < columns.end; ++x) {
    const int at = lumaColumn(x), pair = pairColumn(x);
    const uint32_t sum = terms[0](in.luma0[at], in.luma1[at]) + terms[1](in.chroma0[pair], in.chroma1[pair]) +
                         terms[2](in.chroma0[pair + 1], in.chroma1[pair + 1]);
    out[x] = static_cast<uint16_t>(std::min<uint32_t>(roundShift(sum, ErrorTerm::kBits), kMaxFrameError));
  }
}

}  // namespace

FrameError::FrameError(std::string name, const ImageDesc& in, const ImageDesc& out,
                       const FrameErrorParams& params)
    : Node(std::move(name), in, {}, out), mStep(mapStepBetween(in, out)), mTerms(errorTermsOf(params)) {}

int FrameError::nearest(int index) const {
  // With a step of 3072, or 1.5 pixels, index 3 gives 9216 / 2048 = 4.5 and so 5. The product is
  // 64-bit because a large index could overflow 32 bits.
  return static_cast<int>(roundShift(int64_t{index} * mStep, kMapStepBits));
}

// Rows count from the top of the image, not of the tile, so that the tiling cannot shift the samples.
Range FrameError::getInputLine(const IInputPort& port, int y) const {
  const int lumaRow = inDesc.input.top + nearest(y - outDesc.input.top);
  // Chroma has half the rows: luma rows 6 and 7 both read chroma row 3.
  const int row = &port == &mChroma0 || &port == &mChroma1 ? lumaRow >> 1 : lumaRow;
  return {row, row + 1};
}

// Whole pairs of the luma too, which the vector form loads.
Range FrameError::getInputPos(const IInputPort&, Range x) const {
  // The end is exclusive, so the last column read is that of x.end - 1. At step 3072, columns 1 to
  // 3 read pixels 2, 3 and 5, and the range is 2 to 6.
  return {evenFloor(nearest(x.start)), evenFloor(nearest(x.end - 1)) + 2};
}

void FrameError::operator()(Range x) {
  const FrameErrorLines lines{mLuma0.line(), mLuma1.line(), mChroma0.line(), mChroma1.line()};
  if (mStep == kHalfWidthStep) {
    // The scalar loop below resumes at the column the vector form reached.
    if constexpr (kHasNeon) x.start = neon::halfWidthErrorRow(lines, mTerms, mOut.line(), x.start, x.end);
    // Twice a column is even, so it is both the luma column and the start of its chroma pair.
    const auto doubled = [](int column) { return 2 * column; };
    frameErrorRow(lines, mTerms, doubled, doubled, mOut.line(), x);
  } else {
    const auto lumaColumn = [this](int column) { return nearest(column); };
    const auto pairColumn = [this](int column) { return evenFloor(nearest(column)); };
    frameErrorRow(lines, mTerms, lumaColumn, pairColumn, mOut.line(), x);
  }
}

}  // namespace arx
