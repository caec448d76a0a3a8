// The total gain of a band: its strength from the tuning, by how well each pixel was fused.
#pragma once

#include <cstdint>
#include <string>

#include "filtergraph/node.h"
#include "filtergraph/nodes/motion/motion_ramp.h"
#include "image/fixed_point.h"

namespace arx::FilterGraph {

// A node that applies the total gain. Two equal values are a constant; any other pair stands for the rows of
// the node's first parameter node.
class TotalGainReader : public Node {
 protected:
  TotalGainReader(std::string name, const ImageDesc& desc, FilterDesc support, MotionPair pair);

  Status initialize() override;

  // The gains of the current line, by image column. Two lines share a row of the motion map.
  const int16_t* totalGains() { return mParam ? mParam->row(evenFloor(y())) : mConstantRow; }

 private:
  const MotionPair mPair;
  ParamNode<int16_t>* mParam = nullptr;
  int16_t* mConstantRow = nullptr;
};

class TotalGain final : public TotalGainReader {
 public:
  TotalGain(std::string name, const ImageDesc& desc, MotionPair pair);

 private:
  void operator()(Range x) override;

  InputPort<int16_t> mIn{this};
  OutputPort<int16_t> mOut{this};
};

}  // namespace arx::FilterGraph
