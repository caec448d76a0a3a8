// The arithmetic that leads from a warped frame and the reference to a weight for each 2 x 2 block.
// The records are formulas for PointwiseNode. In every row function, `count` is the number of outputs.
#pragma once

#include <algorithm>
#include <cstdint>

namespace arx::FilterGraph {

// The two rows of a line of 2 x 2 blocks.
template <typename T>
struct BlockRows {
  const T* upper;
  const T* lower;
};

// The NEON forms of the row functions below. Each returns the column it reached.
namespace neon {

struct BlockErrorRows {
  const int16_t* luma;
  const int16_t* secondSquare;
  const int16_t* firstSquare;
  const uint16_t* denominator;
};

int blockMeanRow(BlockRows<int16_t> in, int16_t* out, int count);
int blockMeanDifferenceRow(BlockRows<uint8_t> frame, BlockRows<uint8_t> reference, int16_t* out, int count);
int chromaSquaresRow(const uint8_t* frame, const uint8_t* reference, int16_t* first, int16_t* second,
                     int count);
int blockErrorRow(BlockErrorRows in, int chromaShift, uint16_t limit, uint16_t* out, int count);

}  // namespace neon

struct LumaDifference {
  int16_t operator()(uint8_t frame, uint8_t reference) const {
    return static_cast<int16_t>(frame - reference);
  }

  int vectorForm(const uint8_t* frame, const uint8_t* reference, int16_t* out, int count) const;
};

// The rounded mean of each 2 x 2 block: (sum + 2) >> 2.
void blockMeanRow(BlockRows<int16_t> in, int16_t* out, int count);

// The same of frame - reference.
void blockMeanDifferenceRow(BlockRows<uint8_t> frame, BlockRows<uint8_t> reference, int16_t* out, int count);

// A larger chroma difference counts as this one.
inline constexpr uint8_t kMaxChromaDifference = 128;

// The squared differences of the first and of the second bytes of interleaved pairs.
void chromaSquaresRow(const uint8_t* frame, const uint8_t* reference, int16_t* first, int16_t* second,
                      int count);

// min((luma^2 + (sum of the chroma squares >> kChromaShift)) / denominator, limit); 0 for a denominator of 0.
// The inputs are what the functions above give, so the numerator is below 2^17.
template <int kChromaShift>
struct BlockError {
  uint16_t limit = UINT16_MAX;

  // Both operands are exact as floats, and no quotient of them is rounded up to a whole number. So this is
  // the integer division, in a form that vectorises.
  uint16_t operator()(int16_t luma, int16_t secondSquare, int16_t firstSquare, uint16_t denominator) const {
    const int numerator = luma * luma + ((secondSquare + firstSquare) >> kChromaShift);
    const float quotient =
        static_cast<float>(numerator) / static_cast<float>(denominator + (denominator == 0));
    return static_cast<uint16_t>(std::min<int>(static_cast<int>(quotient), limit) & -(denominator != 0));
  }

  int vectorForm(const int16_t* luma, const int16_t* secondSquare, const int16_t* firstSquare,
                 const uint16_t* denominator, uint16_t* out, int count) const {
    return neon::blockErrorRow({luma, secondSquare, firstSquare, denominator}, kChromaShift, limit, out,
                               count);
  }
};

// clip - min(error x wmult, clip)
struct ErrorWeight {
  uint8_t clip = 0;
  uint16_t wmult = 0;

  // A factor of 255 uses up any weight, so both are cut to bytes and the product fits 16 bits.
  uint8_t operator()(uint16_t error) const {
    const auto loss =
        static_cast<uint16_t>(std::min<uint16_t>(error, UINT8_MAX) * std::min<uint16_t>(wmult, UINT8_MAX));
    return static_cast<uint8_t>(clip - std::min<uint16_t>(loss, clip));
  }

  int vectorForm(const uint16_t* error, uint8_t* out, int count) const;
};

}  // namespace arx::FilterGraph
