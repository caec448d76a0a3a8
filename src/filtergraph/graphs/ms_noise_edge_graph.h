// The post filter of the second engine: takes the noise out of the fused luma, then sharpens it in a fine
// band S and a medium band M. Both follow the motion map.
// The graph reads chroma only to sharpen some hues less.
//
//   luma -> wavelet levels -> denoised luma -> blurs -> S, M -> gain chains -> merge -> hue -> sum
//                                   '-----------------------------------------------------------^
//
// Inputs: kTagLuma, kTagChroma and, with mDitherMap, kTagDitherMap. Output: kTagEnhancedLuma. Enter the
// motion map graph's output link as the input kTagMotionMap, so that the tasks wait for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "filtergraph/graph.h"
#include "filtergraph/nodes/motion/motion_params.h"
#include "filtergraph/nodes/multi_scale_tags.h"
#include "image/chroma_lut.h"
#include "image/edge_gains.h"

namespace arx::FilterGraph {

class MSNoiseEdgeGraph : public Graph {
 public:
  using Graph::Graph;

  // Set all of these before createTasks. The planes and the table must last until the tasks have run.
  ImageDesc mLumaDesc;
  ImageDesc mChromaDesc;

  // The shrink's threshold, and its slopes below and above that. Pair 2 serves the finest level, pair 0 the
  // middle one and pair 1 the coarsest; the others are for graphs that split further.
  static constexpr int kShrinkPairs = 6;
  std::array<MotionPair, kShrinkPairs> mThrPairs{};
  std::array<MotionPair, kShrinkPairs> mSlpPairs{};
  std::array<MotionPair, kShrinkPairs> mSlnPairs{};

  std::array<int16_t, 3> mBrightAdapt{};  // dark level, slope, dark gain
  std::array<int16_t, 4> mCoring{};       // M threshold and slope, S threshold and slope
  std::array<int16_t, 8> mHaloAdapt{};    // the same, then the floors: M above and below, S above and below
  PerDetailBand<MotionPair> mTotalGain{};

  ConstPlane<uint8_t> mMotionMap;  // half the size of the luma
  const ChromaLUT* mHueTable = nullptr;
  const uint8_t* mDitherMap = nullptr;  // only tested: null for no dither

 protected:
  void define(Rect tile) override;
  void reduce(Rect tile) override;

  // mLumaDesc with the tile as its `calc`, and a margin beyond the reach of every variant of the graph: a
  // tile then gives what the whole graph would give on the luma grown by repeating its border, and no plane
  // of it repeats a border of its own inside the picture.
  ImageDesc tileDesc(Rect tile) const;

  // The pieces of a tile, which variants of the graph share. `desc` is tileDesc(tile).

  std::array<ShrinkPairs, kShrinkPairs> shrinkPairs() const;

  // Both gain chains, from "CoringM" and "CoringS" to "Merge", with "HaloGainM" and "HaloGainS". The nodes
  // "BrtGain" and "HaloSignal" must exist. The caller feeds those two, and gives each band's signal to its
  // "Coring" and its "EdgeGain".
  void addGainChains(const ImageDesc& desc);

  // The total gains as parameter nodes of class Param: one, when the bands have the same pair.
  template <typename Param>
  void addTotalGainParams(const ImageDesc& desc, const std::string& readerM, const std::string& readerS) {
    const auto add = [&](const char* paramName, MotionPair pair) {
      return addParamNode<Param>(paramName, desc, mMotionMap, pair);
    };
    Param* param = add("MotionParamM", mTotalGain.m);
    param->addNode(nodeByName(readerM));
    if (mTotalGain.s != mTotalGain.m) param = add("MotionParamS", mTotalGain.s);
    param->addNode(nodeByName(readerS));
  }

  // "HueReduce" with its chroma input, between `producer` and "Enhance", which must both exist.
  void addHueReduction(const ImageDesc& desc, const std::string& producer);

  // "Enhance" with its dither input. The caller gives it the denoised luma and the edge, and takes its
  // output, which has the geometry `out`.
  Node* addEnhance(const ImageDesc& desc, const ImageDesc& out);

 private:
  PerDetailBand<HaloLimit> haloLimits() const;
  void addEdgeSignals(const ImageDesc& desc);
};

}  // namespace arx::FilterGraph
