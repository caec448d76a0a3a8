/*
 * Wires two independent paths over the same half-size view of the luma. One measures the
 * reference's edge strength and sums it with a vertical and then a horizontal box pass. The other
 * samples the difference between reference and frame at an eighth of the size and counts it in a
 * histogram. Most of the care goes into the sizes of the views, where rounding must not read or
 * write beyond a plane.
 */
#include "filtergraph/graphs/ref_frame_block.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "filtergraph/nodes/box/box.h"

namespace arx::FilterGraph {
namespace {

Size reducedSize(Size size, int bits) {
  return {roundShift(size.width, bits), roundShift(size.height, bits)};
}

// The tile's even columns and rows.
ImageDesc halfView(const ImageDesc& luma) {
  // Rounding up keeps the last even column of an odd size: 5 columns give 3, which are 0, 2 and 4.
  const Size size = reducedSize(luma.calc.size(), 1);
  return ImageDesc::of(reducedSize(luma.input.size(), 1))
      .withCalc({luma.calc.left / 2, luma.calc.top / 2, size.width, size.height});
}

// The tile's samples for the histogram. Each band has its share of the rows, rounded down. The last has all
// from its top on, as far as the plane has rows for them.
ImageDesc eighthView(const ImageDesc& luma) {
  ImageDesc view = tilePart(ImageDesc::of(reducedSize(luma.input.size(), 3)), luma);
  // With 1080 luma rows the view has 135. A band of 270 rows gets 135 x 270 / 1080 = 33, rounded
  // down from 33.75.
  if (luma.calc.bottom() < luma.input.bottom()) {
    view.calc.height = view.input.height * luma.calc.height / luma.input.height;
  }
  view.calc.height = std::min(view.calc.height, divideRoundingUp(luma.calc.height, 8));
  return view;
}

// The flush brings the text out at once, so it is not lost in the buffer if the process stops in a
// later step.
void printProgress(const char* text) {
  std::puts(text);
  std::fflush(stdout);
}

}  // namespace

void RefFrameBlock::define(Rect tile) {
  const ImageDesc luma = inDesc.withCalc(tile);
  const ImageDesc half = halfView(luma);
  const ImageDesc eighth = eighthView(luma);

  printProgress("BeforeNode");
  addNode<PixNN<uint8_t>>("Bilin", luma, half);
  addNode<PixNN<uint8_t>>("Bilinnonref", luma, half);
  addNode<ESF>("ESFilt", half, half);
  addNode(BoxVert::create(half, {.top = kBoxRadius, .bottom = kBoxRadius}, U16_U16));
  addNode(BoxHor::create(half, {.left = kBoxRadius, .right = kBoxRadius}, U16_U16, UINT16_MAX, kBoxShift));
  addNode<DifferenceSubset>("DifferenceSubset", half, eighth);
  addNode<YdiffHist>("YdiffHist", eighth);

  printProgress("BeforeEdge");
  addInputEdge<uint8_t>(luma, kTagReferenceLuma, "Bilin");
  addInputEdge<uint8_t>(luma, kTagFrameLuma, "Bilinnonref");
  addEdge<uint8_t>(half, kTagHalfReference, "Bilin", {"DifferenceSubset", "ESFilt"});
  addEdge<uint16_t>(half, kTagEdgeStrength, "ESFilt", "BoxVert");
  addEdge<uint16_t>(half, kTagEdgeStrength, "BoxVert", "BoxHor");
  printProgress("TT1");
  addEdge<uint8_t>(half, kTagHalfFrame, "Bilinnonref", "DifferenceSubset");
  addEdge<uint8_t>(eighth, kTagSampledDifference, "DifferenceSubset", "YdiffHist");
  printProgress("TT2");
  // The histogram is one row that does not depend on the tile, so its whole geometry is given for
  // every band.
  addOutputEdge<uint32_t>(kHistDesc, kTagDifferenceHistogram, "YdiffHist");
  // The half view rounds up and can have a column or row more than the edge map, so the output is
  // cut to the map.
  addOutputEdge<uint16_t>(outDesc.withCalc(intersection(half.calc, outDesc.input)), kTagEdgeMap, "BoxHor");
  printProgress("TT3");
}

}  // namespace arx::FilterGraph
