// What the processor offers the kernels.
#pragma once

namespace arx {

// Whether the `neon::` forms of the kernels are built. Call them under `if constexpr (kHasNeon)`: their
// declarations are visible everywhere, their definitions exist on ARM only.
inline constexpr bool kHasNeon = TARNIK_HAS_NEON;

}  // namespace arx
