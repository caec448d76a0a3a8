/*
 * Builds the bordered, successively halved copies of an image that the tracker reads.
 * buildOpticalFlowPyramid checks the size and lets fillLevels make one level at a time: reduce
 * filters and halves the previous level's interior, then makeBorder mirrors the result outwards.
 * The filter is split into a horizontal pass, whose sums stay in a ring of five rows, and a
 * vertical one; where NEON is available it does the bulk and a scalar loop the rest.
 */
#include "registration/pyramid.h"

#include <algorithm>

#include "image/fixed_point.h"
#include "platform/cpu.h"
#include "platform/log.h"

namespace arx {
namespace {

constexpr Size halved(Size size) {
  return {divideRoundingUp(size.width, 2), divideRoundingUp(size.height, 2)};
}

constexpr Size withBorder(Size size, WinSize window) {
  return {size.width + 2 * window.width, size.height + 2 * window.height};
}

// Folds an index into a line of `length` without repeating its ends.
constexpr int mirrored(int index, int length) {
  // A single pixel would be folded back and forth without end. The loop is needed because one fold
  // may not be enough: for length 3, index -5 becomes 5, then -1, then 1.
  if (length == 1) return 0;
  while (index < 0 || index >= length) index = index < 0 ? -index : 2 * (length - 1) - index;
  return index;
}

// The taps {1, 4, 6, 4, 1}. Two passes over pixels still fit 16 bits, rounding included.
template <typename ValueAt>
uint16_t binomialSum(ValueAt valueAt) {
  // The taps add up to 16, so a value of 255 gives 4080 after one pass and 65280 after two; with
  // 128 for rounding that is 65408, below 65536.
  return valueAt(0) + valueAt(4) + 4 * (valueAt(1) + valueAt(3)) + 6 * valueAt(2);
}

// sums[j] is centred on pixels[2 j].
void reduceRow(const uint8_t* __restrict pixels, int width, uint16_t* __restrict sums) {
  const auto atEdge = [=](int j) {
    return binomialSum([=](int n) { return pixels[mirrored(2 * j - 2 + n, width)]; });
  };
  const int count = divideRoundingUp(width, 2);
  sums[0] = atEdge(0);
  int j = 1;
  // Sum 1 is the first whose taps can all lie in the row, and its first tap is pixel 0. For rows
  // of one or two pixels the count passed is -1, and nothing is done.
  if constexpr (kHasNeon) j += neon::reduceRow(pixels, sums + 1, count - 2);
  for (; j < count - 1; ++j) sums[j] = binomialSum([=](int n) { return pixels[2 * j - 2 + n]; });
  sums[count - 1] = atEdge(count - 1);
}

void reduceColumns(ReduceRows rows, uint8_t* __restrict destination, int count) {
  int x = 0;
  if constexpr (kHasNeon) x = neon::build_flow_col_filt_neon(rows, destination, count);
  for (; x < count; ++x) {
    destination[x] = roundShiftIn<uint16_t>(binomialSum([&](int m) { return rows[m][x]; }), kReduceBits);
  }
}

// Source row y is filtered once, into slot y mod 5 of the ring.
void reduce(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Plane<uint16_t> ring) {
  int nextRow = 0;
  for (int y = 0; y < destination.height; ++y) {
    for (; nextRow <= std::min(2 * y + 2, source.height - 1); ++nextRow) {
      reduceRow(source.row(nextRow), source.width, ring.row(nextRow % kReduceTaps));
    }
    ReduceRows rows;
    // The five rows around 2 y fall into different slots, and mirrored rows are among them: with
    // height 6 and y = 2, rows 2, 3, 4, 5 and 4 are read.
    for (int m = 0; m < kReduceTaps; ++m) {
      rows[m] = ring.row(mirrored(2 * y - 2 + m, source.height) % kReduceTaps);
    }
    reduceColumns(rows, destination.row(y), destination.width);
  }
}

Status fillLevels(ConstPlane<uint8_t> source, Pyramid& pyr, WinSize window, int maxLevel) {
  pyr.resize(maxLevel + 1);
  const Size fullSize = withBorder(source.size(), window);
  // Sets the size of level 0 even when it gets no pixels, because calcOpticalFlowPyrLK compares it
  // with the image size.
  pyr[0].pixels = ConstPlane<uint8_t>::packed(nullptr, fullSize);

  PlaneBuffer<uint16_t> ring;
  RETURN_IF_FAILED(ring.allocate({halved(source.size()).width, kReduceTaps}));
  for (int level = finestTrackedLevel(maxLevel); level <= maxLevel; ++level) {
    PlaneBuffer<uint8_t>& storage = pyr[level].storage;
    RETURN_IF_FAILED(storage.allocate(level == 0 ? fullSize : withBorder(halved(source.size()), window)));
    const Rect interior = levelInterior(storage.size(), window);
    if (level == 0) {
      copyPlane(source, storage.window(interior));
    } else {
      reduce(source, storage.window(interior), ring);
    }
    makeBorder(storage, interior, kBorderMirror);
    pyr[level].pixels = storage;
    source = storage.window(interior);
  }
  return Status::kOk;
}

}  // namespace

bool pyramidFits(Size imageSize, WinSize window, int maxLevel) {
  // 100 pixels reduce to 50, 25 and 13, so a window of 21 allows maxLevel 2 but not 3. Level 0 is
  // not compared with the window.
  for (int level = 1; level <= maxLevel; ++level) {
    imageSize = halved(imageSize);
    if (imageSize.width < window.width || imageSize.height < window.height) return false;
  }
  return !imageSize.empty();
}

Status buildOpticalFlowPyramid(ConstPlane<uint8_t> img, Pyramid& pyr, WinSize window, int maxLevel) {
  deletePyramid(pyr);
  if (!pyramidFits(img.size(), window, maxLevel)) {
    VEXA_LOG(kError, kTagVexa,
             "Error: buildOpticalFlowPyramid(): Window size is greater than image dimensions");
    return Status::kFailed;
  }
  const Status status = fillLevels(img, pyr, window, maxLevel);
  if (failed(status)) {
    VEXA_LOG(kError, kTagVexa, "Error: %s : %d Cannot allocate memory", __func__, __LINE__);
    deletePyramid(pyr);
  }
  return status;
}

void makeBorder(Plane<uint8_t> img, Rect interior, int borderType) {
  if (borderType != kBorderMirror) {
    VEXA_LOG(kError, kTagVexa, "Border type not supported");
    return;
  }
  for (int y = interior.top; y < interior.bottom(); ++y) {
    uint8_t* row = &img.at(interior.left, y);
    for (int x = -interior.left; x < 0; ++x) row[x] = row[mirrored(x, interior.width)];
    for (int x = interior.width; x < img.width - interior.left; ++x) {
      row[x] = row[mirrored(x, interior.width)];
    }
  }
  // The sides must be done first: copying whole rows then fills the corners as well.
  for (int y = 0; y < img.height; ++y) {
    const int original = interior.top + mirrored(y - interior.top, interior.height);
    if (original != y) std::copy_n(img.row(original), img.width, img.row(y));
  }
}

}  // namespace arx
