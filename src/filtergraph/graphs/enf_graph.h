// A variant of MSNoiseEdgeGraph that splits the finest level twice, and takes its band signals straight from
// the wavelet levels instead of from blurs of the denoised luma. It reads all six shrink pairs and blends
// every pair over the motion map's full eight bits. Highlights and hues are sharpened like the rest.
//
// Inputs: kTagLuma and, with mDitherMap, kTagDitherMap. Output: kTagEnhancedLuma. It needs neither
// mChromaDesc nor mHueTable.
#pragma once

#include "filtergraph/graphs/ms_noise_edge_graph.h"

namespace arx::FilterGraph {

class ENFGraph : public MSNoiseEdgeGraph {
 public:
  using MSNoiseEdgeGraph::MSNoiseEdgeGraph;

 protected:
  void define(Rect tile) override;
  void reduce(Rect) override {}  // every node stays on its own
};

}  // namespace arx::FilterGraph
