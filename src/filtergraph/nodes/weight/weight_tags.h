// What the edges of the reference-block graph and of the per-frame weight graph carry.
#pragma once

namespace arx::FilterGraph {

enum WeightTag : int {
  // Both graphs read these, 8-bit and on the output grid.
  kTagFrameLuma = 0,
  kTagReferenceLuma = 1,

  // The reference-block graph.
  kTagHalfFrame = 2,  // 8-bit, every second column and row
  kTagHalfReference = 3,
  kTagEdgeStrength = -1,         // unsigned 16-bit, before and inside the box
  kTagSampledDifference = 14,    // 8-bit, one for each 8 x 8 block
  kTagEdgeMap = 12,              // output: unsigned 16-bit, half size
  kTagDifferenceHistogram = 16,  // output: unsigned 32-bit, one row of 256

  // The weight graph.
  kTagFrameChroma = 5,  // input: 8-bit, interleaved
  kTagReferenceChroma = 6,
  kTagDenominators = 9,     // input: unsigned 16-bit, half size
  kTagLumaDifference = 4,   // signed 16-bit
  kTagMeanDifference = 10,  // signed 16-bit and half size, as are the next two
  kTagFirstChromaSquare = 8,
  kTagSecondChromaSquare = 7,
  kTagBlockError = 11,  // unsigned 16-bit and half size, before, inside and after the box
  kTagWeightMap = 12,   // output: 8-bit, half size
};

}  // namespace arx::FilterGraph
