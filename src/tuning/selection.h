// Turns a board, a zoom and an ISO into the parameter block and the chroma tables of a burst.
#pragma once

#include <cstdint>

#include "tuning/chroma_tables.h"
#include "tuning/parameters.h"

namespace arx {

// Combines the one to four rows around `zoom` and `iso`; beyond the set's range the nearest rows serve.
// A folder in /data/vexa that is named for a slot's zoom ("4x", "4x_test") first overrides that slot's rows.
// Pass a cleared `tuning`: combining rows leaves a few fields as they are (see interpolation.h).
void get_tuning(int board, float zoom, int32_t iso, arx_vexa_tuning_t& tuning, ChromaTables& tables);

}  // namespace arx
