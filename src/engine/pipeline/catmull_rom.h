// The cubic convolution kernel behind both the magnification and the reduction of the output.
#pragma once

namespace arx {

inline constexpr int kCatmullRomRadius = 2;

// The weight of a sample that lies `distance` samples from the position asked for.
constexpr double catmullRom(double distance) {
  const double d = distance < 0 ? -distance : distance;
  if (d < 1) return ((3 * d - 5) * d * d + 2) / 2;
  if (d < kCatmullRomRadius) return (((5 - d) * d - 8) * d + 4) / 2;
  return 0;
}

}  // namespace arx
