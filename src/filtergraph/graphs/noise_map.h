// The graph that measures the grain of the reference frame, so that it can be put back after denoising.
//
// Two wavelet levels keep only their small details, which are rebuilt without any low band. The map is 128
// plus that grain.
#pragma once

#include <array>
#include <cstdint>

#include "filtergraph/graph.h"
#include "filtergraph/nodes/multi_scale_tags.h"

namespace arx::FilterGraph {

struct NoiseMapParams {
  std::array<int16_t, 2> noiseThreshold{};  // the largest detail of levels 0 and 1 that counts as grain
  uint16_t noiseGain = 0;                   // Q12
  uint8_t noiseLimit = 0;                   // the map's largest distance from 128; above 127 it counts as 127
};

// From the input kTagLuma to the output kTagNoiseMap. Tiles are the map's. The map shows the `calc` rectangle
// of the luma, which is resized unless it is the map's own.
class NoiseMap final : public Graph {
 public:
  NoiseMap(const ImageDesc& lumaDesc, const ImageDesc& mapDesc, const NoiseMapParams& params)
      : Graph(lumaDesc, mapDesc, "NoiseMap"), mParams(params) {}

 private:
  void define(Rect tile) override;

  const NoiseMapParams mParams;
};

}  // namespace arx::FilterGraph
