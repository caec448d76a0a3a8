/*
 * Builds the vertical and horizontal nodes of a box sum. The factories turn the run-time sample
 * types, and for the vertical box the presence of a table, into template arguments, so the row
 * loops need not test them per sample. A short vertical box is added up anew for each line, while
 * a long one keeps column sums that carry over from one line to the next. The horizontal node
 * keeps nothing between lines.
 */
#include "filtergraph/nodes/box/box.h"

#include <algorithm>
#include <utility>

#include "filtergraph/nodes/box/box_rows.h"
#include "image/fixed_point.h"

namespace arx {
namespace {

using namespace FilterGraph;

// From this many rows on, it is quicker to carry the sums from line to line.
constexpr int kRunningSumTaps = 16;

// Window line 0 is the row that has just left the box, and lines 1 to mTaps are the box.
template <typename In, typename Out, typename Lut>
class BoxVertImpl final : public Node {
 public:
  // One row more than the box is requested at the top, so that the leaving row is still at hand
  // when the sums slide. With top = 2 and bottom = 2 the window has 6 rows and mTaps is 5. A
  // negative extent becomes 0 taps, which gives lines of zeros.
  BoxVertImpl(std::string name, const ImageDesc& desc, FilterDesc box, Lut lut)
      : Node(std::move(name), desc, {.top = box.top + 1, .bottom = box.bottom}),
        mTaps(std::max(box.top + 1 + box.bottom, 0)),
        mLut(lut) {}

 private:
  Status initialize() override {
    RETURN_IF_FAILED(allocate(mLines, mTaps));
    return mTaps < kRunningSumTaps ? Status::kOk : allocate(mRowSums, xRange().end);
  }

  // The running sums hold the box of the previous line, so lines must come in order, one row
  // apart, and with the same columns. The first line has no predecessor and fills the sums in
  // full.
  void operator()(Range x) override {
    if (mTaps < kRunningSumTaps) return sumAfresh(mOut.line(), x);
    if (linesDone() == 0) {
      sumAfresh(mRowSums, x);
    } else {
      slideBoxLines(mIn.line(0), mIn.line(mTaps), mLut, mRowSums, x.start, x.end);
    }
    // The sums live in the node's own buffer, and the output gets a copy, so the next slide does
    // not depend on what becomes of the output line.
    std::copy_n(mRowSums + x.start, x.size(), mOut.line() + x.start);
  }

  // Collects the line pointers again on each call, since the window moves on with every line. The
  // + 1 skips the row that has left the box.
  void sumAfresh(Out* sums, Range x) {
    for (int k = 0; k < mTaps; ++k) mLines[k] = mIn.line(k + 1);
    sumBoxLines(std::span<const In* const>(mLines, mTaps), mLut, sums, x.start, x.end);
  }

  const int mTaps;
  const Lut mLut;
  const In** mLines = nullptr;
  Out* mRowSums = nullptr;  // by column
  InputPort<In> mIn{this};
  OutputPort<Out> mOut{this};
};

template <typename In, typename Out>
class BoxHorImpl final : public Node {
 public:
  BoxHorImpl(std::string name, const ImageDesc& desc, FilterDesc box, int max, int shift)
      : Node(std::move(name), desc, box), mScale{shift, saturate<Out>(max)} {}

 private:
  void operator()(Range x) override {
    // The input pointer is moved so that index 0 is the leftmost tap of the first output column.
    // With left = 2, right = 2 and x.start = 10, output 10 adds inputs 8 to 12.
    sumBoxColumns(mIn.line() + (x.start - filter.left), filter.left + 1 + filter.right, mScale,
                  mOut.line() + x.start, 0, x.size());
  }

  const BoxScale mScale;
  InputPort<In> mIn{this};
  OutputPort<Out> mOut{this};
};

template <typename In, typename Out>
std::unique_ptr<Node> makeBoxVert(std::string name, const ImageDesc& desc, FilterDesc box,
                                  const uint8_t* lut) {
  if (!lut) {
    return std::make_unique<BoxVertImpl<In, Out, no_lut<In>>>(std::move(name), desc, box, no_lut<In>{});
  }
  return std::make_unique<BoxVertImpl<In, Out, const_lut<In>>>(std::move(name), desc, box,
                                                               const_lut<In>{lut});
}

}  // namespace

std::unique_ptr<Node> BoxVert::create(std::string name, const ImageDesc& desc, FilterDesc filter,
                                      InOutType type, const uint8_t* lut) {
  switch (type) {
    case U8_U8:
      return makeBoxVert<uint8_t, uint8_t>(std::move(name), desc, filter, lut);
    case U8_U16:
      return makeBoxVert<uint8_t, uint16_t>(std::move(name), desc, filter, lut);
    case U16_U16:
      return makeBoxVert<uint16_t, uint16_t>(std::move(name), desc, filter, lut);
    case S8_S16:
      return makeBoxVert<int8_t, int16_t>(std::move(name), desc, filter, lut);
    default:
      return nullptr;
  }
}

std::unique_ptr<Node> BoxHor::create(std::string name, const ImageDesc& desc, FilterDesc filter,
                                     InOutType type, int max, int shift) {
  // Checked before any node is built, because BoxScale relies on a shift within its range.
  if (shift < 0 || shift > BoxScale::kMaxShift) return nullptr;
  switch (type) {
    case U8_U8:
      return std::make_unique<BoxHorImpl<uint8_t, uint8_t>>(std::move(name), desc, filter, max, shift);
    case U8_U16:
      return std::make_unique<BoxHorImpl<uint8_t, uint16_t>>(std::move(name), desc, filter, max, shift);
    case U16_U8:
      return std::make_unique<BoxHorImpl<uint16_t, uint8_t>>(std::move(name), desc, filter, max, shift);
    case U16_U16:
      return std::make_unique<BoxHorImpl<uint16_t, uint16_t>>(std::move(name), desc, filter, max, shift);
    default:
      return nullptr;
  }
}

}  // namespace arx
