// The edge strength of a pixel, from its eight neighbours:
//   |W - E| + |N - S| + (|NW - SE| + |NE - SW| + 1) / 2
#pragma once

#include <cstdint>
#include <string>

#include "filtergraph/node.h"
#include "image/plane.h"

namespace arx::FilterGraph {

inline constexpr int kMaxEdgeStrength = 3 * UINT8_MAX;
inline constexpr int kEdgeStrengthGroup = 8;

// Value (x, y) is centred on source pixel (x + 1, y + 1), so the source is 2 larger each way. Only whole
// groups of kEdgeStrengthGroup columns are written.
void ESF_process(ConstPlane<uint8_t> source, Plane<uint16_t> destination);

// The same: both take the NEON form where there is one.
inline constexpr auto& ESF_processNeon = ESF_process;

// The same value in a graph. The top left of `out.calc` is centred on the top left of `in.calc`.
class ESF final : public Node {
 public:
  ESF(std::string name, const ImageDesc& in, const ImageDesc& out);

  Range getInputLine(const IInputPort& port, int y) const override;
  Range getInputPos(const IInputPort& port, Range x) const override;

 private:
  void operator()(Range x) override;

  const Point mOffset;  // from an output element to its centre in the input
  InputPort<uint8_t> mIn{this, kAnyTag, Sampling::mapped()};
  OutputPort<uint16_t> mOut{this};
};

namespace neon {

// out[x] is centred on column x + 1 of the three rows. Returns the column it reached.
int edgeStrengthRow(const uint8_t* above, const uint8_t* middle, const uint8_t* below, uint16_t* out,
                    int count);

}  // namespace neon

}  // namespace arx::FilterGraph
