/*
 * Wires one tile of the weight graph. The luma difference is averaged down to blocks, the chroma
 * difference arrives squared at that size already, and SumDiv joins both with the denominators
 * into one error per block. Two box passes sum the errors around a block, and MultClip turns the
 * sum into a weight. define() copies the parameters into the nodes, so setWMult() has to change
 * both places.
 */
#include "filtergraph/graphs/main_sub_block.h"

#include <cstdint>
#include <memory>

#include "filtergraph/nodes/box/box.h"
#include "filtergraph/nodes/weight/error_nodes.h"

namespace arx::FilterGraph {
namespace {

constexpr int kQuarterChroma = 2;
constexpr int kErrorBoxRadius = 2;
constexpr int kErrorBoxShift = 3;

// The box sums a column in 16 bits. One error of this size leaves no weight, so the limit changes none.
constexpr uint16_t kMaxBlockError = UINT16_MAX / (2 * kErrorBoxRadius + 1);
// The limit is 65535 / 5 = 13107, so five errors just fill a 16-bit column sum. After the shift a
// single one still counts 13107 >> 3 = 1638, far above the largest refWeight of 255.
static_assert(kMaxBlockError >> kErrorBoxShift >= UINT8_MAX);

// The blocks of a luma tile. An odd last column or row makes none.
Rect blocksOf(Rect tile) { return {tile.left / 2, tile.top / 2, tile.width / 2, tile.height / 2}; }

}  // namespace

MainSubBlock::MainSubBlock(const ImageDesc& luma, const ImageDesc& half, Params params)
    : Graph(luma, half, "MainSubBlock"), mParams(params) {}

void MainSubBlock::setWMult(int wmult) {
  // Tasks defined later read this copy; the nodes that exist already hold their own, which the
  // next line updates.
  mParams.wmult = wmult;
  forEachNode<MultClip>([wmult](MultClip& node) { node.formula.wmult = static_cast<uint16_t>(wmult); });
}

void MainSubBlock::define(Rect tile) {
  const ImageDesc luma = inDesc.withCalc(tile);
  const ImageDesc chroma = luma.chroma();
  const ImageDesc half = outDesc.withCalc(blocksOf(tile));

  addNode<Difference>("Difference", luma);
  addNode<DifferenceSquaredUV>("DifferenceUV", chroma, half);
  addNode<PixAvg<int16_t>>("PixAvgDS", luma, half);
  // The chroma scale is a template argument, so a run-time value has to pick one of two
  // instantiations.
  if (mParams.chromaDS == kQuarterChroma) {
    addNode<SumDiv<kQuarterChroma>>("SumDiv", half, kMaxBlockError);
  } else {
    addNode<SumDiv<0>>("SumDiv", half, kMaxBlockError);
  }
  addNode(BoxVert::create(half, {.top = kErrorBoxRadius, .bottom = kErrorBoxRadius}, U16_U16));
  // Five column sums reach at most 5 x 65535 = 327675, which the shift by 3 brings to about 40960,
  // so the ceiling of UINT16_MAX is not reached.
  addNode(BoxHor::create(half, {.left = kErrorBoxRadius, .right = kErrorBoxRadius}, U16_U16, UINT16_MAX,
                         kErrorBoxShift));
  addNode<MultClip>(
      "MultClip", half,
      ErrorWeight{static_cast<uint8_t>(mParams.refWeight), static_cast<uint16_t>(mParams.wmult)});

  addInputEdge<uint8_t>(luma, kTagFrameLuma, "Difference");
  addInputEdge<uint8_t>(luma, kTagReferenceLuma, "Difference");
  addInputEdge<uint8_t>(chroma, kTagFrameChroma, "DifferenceUV");
  addInputEdge<uint8_t>(chroma, kTagReferenceChroma, "DifferenceUV");
  addInputEdge<uint16_t>(half, kTagDenominators, "SumDiv");
  addEdge<int16_t>(luma, kTagLumaDifference, "Difference", "PixAvgDS");
  addEdge<int16_t>(half, kTagMeanDifference, "PixAvgDS", "SumDiv");
  addEdge<int16_t>(half, kTagSecondChromaSquare, "DifferenceUV", "SumDiv");
  addEdge<int16_t>(half, kTagFirstChromaSquare, "DifferenceUV", "SumDiv");
  addEdge<uint16_t>(half, kTagBlockError, "SumDiv", "BoxVert");
  addEdge<uint16_t>(half, kTagBlockError, "BoxVert", "BoxHor");
  addEdge<uint16_t>(half, kTagBlockError, "BoxHor", "MultClip");
  addOutputEdge<uint8_t>(half, kTagWeightMap, "MultClip");
}

void MainSubBlock::reduce(Rect tile) {
  // The fused node takes the name of the last node in its chain.
  addReduction("Difference->PixAvgDS", std::make_unique<DiffPixAvgDS>("PixAvgDS", inDesc.withCalc(tile),
                                                                      outDesc.withCalc(blocksOf(tile))));
}

}  // namespace arx::FilterGraph
