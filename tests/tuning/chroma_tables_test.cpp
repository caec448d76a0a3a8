/*
 * Checks how the chroma gain tables are built from the tuning and which of them a frame's faces
 * select. The first two tests compare table cells with fixed numbers and with a floating-point
 * model of the hue sectors. The last paints stripes of known hue and passes face rectangles over
 * them to selectChromaLUT(). Each test gets its tables from tablesFor(), so the mode, the multi
 * switch and the two scales are what vary.
 */
#include "tuning/chroma_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/environment.h"
#include "support/planes.h"

namespace arx::test {
namespace {

ChromaTables tablesFor(int mode, int multi, float skin, float green) {
  arx_vexa_tuning_t tuning;
  tuning.chroma_lut_mode = mode;
  tuning.chroma_lut_multi = multi;
  tuning.hue_scale_skin = skin;
  tuning.hue_scale_green = green;
  ChromaTables tables;
  buildChromaTables(tuning, tables);
  return tables;
}

// Rows follow the cosine axis of the hue and columns the sine axis, as in the model below; (32,
// 32) is neutral.
int cell(const ChromaLUT& table, int row, int column) { return table[row * kChromaLutSide + column]; }

TEST(ChromaTables, TheSkinTableDipsByTheScale) {
  const struct {
    float scale;
    int elsewhere, deepest;
  } cases[] = {{0, 128, 128}, {1, 127, 71}, {1.5f, 127, 43}, {100, 78, 0}, {-100, 178, 255}};
  for (const auto& c : cases) {
    const ChromaTables tables = tablesFor(0, 1, c.scale, 0.5f);
    EXPECT_EQ(tables.lut_count, 1);
    EXPECT_EQ(cell(tables.luts[0], 26, 40), c.elsewhere);
    EXPECT_EQ(cell(tables.luts[0], 40, 26), c.deepest);
    EXPECT_EQ(cell(tables.luts[0], 41, 27), c.deepest);
  }
}

TEST(ChromaTables, HueSectorsFollowTheirFormula) {
  const ChromaTables tables = tablesFor(1, 1, -0.6f, 0.4f);
  ASSERT_EQ(tables.lut_count, 5);
  EXPECT_EQ(tables.hue_centres, (std::array<float, 5>{-42, -37, -32, -27, -42}));
  // This cell has a hue of about -96 and a radius of about 40, the full green sector: 128 * 1.4 =
  // 179. The neutral cell has radius 0 and keeps 128.
  EXPECT_EQ(cell(tables.luts[0], 31, 22), 179);
  EXPECT_EQ(cell(tables.luts[0], 32, 32), 128);

  for (int t = 0; t < 5; ++t) {
    const auto model = makePlane({kChromaLutSide, kChromaLutSide}, [&](int j, int i) {
      const double hue = std::atan2(j - 32, i - 32) * 180 / 3.142, radius = 4 * std::hypot(i - 32, j - 32);
      const auto bell = [&](double centre, double sigma) {
        return std::exp(-std::pow((hue - centre) / sigma, 2) / 2);
      };
      const auto rise = [&](double from, double to) {
        // With `from` above `to` the ramp falls instead: rise(80, 70) is 1 up to radius 70, 0.5 at
        // 75 and 0 from 80.
        return std::clamp((radius - from) / (to - from), 0.0, 1.0);
      };
      const double green = 0.4 * bell(-96, 10) * rise(10, 15) * rise(80, 70);
      // The first four tables step the skin sector by 5 degrees; the last has green alone.
      const double skin = t == 4 ? 0 : -0.6 * bell(-42 + 5 * t, 8) * rise(15, 25) * rise(55, 45);
      return 128 * (1 + green + skin);
    });
    EXPECT_TRUE(samePlane(ConstPlane<uint8_t>::packed(tables.luts[t].data(), model.size()), model, 1)) << t;
  }

  const ChromaTables single = tablesFor(1, 0, -0.6f, 0.4f);
  EXPECT_EQ(single.lut_count, 1);
  // Without the multi switch the single table is the one without a skin sector, yet the hue
  // centres are still filled in.
  EXPECT_EQ(single.luts[0], tables.luts[4]);
  EXPECT_EQ(single.hue_centres, tables.hue_centres);
}

TEST(ChromaTables, TheFacesChooseTheTable) {
  // Of a 96 x 32 frame: stripes 16 pixels wide, in these hues.
  const double hues[] = {-42, -37, -32, -27, -34.5, 100};
  // V and U alternate along a row, so a chroma row has as many bytes as the luma has columns, and
  // x / 16 finds the stripe for both.
  const auto chroma = makePlane({96, 16}, [&](int x, int) {
    const double angle = hues[x / 16] * std::numbers::pi / 180;
    return std::lround(128 + 120 * (x % 2 == 0 ? std::cos(angle) : std::sin(angle)));
  });
  const ChromaTables tables = tablesFor(1, 1, -0.5f, 0);
  const struct {
    const char* what;
    arx_face_data_t faces;
    int table;
  } cases[] = {
      {"no face", {}, 4},
      {"first hue", {1, {{{0, 0, 16, 32}}}}, 0},
      {"odd corner", {1, {{{17, 3, 16, 9}}}}, 1},
      {"the median ignores a minority", {2, {{{32, 0, 16, 32}, {80, 0, 16, 24}}}}, 2},
      {"of an even count the upper median", {2, {{{0, 0, 16, 8}, {32, 0, 16, 8}}}}, 1},
      {"clipped at the top left", {1, {{{-40, -40, 50, 50}}}}, 0},
      {"clipped at the bottom", {1, {{{48, 24, 16, 500}}}}, 3},
      {"outside", {1, {{{96, 0, 40, 40}}}}, 4},
      {"no width", {1, {{{0, 0, 0, 32}}}}, 4},
  };
  for (const auto& c : cases) {
    const LogCapture log;
    EXPECT_EQ(selectChromaLUT(chroma, &c.faces, tables), c.table) << c.what;
    // The message is due just when faces were given but none covers a pixel. It is checked before
    // the next call can add to the log.
    EXPECT_EQ(log.contains("faces ROI are out of range, faces(1) faceC_hue(0)"),
              c.table == 4 && c.faces.count > 0);
    EXPECT_EQ(selectChromaLUT(chroma, &c.faces, tablesFor(0, 0, 1, 0)), 0);
  }
  EXPECT_EQ(selectChromaLUT(chroma, nullptr, tables), 4);

  ChromaTables tied = tables;
  // Tables 1, 2 and 4 now share the stripe's hue. The later of the first four wins, and table 4
  // stays the fallback.
  tied.hue_centres = {0, -42, -42, 0, -42};
  EXPECT_EQ(selectChromaLUT(chroma, &cases[1].faces, tied), 2);
}

}  // namespace
}  // namespace arx::test
