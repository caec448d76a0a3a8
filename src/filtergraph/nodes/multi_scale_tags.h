// What the edges of the multi-scale graphs and of the two map graphs carry. A node finds its ports by these
// tags, so one tag may serve several edges of a graph. Lines are signed 16-bit unless noted.
#pragma once

namespace arx::FilterGraph {

enum MultiScaleTag : int {
  // The caller's planes.
  kTagLuma = 0,           // 8-bit
  kTagWeightSum = 0,      // unsigned 16-bit, into the motion map graph
  kTagChroma = 1,         // 8-bit, interleaved
  kTagNoiseMap = 32,      // 8-bit, out of the noise map graph
  kTagEnhancedLuma = 33,  // 8-bit
  kTagDitherMap = 34,     // 8-bit: the noise map, on its way back into the luma
  kTagMotionMap = 35,     // 8-bit, out of the motion map graph

  // The bands of one wavelet level.
  kTagBandLL = 2,
  kTagBandHL = 3,
  kTagBandLH = 4,
  kTagBandHH = 5,

  // What the levels contribute to the denoised luma, from coarse to fine.
  kTagDetailL = 7,
  kTagDetailM = 8,
  kTagDetailS = 9,
  kTagLowPass = 10,
  kTagRebuiltHL = 12,  // a level-0 band that was split again, shrunk and put together
  kTagRebuiltLH = 13,
  kTagDenoisedLuma = 32,  // 8-bit

  // Three ever wider blurs of the denoised luma, each after its vertical pass, and their differences.
  kTagBlur1Vert = 20,
  kTagBlur1 = 21,
  kTagBlur2Vert = 23,
  kTagBlur2 = 24,
  kTagBlur3Vert = 26,
  kTagBlur3 = 27,
  kTagSignalS = 22,
  kTagSignalM = 25,
  kTagSignalL = 28,

  // The gains of the S and M signals.
  kTagBrightGain = 15,
  kTagTotalGain = 15,
  kTagHaloSignal = 16,
  kTagHaloGainS = 17,
  kTagHaloGainM = 18,
  kTagGain = 19,  // every edge along a signal's gain chain

  // The gained signals, on their way into the luma.
  kTagEdgeS = 29,
  kTagEdgeM = 30,
  kTagMergedEdge = 31,
  kTagReducedEdge = 15,  // after the hue reduction
};

}  // namespace arx::FilterGraph
