// Records the parameters that are in effect for a burst.
#pragma once

#include "tuning/parameters.h"

namespace arx {

// Writes them to standard output and, from the debug level `level`, first to "artifacts/tuning_settings.txt"
// in the dump directory. False, with nothing on standard output, when that file cannot be written.
bool dump_tuning_settings(int level, const arx_vexa_dgain_params_t& dgain, int iso, float zoom,
                          const arx_vexa_tuning_t& tuning);

}  // namespace arx
