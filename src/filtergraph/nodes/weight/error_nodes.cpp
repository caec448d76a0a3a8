/*
 * Passes each output range on to the row functions, with input pointers advanced by two elements
 * per output, for a block's two columns or a chroma pair.
 */
#include "filtergraph/nodes/weight/error_nodes.h"

namespace arx::FilterGraph {

void DiffPixAvgDS::operator()(Range x) {
  blockMeanDifferenceRow(blocksFrom(mFramePort, x.start), blocksFrom(mRefPort, x.start),
                         mOutEdge.line() + x.start, x.size());
}

void DifferenceSquaredUV::operator()(Range x) {
  chromaSquaresRow(mFramePort.line() + 2 * x.start, mRefPort.line() + 2 * x.start,
                   mFirstSqEdge.line() + x.start, mSecondSqEdge.line() + x.start, x.size());
}

}  // namespace arx::FilterGraph
