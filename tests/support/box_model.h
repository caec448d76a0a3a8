// The box filter nodes, one sum at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "filtergraph/image_desc.h"
#include "support/planes.h"

namespace arx::test {

// Sums top + bottom + 1 rows with no scaling or cap, so Out must hold the largest sum: 765 for
// three rows of 255.
template <typename Out, typename In>
PlaneBuffer<Out> modelBoxVert(Plane<In> in, FilterGraph::FilterDesc box, const uint8_t* lut = nullptr) {
  return makePlane<Out>(in.size(), [&](int x, int y) {
    int sum = 0;
    for (int k = -box.top; k <= box.bottom; ++k) {
      sum += lut ? lut[in.clampedAt(x, y + k)] : in.clampedAt(x, y + k);
    }
    return sum;
  });
}

template <typename Out, typename In>
PlaneBuffer<Out> modelBoxHor(Plane<In> in, FilterGraph::FilterDesc box, int max, int shift) {
  return makePlane<Out>(in.size(), [&](int x, int y) {
    // Half the divisor, to round to nearest: at shift 3 a sum of 20 gives 24 >> 3 = 3. Shift 0
    // adds nothing.
    int sum = (1 << shift) / 2;
    for (int k = -box.left; k <= box.right; ++k) sum += in.clampedAt(x + k, y);
    // Capped while still an int, so a large sum saturates instead of wrapping in Out.
    return std::min({sum >> shift, max, int{std::numeric_limits<Out>::max()}});
  });
}

}  // namespace arx::test
