// The one-dimensional filters of the edge enhancement: the binomial passes that blur the denoised luma three
// times over, and the box means that smooth a gain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "filtergraph/pointwise_node.h"
#include "image/edge_gains.h"

namespace arx::FilterGraph {

// roundShift(4 x fours + ones, kShift). Both parts, and a quarter of their sum, fit an unsigned 16-bit lane.
template <int kShift>
constexpr int16_t roundedBinomialSum(uint16_t fours, uint16_t ones) {
  static_assert(kShift == 0 || kShift >= 2);
  if constexpr (kShift == 0) {
    return static_cast<int16_t>(4 * fours + ones);
  } else if constexpr (kShift == 2) {
    return static_cast<int16_t>(fours + (static_cast<uint16_t>(ones + 2) >> 2));
  } else {
    const auto quarter = static_cast<uint16_t>(fours + (ones >> 2));
    return static_cast<int16_t>(static_cast<uint16_t>((quarter >> (kShift - 3)) + 1) >> 1);
  }
}

// roundShift(4 a + 8 b + 4 c, kShift), for inputs from 0 to 16383.
template <typename T, int kShift>
struct Binomial3 {
  using Input = T;
  static constexpr int kTaps = 3;

  int16_t operator()(T a, T b, T c) const {
    return roundedBinomialSum<kShift>(static_cast<uint16_t>(a + 2 * b + c), 0);
  }
  int vectorForm(const T* a, const T* b, const T* c, int16_t* out, int count) const;
};

// roundShift(a + 4 b + 6 c + 4 d + e, kShift), for inputs from 0 to 16383.
template <typename T, int kShift>
struct Binomial5 {
  using Input = T;
  static constexpr int kTaps = 5;

  int16_t operator()(T a, T b, T c, T d, T e) const {
    return roundedBinomialSum<kShift>(static_cast<uint16_t>(b + c + d), static_cast<uint16_t>(a + 2 * c + e));
  }
  int vectorForm(const T* a, const T* b, const T* c, const T* d, const T* e, int16_t* out, int count) const;
};

// The low 16 bits of roundShift(sum x kMeanReciprocal<N>, kMeanBits) for the N values, whatever they are.
// The sum needs up to 19 bits. Its multiples of 2^kMeanBits need no rounding, and the rest fits a lane.
template <size_t N, typename... Values>
requires(sizeof...(Values) == N) constexpr int16_t meanOfValues(Values... values) {
  const auto whole = static_cast<int16_t>(((values >> kMeanBits) + ...));
  const auto rest = static_cast<int16_t>((values + ...) - whole * (1 << kMeanBits));
  return static_cast<int16_t>(whole * kMeanReciprocal<N> + meanOfSum<N>(rest));
}

// roundShift(sum x kMeanReciprocal<N>, 10)
template <int N>
struct GainMean;

// Three taps follow the adaptations, after which a gain may have any value.
template <>
struct GainMean<3> {
  using Input = int16_t;
  static constexpr int kTaps = 3;

  int16_t operator()(int16_t a, int16_t b, int16_t c) const { return meanOfValues<3>(a, b, c); }
  int vectorForm(const int16_t* a, const int16_t* b, const int16_t* c, int16_t* out, int count) const;
};

// Five taps follow the coring, whose gains end at unity; other gains have their mean too.
template <>
struct GainMean<5> {
  using Input = int16_t;
  static constexpr int kTaps = 5;

  int16_t operator()(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e) const {
    return meanOfValues<5>(a, b, c, d, e);
  }
  int vectorForm(const int16_t* a, const int16_t* b, const int16_t* c, const int16_t* d, const int16_t* e,
                 int16_t* out, int count) const;
};

enum class FirAxis { kHorizontal, kVertical };

// Applies `Filter` to the elements centred on each pixel, along its line or down its column.
template <typename Filter, FirAxis kAxis>
class FirNode final : public Node {
 public:
  FirNode(std::string name, const ImageDesc& desc) : Node(std::move(name), desc, kSupport) {}

  static constexpr int kReach = Filter::kTaps / 2;  // pixels on each side of the output

 private:
  static constexpr bool kVertical = kAxis == FirAxis::kVertical;
  static constexpr FilterDesc kSupport =
      kVertical ? FilterDesc{.top = kReach, .bottom = kReach} : FilterDesc{.left = kReach, .right = kReach};

  void operator()(Range x) override { filterRow(x, std::make_integer_sequence<int, Filter::kTaps>()); }

  template <int... kTap>
  void filterRow(Range x, std::integer_sequence<int, kTap...>) {
    mapRow(Filter{}, x, mOut.line(), (kVertical ? mIn.line(kTap) : mIn.line() + (kTap - kReach))...);
  }

  InputPort<typename Filter::Input> mIn{this};
  OutputPort<int16_t> mOut{this};
};

// The taps of each pass sum to 16, and kShift takes bits off again.
template <typename T, int kShift>
using EdgeFir3Vert = FirNode<Binomial3<T, kShift>, FirAxis::kVertical>;
template <int kShift>
using EdgeFir3Horz = FirNode<Binomial3<int16_t, kShift>, FirAxis::kHorizontal>;
template <typename T, int kShift>
using EdgeFir5Vert = FirNode<Binomial5<T, kShift>, FirAxis::kVertical>;
template <int kShift>
using EdgeFir5Horz = FirNode<Binomial5<int16_t, kShift>, FirAxis::kHorizontal>;

template <int N>
using GainSmoothVert = FirNode<GainMean<N>, FirAxis::kVertical>;
template <int N>
using GainSmoothHor = FirNode<GainMean<N>, FirAxis::kHorizontal>;

}  // namespace arx::FilterGraph
