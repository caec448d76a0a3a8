// A node whose one output element depends only on the input elements at the same place.
#pragma once

#include <array>
#include <string>
#include <tuple>
#include <utility>

#include "filtergraph/node.h"
#include "platform/cpu.h"

namespace arx::FilterGraph {

// out[x] = formula(in[x]...) for the given columns. `Formula` is as below, and is copied so that the compiler
// knows that no store changes it.
template <typename Formula, typename Out, typename... In>
void mapRow(const Formula formula, Range columns, Out* out, const In*... in) {
  const auto map = [&](Range part) {
    int x = part.start;
    const int end = part.end;
    if constexpr (kHasNeon && requires { formula.vectorForm(in..., out, x); }) {
      x += formula.vectorForm((in + x)..., out + x, end - x);
    }
    TARNIK_INDEPENDENT_ITERATIONS  // the output is one of the inputs, or overlaps none
    for (; x < end; ++x) out[x] = formula(in[x]...);
  };

  constexpr int kBlock = kHasNeon ? 16 : 64 / std::min({sizeof(Out), sizeof(In)...});
  const bool inPlace = ((static_cast<const void*>(in) == out) || ...);
  inWholeBlocks<kBlock>(columns, !inPlace, map);
}

// `Formula` is a small copyable record of parameters, and its call operator gives the ports their types:
//   int16_t operator()(uint8_t a, uint8_t b) const;
// It may add a NEON form, which is called on ARM only and returns how many elements it did:
//   int vectorForm(const uint8_t* a, const uint8_t* b, int16_t* out, int count) const;
template <typename Formula, typename Signature = decltype(&Formula::operator())>
class PointwiseNode;

template <typename Formula, typename Out, typename... In>
class PointwiseNode<Formula, Out (Formula::*)(In...) const> : public Node {
 public:
  using InputTags = std::array<Tags, sizeof...(In)>;  // in the order of the formula's arguments

  PointwiseNode(std::string name, const ImageDesc& desc, const InputTags& tags = {}, Formula formula = {})
      : PointwiseNode(std::move(name), desc, tags, formula, std::index_sequence_for<In...>()) {}

  Formula formula;  // may be changed between runs

 private:
  template <typename T>
  struct Input {
    explicit Input(std::pair<Node*, Tags> owner) : port(owner.first, owner.second) {}
    InputPort<T> port;
  };

  template <size_t... kIndex>
  PointwiseNode(std::string name, const ImageDesc& desc, const InputTags& tags, Formula formula,
                std::index_sequence<kIndex...>)
      : Node(std::move(name), desc),
        formula(formula),
        mInputs(std::pair<Node*, Tags>(this, tags[kIndex])...) {}

  void operator()(Range x) final {
    const auto computeFrom = [&](const Input<In>&... input) {
      mapRow(formula, x, mOut.line(), input.port.line()...);
    };
    std::apply(computeFrom, mInputs);
  }

  std::tuple<Input<In>...> mInputs;
  OutputPort<Out> mOut{this};
};

}  // namespace arx::FilterGraph
