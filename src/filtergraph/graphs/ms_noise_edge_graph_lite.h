// A lighter variant of MSNoiseEdgeGraph. It builds only the wavelet levels that its pairs put to use, takes S
// and M from those levels, and weighs them by the total gains alone. It can give back some of the noise that
// it removed, and can write into a window of a larger plane.
//
// The planes have the same tags as in MSNoiseEdgeGraph. mBrightAdapt, mCoring and mHaloAdapt are not read.
#pragma once

#include "filtergraph/graphs/ms_noise_edge_graph.h"
#include "filtergraph/nodes/edge/dither_internal.h"

namespace arx::FilterGraph {

class MSNoiseEdgeGraphLite : public MSNoiseEdgeGraph {
 public:
  using MSNoiseEdgeGraph::MSNoiseEdgeGraph;

  // The output plane with the window as its `calc`, or mLumaDesc. The tiles are those of the luma, and
  // createTasks refuses a window of another size.
  ImageDesc mOutDesc;

  NoiseReturn mDitherParams;  // off with a limit below 1

 protected:
  void define(Rect tile) override;
  void reduce(Rect tile) override;

 private:
  int levels() const;
  bool returnsNoise() const { return mDitherParams.noiseLimit >= 1; }
};

}  // namespace arx::FilterGraph
