// The NEON forms of box_rows.h, for unsigned samples. Each returns the column it reached.
#pragma once

#include <cstdint>
#include <span>

#include "filtergraph/nodes/box/box_scale.h"

namespace arx::neon {

template <typename In>
int sumBoxLines(std::span<const In* const> lines, uint16_t* out, int begin, int end);

// Serves lines whose samples are all below 8, such as a map of classes.
int sumBoxLinesThroughTable(std::span<const uint8_t* const> lines, const uint8_t* table, uint16_t* out,
                            int begin, int end);

template <typename In>
int slideBoxLines(const In* leaving, const In* entering, uint16_t* sums, int begin, int end);

// Serves 5, 8, 16 and 32 taps.
template <typename In, typename Out>
int sumBoxColumns(const In* in, int taps, BoxScale scale, Out* out, int begin, int end);

}  // namespace arx::neon
