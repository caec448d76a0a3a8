/*
 * Resamples a frame through an affine grid mapping with separable polyphase filters, one output
 * pixel at a time. The mapped position selects both the window of source samples and, by its low
 * bits, the filter phase on each axis. The tables can be rescaled in place beforehand, which
 * changes the gain of the output because the shifts of the filter are fixed.
 */
#include "fusion/polyphase.h"

#include <algorithm>
#include <cmath>

namespace arx {
namespace {

// Each pass leaves a gain of 8, which the output's shift removes.
constexpr int kPassShift = 11;
constexpr int kOutputShift = 6;

struct PhaseTable {
  std::span<int16_t> entries;
  int phases;

  int tapCount() const { return static_cast<int>(entries.size()) / phases; }
  // The mask needs a power of two as `phases`; it then yields a valid phase for negative positions
  // too.
  std::span<int16_t> tapsAt(int position) const {
    return entries.subspan((position & (phases - 1)) * tapCount(), tapCount());
  }
};

// Filters down the columns and then across them. sampleAt(j, k) is the sample under column j and row k.
template <typename SampleAt>
uint8_t filterWindow(const PhaseTable& table, Point position, SampleAt sampleAt) {
  const std::span<const int16_t> across = table.tapsAt(position.x), down = table.tapsAt(position.y);
  int64_t sum = 0;
  for (int j = 0; j < table.tapCount(); ++j) {
    int64_t column = 0;
    for (int k = 0; k < table.tapCount(); ++k) column += sampleAt(j, k) * down[k];
    sum += roundShift(across[j] * roundShift(column, kPassShift), kPassShift);
  }
  // At a gain of 8 per pass, a flat 100 becomes 800, then 6400, and 100 again here. Saturation
  // catches overshoot from negative taps.
  return saturate<uint8_t>(roundShift(sum, kOutputShift));
}

// Position 100 is pixel 3.125, so 4 taps start at 3 - 1 = 2. The lower limit is applied last: a
// side shorter than the filter starts at 0, and the sample callbacks clamp the overrun.
int windowStart(int position, int taps, int length) {
  return std::max(std::min(roundShift(position, kPositionBits) - (taps - 1) / 2, length - taps), 0);
}

// The last tap of each phase takes up the rounding of the others.
void scalePhases(const PhaseTable& table, int tapFactor, int phaseSum) {
  // Without taps, `taps.size() - 1` would wrap around.
  if (table.tapCount() == 0) return;
  for (int phase = 0; phase < table.phases; ++phase) {
    const std::span<int16_t> taps = table.tapsAt(phase);
    int rest = phaseSum;
    for (int16_t& tap : taps.first(taps.size() - 1)) {
      tap = static_cast<int16_t>(roundShift(tap * tapFactor, kPassShift));
      rest -= tap;
    }
    taps.back() = static_cast<int16_t>(rest);
  }
}

}  // namespace

void AccumulateOutput_process(ConstNv21 frame, Nv21 warped, const PolyphaseTables& tables,
                              const GridMapping& mapping) {
  const PhaseTable luma{tables.luma, kLumaPhases}, chroma{tables.chroma, kChromaPhases};
  const int lastPair = frame.chroma.width / 2 - 1;
  for (int y = 0; y < warped.luma.height; ++y) {
    for (int x = 0; x < warped.luma.width; ++x) {
      const Point position = mapping.positionOf({mapping.origin.x + x, mapping.origin.y + y});
      const int left = windowStart(position.x, luma.tapCount(), frame.luma.width);
      const int top = windowStart(position.y, luma.tapCount(), frame.luma.height);
      warped.luma.at(x, y) =
          filterWindow(luma, position, [&](int j, int k) { return frame.luma.clampedAt(left + j, top + k); });

      // One V, U pair serves each 2 x 2 luma block, taken at its first pixel. Luma rows or columns
      // beyond the chroma plane write none.
      if (x % 2 != 0 || y % 2 != 0 || y / 2 >= warped.chroma.height) continue;
      for (int channel = 0; channel < std::min(2, warped.chroma.width - x); ++channel) {
        warped.chroma.at(x + channel, y / 2) = filterWindow(chroma, position, [&](int j, int k) {
          return frame.chroma.clampedRow(top / 2 + k)[2 * std::min(left / 2 + j, lastPair) + channel];
        });
      }
    }
  }
}

void AccumulateOutput_scaleCoefs(const PolyphaseTables& tables, int divisor) {
  if (divisor < 1) return;
  // The division is split evenly over the two passes: a divisor of 4 halves the phase sum in each,
  // so the output's gain falls to a quarter.
  const double perPass = 1.0f / std::sqrt(static_cast<float>(divisor));
  const auto scaled = [perPass](int one) { return static_cast<int>(std::lround(perPass * one)); };
  for (const PhaseTable& table :
       {PhaseTable{tables.luma, kLumaPhases}, PhaseTable{tables.chroma, kChromaPhases}}) {
    scalePhases(table, scaled(2 << kPassShift), scaled(kPolyphaseOne));
  }
}

}  // namespace arx
