// The two halves of a separable box sum. Each node takes one input edge and one output edge, of any tags.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "filtergraph/node.h"

namespace arx {

// Adds rows y - filter.top to y + filter.bottom of each column. The sum wraps in the output type.
//
// With `lut`, a sample counts as lut[sample]. The table is borrowed, and needs an entry for each sample that
// occurs; for signed samples `lut` points at the entry of 0.
//
// The types are U8_U8, U8_U16, U16_U16 and S8_S16. Any other gives null.
struct BoxVert {
  static std::unique_ptr<FilterGraph::Node> create(std::string name, const FilterGraph::ImageDesc& desc,
                                                   FilterGraph::FilterDesc filter,
                                                   FilterGraph::InOutType type, const uint8_t* lut = nullptr);

  static std::unique_ptr<FilterGraph::Node> create(const FilterGraph::ImageDesc& desc,
                                                   FilterGraph::FilterDesc filter,
                                                   FilterGraph::InOutType type,
                                                   const uint8_t* lut = nullptr) {
    return create("BoxVert", desc, filter, type, lut);
  }
};

// Adds columns x - filter.left to x + filter.right of each row, divides by 2^shift with rounding, and limits
// the result to `max` and to the output type.
//
// The types are U8_U8, U8_U16, U16_U8 and U16_U16. Any other, or a shift outside 0 to 31, gives null.
struct BoxHor {
  static std::unique_ptr<FilterGraph::Node> create(std::string name, const FilterGraph::ImageDesc& desc,
                                                   FilterGraph::FilterDesc filter,
                                                   FilterGraph::InOutType type, int max, int shift);

  static std::unique_ptr<FilterGraph::Node> create(const FilterGraph::ImageDesc& desc,
                                                   FilterGraph::FilterDesc filter,
                                                   FilterGraph::InOutType type, int max, int shift) {
    return create("BoxHor", desc, filter, type, max, shift);
  }
};

}  // namespace arx
