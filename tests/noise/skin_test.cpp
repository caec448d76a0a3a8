// The skin mask, its blobs and the median inside them.
#include <string_view>

#include "noise/skin/skin_map.h"
#include "noise/skin/skin_median.h"
#include "support/noise_model.h"
#include "support/status.h"

namespace arx::test {
namespace {

// One digit per cell; a dot is 0.
PlaneBuffer<uint8_t> drawn(const std::vector<std::string_view>& rows) {
  // The first row sets the width, so there must be one and no other row may be shorter.
  return makePlane({static_cast<int>(rows[0].size()), static_cast<int>(rows.size())},
                   [&](int x, int y) { return rows[y][x] == '.' ? 0 : rows[y][x] - '0'; });
}

TEST(SkinMap, MeansAreRoundedPerChannelOverWholeCells) {
  const auto chroma = randomPlane({53, 19}, 1);
  const auto means = flatPlane({6, 2}, 0);
  Downsample(chroma, means);
  EXPECT_TRUE(samePlane(means, makePlane(means.size(), [&](int x, int y) {
                          int sum = 32;
                          // For x = 3 this is the second channel of cell 1: bytes 17, 19 and so on
                          // to 31, over eight rows. The last 5 bytes and 3 rows of the plane fill
                          // no cell and are left out.
                          for (int i = 0; i < 64; ++i)
                            sum += chroma.at(x / 2 * 16 + x % 2 + i % 8 * 2, y * 8 + i / 8);
                          return sum / 64;
                        })));
}

TEST(SkinMap, OnlySkinTonesAreMarked) {
  const auto pairs = makePlane({512, 256}, [](int x, int y) { return x % 2 ? x / 2 : y; });
  const auto mask = flatPlane({256, 256}, 9);
  SkinMap(pairs, mask, skinTable);
  // Each of the 25 marked table cells stands for 4 by 4 pairs of values. The count runs over
  // consecutive bytes, so the mask's rows must lie end to end.
  EXPECT_EQ(std::count(mask.data, mask.data + 256 * 256, 0), 256 * 256 - 25 * 16);
  EXPECT_EQ(mask.at(118, 134), 1);  // the lowest U and V that round to cell (34, 30)
  EXPECT_EQ(mask.at(117, 134), 0);
  EXPECT_EQ(mask.at(118, 133), 0);
}

TEST(SkinMap, OpeningRemovesSpecksExceptInTheOuterRows) {
  const auto mask =
      drawn({"......1..", "11.......", "11..1....", "11....111", "...1..111", "...1..111", "........."});
  const auto eroded = flatPlane(mask.size(), 9);
  // The speck in row 0 passes the erosion, and the dilation then spreads it over columns 5 to 7 of
  // row 1. The two-column block on the left survives, so the side edge does not erode it.
  Erode3(mask, eroded);
  Dilate3(eroded, mask);
  EXPECT_TRUE(samePlane(mask, drawn({"......1..", "11...111.", "11.......", "11....111", "......111",
                                     "......111", "........."})));
}

std::vector<ccRect> blobsOf(ConstPlane<uint8_t> mask, bool eight) {
  const auto labels = flatPlane<ConnectedComponents::Label>(mask.size(), -1);
  ConnectedComponents components;
  // Labelling comes first, since numbering works on its labels and the rects are then read from
  // the numbered plane.
  components.label_image(mask, labels, eight);
  components.numberBlobs(labels);
  return components.getBlobRects(labels);
}

TEST(ConnectedComponents, BlobsAreNumberedInTheOrderOfTheirRoots) {
  const auto mask = drawn({"1.1.1..1.", "1...1.1..", "11111..12"});
  // Entry 0 is the background, an empty rect placed at the mask's size. The 2 beside a 1 is a blob
  // of its own, because its value differs. Without diagonal links the fourth entry splits into
  // three, which makes seven.
  EXPECT_EQ(blobsOf(mask, true),
            (std::vector<ccRect>{{9, 3, 0, 0}, {2, 0, 1, 1}, {0, 0, 5, 3}, {6, 0, 2, 3}, {8, 2, 1, 1}}));
  EXPECT_EQ(blobsOf(mask, false).size(), 7u);
}

TEST(ConnectedComponents, HoldsMoreBlobsThanAByteCounts) {
  // No two marked cells touch, even diagonally, so there are 20 by 20 blobs, plus the background.
  const auto blobs = blobsOf(makePlane({40, 40}, [](int x, int y) { return x % 2 && y % 2; }), true);
  ASSERT_EQ(blobs.size(), 401u);
  EXPECT_EQ(blobs.back(), (ccRect{39, 39, 1, 1}));
}

TEST(SkinMedian, FaceClassFollowsTheBestCoveringFace) {
  const ccRect blob{1, 1, 8, 8};
  EXPECT_EQ(FaceIntersectTest(blob, nullptr), kMostlyFace);
  for (const auto& [height, expected] :
       {std::pair{31, kHardlyFace}, {32, kPartlyFace}, {63, kPartlyFace}, {64, kMostlyFace}}) {
    // At 16 pixels a cell the blob is 128 pixels high, so heights of 32 and 64 cover a quarter and
    // a half. The small second face must not lower the class, and the third, which covers
    // everything, lies beyond the count of 2.
    const arx_face_data_t faces{2, {Rect{0, 16, 500, height}, Rect{20, 20, 9, 9}, Rect{0, 0, 500, 500}}};
    EXPECT_EQ(FaceIntersectTest(blob, &faces), expected) << height;
  }
}

// What the median makes of the pixels for which isFiltered(x, y) holds.
template <typename Predicate>
PlaneBuffer<uint8_t> withoutOutliers(ConstPlane<uint8_t> luma, int threshold, Predicate isFiltered) {
  return makePlane(luma.size(), [&](int x, int y) {
    const int pixel = luma.at(x, y);
    // The predicate must reject the plane's outermost pixels, whose window would reach outside it.
    const int median = isFiltered(x, y) ? sortedMedian(luma, {x - 1, y - 1}, {3, 3}, 1) : pixel;
    // A difference equal to the threshold keeps the pixel.
    return std::abs(median - pixel) > threshold ? median : pixel;
  });
}

bool holds(Rect rect, int x, int y) { return !intersection(rect, {x, y, 1, 1}).empty(); }

TEST(SkinMedian, ReplacesOutliersOfSkinCellsFromUnfilteredNeighbours) {
  const auto mask = drawn({"111.1", ".1111"});
  const auto source = randomPlane({80, 32}, 2, 100, 120);
  // The second region has its centres in rows 15 to 17 and so crosses from one mask row to the
  // next. The third is two pixels wide and has no centres, so nothing may change.
  for (const Rect region : {source.bounds(), Rect{5, 14, 45, 5}, Rect{3, 3, 2, 9}}) {
    const Rect centres{region.left + 1, region.top + 1, region.width - 2, region.height - 2};
    const auto luma = copyOf(source);
    ASSERT_OK(ThresholdMedian3x3(luma, mask, region, 4));
    EXPECT_TRUE(samePlane(luma, withoutOutliers(source, 4, [&](int x, int y) {
                            return holds(centres, x, y) && mask.at(x / 16, y / 16);
                          })));
  }
}

constexpr std::array<int32_t, 3> kSkinThresholds{10, 40, 90};

Nv21Buffer imageWithSkin(Size size, Rect skin) {
  Nv21Buffer image = flatImage(size, 0);
  copyPlane(randomPlane(size, 3), image.luma);
  copyPlane(flatImage(skin.size(), 0, 148, 112).chroma, image.window(skin).chroma);
  return image;
}

TEST(SkinMedian, FiltersOnlyLargeBlobs) {
  const arx_face_data_t noFaces;
  const struct {
    Size size;
    Rect skin;
    const arx_face_data_t* faces;
    int threshold;
    Rect filtered;
  } kCases[] = {
      {{160, 144}, {32, 16, 112, 112}, &noFaces, 90, {32, 16, 112, 112}},
      {{117, 115}, {0, 0, 116, 114}, nullptr, 10, {1, 1, 110, 110}},
      {{160, 144}, {32, 16, 96, 112}, nullptr, 10, {}},
      {{160, 144}, {32, 16, 112, 96}, nullptr, 10, {}},
      {{160, 14}, {0, 0, 160, 14}, nullptr, 10, {}},
  };
  // A blob of 7 by 7 cells is filtered, one with 6 cells in either direction is not. The 117 by
  // 115 image holds 7 whole cells each way, and 14 rows hold none. An empty face list selects
  // threshold 90, a null one 10.
  for (const auto& c : kCases) {
    const Nv21Buffer image = imageWithSkin(c.size, c.skin);
    const auto expected =
        withoutOutliers(image.luma, c.threshold, [&](int x, int y) { return holds(c.filtered, x, y); });
    ASSERT_OK(SkinMedian(image, kSkinThresholds, c.faces));
    EXPECT_TRUE(samePlane(image.luma, expected)) << c.skin;
  }
}

TEST(SkinMedian, ReportsEveryFailedAllocation) {
  const Nv21Buffer image = imageWithSkin({112, 112}, {0, 0, 112, 112});
  // Starting as failed lets the loop run; it ends with the first call that meets no failed
  // allocation. The 7 by 7 cell blob is large enough to be filtered, so allocations made for that
  // are reached too.
  Status status = Status::kFailed;
  for (int nth = 1; failed(status); ++nth) {
    ScopedFailure failure(Resource::kMemory, nth);
    status = SkinMedian(image, kSkinThresholds, nullptr);
    ASSERT_EQ(failed(status), failure.happened());
  }
}

}  // namespace
}  // namespace arx::test
