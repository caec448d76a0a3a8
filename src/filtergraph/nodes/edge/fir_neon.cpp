/*
 * Computes the binomial filters and the gain means in eight lanes. Each binomial form sorts its
 * taps into those that count four times and those that count once, and roundedBinomialSums joins
 * the two parts and rounds them. The gain means pass their taps straight to the shared lane
 * functions.
 */
#include "filtergraph/nodes/edge/fir.h"
#include "filtergraph/nodes/edge/lanes_neon.h"

namespace arx::FilterGraph {
namespace {

// The additions are unsigned because a + 2 b + c reaches 65532 for inputs of 16383, too much for a
// signed lane.
uint16x8_t addUnsigned(auto... groups) { return (vreinterpretq_u16_s16(groups) + ...); }

template <int kShift>
int16x8_t roundedBinomialSums(uint16x8_t fours, uint16x8_t ones) {
  if constexpr (kShift == 0) {
    return vreinterpretq_s16_u16(vaddq_u16(vshlq_n_u16(fours, 2), ones));
  } else if constexpr (kShift == 2) {
    // The fours are whole after the division by 4, so only the ones need rounding: fours 5 and
    // ones 7 give 5 + 2 = 7, for 27 / 4.
    return vreinterpretq_s16_u16(vaddq_u16(fours, (ones + 2) >> 2));
  } else {
    // The bits that ones >> 2 drops are worth less than one unit of the sum, so they cannot carry
    // it over the rounding point. With kShift 4, fours 5 and ones 7 give 6, then (6 + 2) >> 2 = 2,
    // for 27 / 16.
    return vreinterpretq_s16_u16(vrshrq_n_u16(vaddq_u16(fours, ones >> 2), kShift - 2));
  }
}

}  // namespace

template <typename T, int kShift>
int Binomial3<T, kShift>::vectorForm(const T* a, const T* b, const T* c, int16_t* out, int count) const {
  const auto filter = [](int16x8_t first, int16x8_t centre, int16x8_t last) {
    return roundedBinomialSums<kShift>(addUnsigned(first, centre, centre, last), uint16x8_t{});
  };
  return neon::mapGroups(filter, count, out, a, b, c);
}

template <typename T, int kShift>
int Binomial5<T, kShift>::vectorForm(const T* a, const T* b, const T* c, const T* d, const T* e, int16_t* out,
                                     int count) const {
  const auto filter = [](int16x8_t first, int16x8_t before, int16x8_t centre, int16x8_t after,
                         int16x8_t last) {
    // The centre's weight of 6 is split into one four and two ones.
    return roundedBinomialSums<kShift>(addUnsigned(before, centre, after),
                                       addUnsigned(first, centre, centre, last));
  };
  return neon::mapGroups(filter, count, out, a, b, c, d, e);
}

// The vector forms of these templates are defined in this file alone, so a filter with another
// type or shift needs its own line here to link.
template struct Binomial3<uint8_t, 0>;
template struct Binomial3<int16_t, 2>;
template struct Binomial3<int16_t, 4>;
template struct Binomial3<int16_t, 6>;
template struct Binomial5<int16_t, 2>;
template struct Binomial5<int16_t, 6>;

int GainMean<3>::vectorForm(const int16_t* a, const int16_t* b, const int16_t* c, int16_t* out,
                            int count) const {
  return neon::mapGroups([](auto... gains) { return neon::meansOfThree(gains...); }, count, out, a, b, c);
}

int GainMean<5>::vectorForm(const int16_t* a, const int16_t* b, const int16_t* c, const int16_t* d,
                            const int16_t* e, int16_t* out, int count) const {
  return neon::mapGroups([](auto... gains) { return neon::meansOfFive(gains...); }, count, out, a, b, c, d,
                         e);
}

}  // namespace arx::FilterGraph
