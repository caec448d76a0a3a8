/*
 * Writes descriptors, nodes and edges as text, and draws the graph below an edge as a tree.
 * IEdge::printGraph and Node::printGraph call each other on the way down, sharing one
 * GraphDebugData: the tree goes to one stream, and the details of edges and nodes go to the two
 * others. A node with several inputs is followed only from its driver, the input with the highest
 * score, which keeps its report and its outputs from being repeated under the others. The row
 * figures come from the plan of a run, so they mean something only once requests and deliveries
 * have been settled.
 */
#include "filtergraph/debug_output.h"

#include <algorithm>
#include <iomanip>
#include <string>

#include "filtergraph/node.h"

namespace arx::FilterGraph {
namespace {

// FilterDesc is borrowed here for its four sides and its output format; they are positions, not
// reaches. Four times -1 marks the whole image.
FilterDesc sidesOf(Rect rect) {
  return rect == kWholeImage ? FilterDesc{-1, -1, -1, -1}
                             : FilterDesc{rect.left, rect.right(), rect.top, rect.bottom()};
}

// How far the columns and rows reach beyond a rectangle.
FilterDesc reachBeyond(Rect rect, Range columns, Range rows) {
  if (columns.empty() || rows.empty()) return {};
  // For a rectangle from column 64 to 128 and columns from 60 to 131 this gives 4 on the left and
  // 3 on the right. A side that is not exceeded gives 0.
  return {std::max(rect.left - columns.start, 0), std::max(columns.end - rect.right(), 0),
          std::max(rect.top - rows.start, 0), std::max(rows.end - rect.bottom(), 0)};
}

// The text of type_info::name() is up to the implementation, and g++ gives just "h" for unsigned
// char. The usual integer elements are therefore spelled out, and other types fall back to that
// name.
const char* spellingOf(const std::type_info& type) {
  if (type == typeid(unsigned char)) return "unsigned char";
  if (type == typeid(signed char)) return "signed char";
  if (type == typeid(unsigned short)) return "unsigned short";
  if (type == typeid(short)) return "short";
  if (type == typeid(unsigned int)) return "unsigned int";
  return type == typeid(int) ? "int" : type.name();
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const FilterDesc& sides) {
  return out << "[l=" << sides.left << ",r=" << sides.right << "][t=" << sides.top << ",b=" << sides.bottom
             << "]";
}

std::ostream& operator<<(std::ostream& out, const ImageDesc& desc) {
  return out << "Input" << sidesOf(desc.input) << " Calc" << sidesOf(desc.calc) << " [" << desc.stride << "x"
             << desc.rows << "]";
}

void Node::printReport(std::ostream& out) const {
  const IInputPort* driver = driverPort();
  // A node without inputs has no driver; its ranges stay empty and the line entries below come out
  // as 0.
  const Range read = driver ? driver->mRows : Range{};
  const Range delivered = driver ? driver->edge()->deliveredRows() : Range{};
  const Rect tile = outDesc.calcRect();
  const float factor = static_cast<float>(inDesc.calc.height) / static_cast<float>(outDesc.calc.height);

  const auto entry = [&out](const char* label, const auto& value) { out << "\n    " << label << value; };
  out << name << ":";
  entry("Filter Neighborhood = ", filter);
  entry("Overlap = ", reachBeyond(tile, mRequestedX, mRequestedY));
  entry("Overlap Clamped To Input = ", reachBeyond(tile, mXRange, mYRange));
  // Going from 1080 rows to 540 prints 2. Going from 540 to 1080 gives 0.5, which is not
  // downsampling and prints as 1.
  entry("Downsampling Factor = ", factor > 1.0f ? factor : 1.0f);
  entry("Accumulated Filter Size = ", mAccumulatedFilterSize);
  // Zero or negative: reading from row -2 when delivery starts at row 0 prints -2. The entry for
  // the last line is zero or positive in the same way.
  entry("1st Line Replicate = ", std::min(read.start - delivered.start, 0));
  entry("Last Line Replicate =", std::max(read.end - delivered.end, 0));
  entry("# of Lines To Calculate = ", mYRange.size());
  entry("# of Input Lines Needed = ", read.size());
  entry("Process Interval = ", processInterval);
  // With a mapped driver the filter does not tell the border, so it is measured from the columns
  // and rows that the driver reads.
  entry("Processing Border = ", driver && driver->mSampling.isMapped
                                    ? reachBeyond(inDesc.calcRect(), driver->mColumns, read)
                                    : filter);
  entry("Input Image = ", inDesc);
  entry("Edges(id:score) = [", "");
  for (const IEdge* edge : mOutputs) out << "(" << edge->getId() << ":" << edge->getScore() << ")";
  out << "]\n    Inputs(id:score:capacity) = [";
  // These scores include this node's own start delay on each edge, unlike those of the outputs
  // above, which are asked for without a consumer.
  for (const IInputPort* port : portsByScore()) {
    const IEdge& edge = *port->edge();
    out << "(" << edge.getId() << ":" << edge.getScore(this) << ":" << edge.numLines() << ")";
  }
  out << "]\n";
}

std::ostream& operator<<(std::ostream& out, const Node& node) {
  node.printReport(out);
  return out;
}

// Sorts a copy, lowest score first, and leaves mPorts as it is. The sort is stable, so among equal
// scores the later port ends up last: with scores 5, 9 and 9, driverPort() returns the third.
std::vector<IInputPort*> Node::portsByScore() const {
  std::vector<IInputPort*> ports = mPorts;
  std::ranges::stable_sort(ports, {},
                           [this](const IInputPort* port) { return port->edge()->getScore(this); });
  return ports;
}

const IInputPort* Node::driverPort() const { return mPorts.empty() ? nullptr : portsByScore().back(); }

// Zero or negative. If delivery starts at row 0 and the port reads from row 2, the result is -2,
// which getScore() subtracts, raising the score by 2. An edge that this node does not read gives
// 0.
int Node::startDelayOn(const IEdge& edge) const {
  for (const IInputPort* port : mPorts) {
    if (port->edge() == &edge) return std::min(edge.deliveredRows().start - port->mRows.start, 0);
  }
  return 0;
}

void Node::printGraph(int edgeId, int indent, GraphDebugData& streams) const {
  streams.graphStream << " " << name << " ";
  // The name is printed under every input, but only the driver's edge leads on to the report and
  // the outputs.
  if (!driverPort() || driverPort()->edge()->getId() != edgeId) return;

  printReport(streams.nodeStream);
  // The column where the name ends. Further outputs start on lines of their own, indented so that
  // their arrows stand below the first one.
  const int column = indent + static_cast<int>(name.size());
  for (const IEdge* edge : mOutputs) {
    if (edge != mOutputs.front()) streams.graphStream << "\n" << std::string(column, ' ') << " ";
    edge->printGraph(column + 1, streams);
  }
}

int IEdge::getScore(const Node* consumer) const {
  return (mProducer ? mProducer->effectiveSize() : 0) - (consumer ? consumer->startDelayOn(*this) : 0);
}

void IEdge::dump(std::ostream& out) const {
  out << spellingOf(elementType()) << " Edge" << mId << "[" << mNumLines << "]\n";
  for (const Node* consumer : mConsumers) {
    out << "    " << consumer->name << "_StartPos = " << consumer->startDelayOn(*this) << "\n";
  }
}

void IEdge::printGraph(int indent, GraphDebugData& streams) const {
  // Seven characters of arrow, as in "--07-->", and the space that Node::printGraph puts before
  // the name. Wider ids would shift the columns.
  constexpr int kArrowWidth = 8;
  std::ostream& graph = streams.graphStream;
  const auto arrow = [&] { graph << "--" << std::setfill('0') << std::setw(2) << mId << "-->"; };

  dump(streams.edgeStream);
  arrow();
  if (mConsumers.empty()) graph << " NULL\n";
  for (const Node* consumer : mConsumers) {
    if (consumer != mConsumers.front()) {
      graph << "\n" << std::string(indent, ' ');
      arrow();
    }
    consumer->printGraph(mId, indent + kArrowWidth, streams);
  }
}

}  // namespace arx::FilterGraph
