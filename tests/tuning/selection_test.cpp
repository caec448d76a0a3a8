/*
 * Tests the built-in tuning tables, the arithmetic that mixes their rows, and the lookup that
 * picks or mixes rows for a board, zoom and ISO. The table tests walk the sets directly; the
 * interpolation tests use made-up rows whose results can be worked by hand. The selection tests
 * then call get_tuning through tuningFor and compare it with rows read by rowAt, or with the
 * interpolation functions applied to such rows, so they lean on the first two groups. The sets are
 * shared by the whole process, so the log line of the first request is checked in a global
 * environment before the tests, and overrides must leave the sets unchanged.
 */
#include "tuning/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <vector>

#include "support/environment.h"
#include "tuning/interpolation.h"
#include "tuning/sets.h"

namespace arx::test {
namespace {

// Both ends are included. The type_identity parameters take no part in deduction, so T comes from
// value alone and a float field can be checked against integer bounds such as 3 and 10.
template <typename T>
bool within(T value, std::type_identity_t<T> low, std::type_identity_t<T> high) {
  return low <= value && value <= high;
}

// The zoom is compared exactly and neither search result is checked, so the board must have a slot
// of just this zoom and, in it, a row of just this ISO. Callers pass grid values, not the zoom and
// ISO of a request.
arx_vexa_tuning_t rowAt(int board, float zoom, int iso) {
  const auto& slots = get_tuning_set(board).slots;
  const auto& slot = *std::ranges::find(slots, zoom, &arx_vexa_zoom_tuning_t::zoom);
  return slot.row(std::ranges::find(slot.isos, iso) - slot.isos.begin());
}

// Each lookup also checks the chroma tables that come with the row: five when chroma_lut_multi is
// 1, otherwise one. A mismatch is not fatal, so the row is still returned and compared by the
// caller.
arx_vexa_tuning_t tuningFor(int board, float zoom, int iso) {
  arx_vexa_tuning_t tuning;
  ChromaTables tables;
  get_tuning(board, zoom, iso, tuning, tables);
  EXPECT_EQ(tables.lut_count, tuning.chroma_lut_multi == 1 ? 5 : 1);
  return tuning;
}

// What the engines rely on: which filters a board runs, and the constants of its blend.
void expectBoardConstants(int board, float zoom, const arx_vexa_tuning_t& row) {
  // The set's name decides here, not its number. It matters only for chroma_lut_multi at 1x.
  const bool lowLight = std::strstr(get_tuning_set(board).name, "_LLS_") != nullptr;
  EXPECT_EQ(row.noise_level, 10);
  // The comparisons below are with a bool, so a flag has to be exactly 1 or 0; another nonzero
  // value fails.
  EXPECT_EQ(row.haar.enable, board < 2);
  EXPECT_EQ(row.haar.mode, 1);
  EXPECT_EQ(row.fd_est.enable, board >= 2);
  EXPECT_EQ(row.multi_scale.enable, within(board, 2, 5));
  EXPECT_EQ(row.swt_filter_post.enable, within(board, 2, 5));
  EXPECT_EQ(row.enf_postproc_y.enable, board >= 6);
  EXPECT_EQ(row.multi_scale.variant, board >= 4);
  EXPECT_EQ(row.chroma_lut_mode, board >= 4);
  // Board 10 expects 1 at 1x, while board 6 expects 0 there. Board 13, with _LLS_ in its name,
  // expects 0 at 1x but 1 at 2x.
  EXPECT_EQ(row.chroma_lut_multi, board >= 4 && !(zoom == 1 && (lowLight || board == 6)));
  EXPECT_TRUE(row.sharpen_thr == (std::array{0, 0, 0}) && row.lnf == LowLightNoiseParams{} &&
              row.lpf == LowPassKernel{});
  using Taps = std::array<int16_t, 5>;
  for (const auto& pass : {row.presharpen, row.postsharpen}) {
    // Both sets of taps add up to 512, so the boards differ in the shape of the filter and not in
    // its sum.
    EXPECT_EQ(pass.coefs, (board == 0 ? Taps{16, 112, 256, 112, 16} : Taps{24, 128, 208, 128, 24}));
    EXPECT_EQ(pass.kernel_param, (std::array<int16_t, 2>{80, 120}));
  }
  if (board < 4) {
    // The skin scale follows the board number up to a cap: 0 for board 0, 1 for board 1, and 1.5
    // for boards 2 and 3.
    EXPECT_TRUE(row.hue_scale_skin == std::min<float>(board, 1.5f) && row.hue_scale_green == 0);
  } else {
    EXPECT_TRUE(within(row.hue_scale_skin, -0.6f, 0) && within(row.hue_scale_green, 0, 0.7f));
  }
  if (board < 6) {
    EXPECT_EQ(row.blend, BlendParams{});
  } else {
    EXPECT_EQ(row.blend.refWeight, 204);
    // From board 12 on the weights are half of the earlier ones, for example 12 becomes 6.
    EXPECT_EQ(row.blend.wmult, (board < 12 ? std::array{8, 8, 8, 10, 12} : std::array{4, 4, 4, 5, 6}));
    EXPECT_EQ(row.blend.chromaDS, board < 12 ? 2 : 0);
    EXPECT_TRUE(within(row.blend.peak, 3, 10));
  }
}

// The ranges for which the kernels are exact, whatever the curves are retuned to.
void expectKernelRanges(const arx_vexa_tuning_t& row) {
  const MultiScaleSharpenParams& edges = row.multi_scale;
  const arx_vexa_enf_params_t& stage = row.enf_postproc_y;
  const auto allWithin = [](const auto& values, int low, int high) {
    // Each element is converted to int before the test, so one helper serves arrays of different
    // integer types.
    return std::ranges::all_of(values, [&](int value) { return within(value, low, high); });
  };
  EXPECT_TRUE(within(row.presharpen.level, 0, 37) && within(row.presharpen.coring, 0, 8));
  EXPECT_TRUE(within(row.postsharpen.level, 0, 44) && row.postsharpen.coring == 0);
  EXPECT_TRUE(allWithin(std::array{row.swt_filter.filter_level, row.swt_filter.filter_level_ref,
                                   row.swt_filter_post.filter_level},
                        2, 3));
  for (const auto& slopes : {row.swt_filter.slope, row.swt_filter.slope_ref, row.swt_filter_post.slope}) {
    EXPECT_TRUE(allWithin(slopes, 0, 256));
  }
  for (const auto& slopes : {stage.slp0_sb, stage.sln0_sb, stage.slp1_sb, stage.sln1_sb}) {
    EXPECT_TRUE(allWithin(slopes, 0, 256));
  }
  EXPECT_TRUE(within(edges.coring[0], 0, 16) && within(edges.coring[1], 50, 350));
  EXPECT_TRUE(within(edges.coring[2], 0, 64) && within(edges.coring[3], 100, 1400));
  // Only the last four halo values have this range; those before them are not checked here.
  EXPECT_TRUE(allWithin(std::span(edges.halo).last(4), 80, 250) && allWithin(edges.gain, 0, 2130));
  EXPECT_EQ(edges.contrast, (std::array<int16_t, 3>{0, 256, 0}));
  EXPECT_TRUE(stage.coring[0] <= 8 && stage.coring[2] <= 8);
}

TEST(TuningSets, EveryRowKeepsTheInvariants) {
  for (int board = 0; board < kTuningSetCount; ++board) {
    const arx_vexa_tuning_set_t& set = get_tuning_set(board);
    EXPECT_EQ(set.set_id, board);
    EXPECT_EQ(set.tag.size(), set.stamp != 0 ? 8u : 0u);
    // The first slot must be in use. This is fatal because the loop skips slots of zoom 0, and a
    // set without any used slot would otherwise pass unchecked.
    ASSERT_GT(set.slots[0].zoom, 0);
    for (size_t s = 0; s < set.slots.size(); ++s) {
      const arx_vexa_zoom_tuning_t& slot = set.slots[s];
      SCOPED_TRACE(testing::Message() << set.name << " at " << slot.zoom << "x");
      if (slot.zoom == 0) continue;
      ASSERT_TRUE(within(slot.isos.size(), 1, kMaxRowsPerSlot));
      // Searches for a neighbouring pair that does not rise, so reaching the end means the ISOs
      // are strictly ascending. A repeated ISO fails too, and would leave a bracket of zero width.
      EXPECT_EQ(std::ranges::adjacent_find(slot.isos, std::greater_equal()), slot.isos.end());
      if (s > 0) {
        EXPECT_LT(set.slots[s - 1].zoom, slot.zoom);
        // A higher zoom may drop ISOs but not add any. std::ranges::includes needs both lists
        // sorted, which the check above covers for this slot and, on the previous pass, for the
        // one before.
        EXPECT_TRUE(std::ranges::includes(set.slots[s - 1].isos, slot.isos));
      }
      for (size_t r = 0; r < slot.isos.size(); ++r) {
        expectBoardConstants(board, slot.zoom, slot.row(r));
        expectKernelRanges(slot.row(r));
        // Stops at the first bad row, as one wrong curve could otherwise repeat its failures for
        // hundreds of rows. The trace gives the set and zoom, this message the ISO.
        ASSERT_FALSE(HasFailure()) << "ISO " << slot.isos[r];
      }
    }
  }
}

// One or two boards of each kind of set, with their headers and grids.
TEST(TuningSets, EachKindOfSetHasItsHeaderZoomsAndIsoGrid) {
  // The gain block cannot be told from the name: boards 13 and 31 both have LLS_FRONT in theirs,
  // yet one uses kFront and the other kUnity.
  constexpr arx_vexa_dgain_params_t kLumaOnly{-3.65f, -4.68f, 128, 128, 0, 0};
  constexpr arx_vexa_dgain_params_t kUnity{-3.65f, -4.68f, 128, 128, 128, 128};
  constexpr arx_vexa_dgain_params_t kFront{-3.2f, -5.8f, 128, 191, 128, 191};
  const struct {
    int board;
    const char* name;
    std::vector<float> zooms;
    std::array<int, 3> grid;  // of the first slot: its length, first and last ISO
    int isoLimit;
    arx_vexa_dgain_params_t dgain;
    bool stamped;
    Size wideSensor;  // of aspect ratio 1.6 and above
  } cases[] = {
      {0, "RENDUL", {4, 6, 8}, {10, 50, 1600}, 1600, kLumaOnly, false, {5312, 2988}},
      {3, "ORVANE7_HDR_ON", {4, 6, 8}, {11, 40, 1600}, 2000, kLumaOnly, false, {5952, 3348}},
      {5, "ORVANE7_VIRMO_HDR_ON", {4, 6, 8}, {13, 40, 1600}, 2000, kLumaOnly, false, {5952, 3348}},
      {7, "ORVANE8_MAVO", {1, 4, 6, 8}, {15, 40, 1600}, 2000, kLumaOnly, false, {5952, 3348}},
      {11, "ORVANE8_DOLWE_HDR_ON", {1, 4, 6, 8}, {15, 40, 1600}, 2000, kLumaOnly, false, {5952, 3348}},
      {12, "TOLVEX_KASTU", {1, 4, 6, 8}, {13, 40, 1600}, 2000, kUnity, true, {5952, 3348}},
      {13, "TOLVEX_KASTU_LLS_FRONT_TEPUL", {1, 2, 4, 8}, {16, 100, 1800}, 1309, kFront, true, {5952, 3348}},
      {17, "TOLVEX_FENMO_TELE", {1, 4, 6, 8, 10}, {13, 40, 1600}, 2000, kUnity, false, {5952, 3348}},
      {31, "MEBRO_W3U_LLS_FRONT_RAVIX", {1, 2, 4, 8, 10}, {16, 60, 3001}, 5000, kUnity, true, {5952, 3348}},
      {38, "TOLVEX_TUK5_LLS_REAR_RAVIK", {1, 2, 4, 8}, {16, 60, 3001}, 5000, kUnity, true, {5952, 3348}},
      {45, "KIRSA_DULKE_LLS_TELE_RAVIM", {1, 2, 4, 8, 10}, {16, 31, 2176}, 5000, kUnity, true, {5952, 3348}},
  };
  for (const auto& c : cases) {
    const arx_vexa_tuning_set_t& set = get_tuning_set(c.board);
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(set.name, c.name);
    std::vector<float> zooms;
    for (const arx_vexa_zoom_tuning_t& slot : set.slots) {
      // Unused slots are left out but the order is kept, so the comparison below checks the
      // sequence of zooms as well as their values.
      if (slot.zoom != 0) zooms.push_back(slot.zoom);
    }
    EXPECT_EQ(zooms, c.zooms);
    const std::span<const int32_t> isos = set.slots[0].isos;
    EXPECT_EQ((std::array<int, 3>{static_cast<int>(isos.size()), isos.front(), isos.back()}), c.grid);
    EXPECT_EQ(set.dgain_iso_limit, c.isoLimit);
    EXPECT_EQ(set.dgain, c.dgain);
    EXPECT_EQ(set.stamp, c.stamped ? 18051701u : 0u);
    EXPECT_EQ(set.sensor_size[2], c.wideSensor);
  }
  // Only the 1x slots of these have ISO 1000 and 1200.
  for (const int board : {10, 11}) {
    EXPECT_EQ(get_tuning_set(board).slots[0].isos.size(), 15u);
    EXPECT_EQ(get_tuning_set(board).slots[1].isos.size(), 13u);
  }
}

TEST(TuningSets, TheCalibratedRowsKeepTheirValues) {
  // The first number is the ISO that selects the row of board 12 at 1x. The others follow the
  // order of the fields listed in the loop, so the two lists must be changed together.
  const std::array<int, 14> expected[] = {
      {40, 0, 0, 0, 0, 0, 2, 20, 39, 20, 10, 5000, 2, 3},
      {100, 1, 4, 2, 1, 1, 3, 20, 39, 20, 10, 4500, 4, 3},
      {300, 1, 8, 5, 3, 1, 3, 17, 31, 45, 30, 4500, 4, 4},
      {800, 1, 12, 8, 5, 1, 3, 14, 31, 60, 45, 4500, 4, 4},
      {1600, 1, 10, 6, 5, 1, 3, 10, 31, 60, 45, 4500, 4, 5},
  };
  for (const auto& values : expected) {
    const arx_vexa_tuning_t row = rowAt(12, 1, values[0]);
    EXPECT_EQ(values,
              (std::array<int, 14>{row.iso, row.cnf.enable, row.cnf.thr[0], row.cnf.thr[1], row.cnf.thr[2],
                                   row.swt_filter.enable, row.swt_filter.filter_level, row.presharpen.level,
                                   row.postsharpen.level, row.smart_fusion.motion_thr_luma,
                                   row.smart_fusion.motion_thr_chroma, row.dither.gain, row.dither.max,
                                   row.blend.peak}));
  }
  EXPECT_EQ(get_tuning_set(12).stamp, 18051701u);
  EXPECT_EQ(get_tuning_set(16).stamp, 0u);
  EXPECT_EQ(get_dgain_params(13), (arx_vexa_dgain_params_t{-3.2f, -5.8f, 128, 191, 128, 191}));
  EXPECT_EQ(get_dgain_params(2), (arx_vexa_dgain_params_t{-3.65f, -4.68f, 128, 128, 0, 0}));
}

// Checked before all tests, since each of them may be the first to ask for a set.
class OnlyTheFirstRequestNamesItsSet : public testing::Environment {
  // Both requests fall within one capture, so the exact comparison shows two things: the first
  // prints its set's name, and the second, for another board, prints nothing.
  void SetUp() override {
    testing::internal::CaptureStdout();
    get_tuning_set(12);
    get_dgain_params(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Using TOLVEX_KASTU tuning settings...\n");
  }
};
// Registration happens during static initialisation, before the tests run. GoogleTest takes
// ownership of the environment and deletes it, so nothing here may free it.
[[maybe_unused]] const auto* const kFirstRequest =
    testing::AddGlobalTestEnvironment(new OnlyTheFirstRequestNamesItsSet);

// A block whose every byte, and so every field, is set.
arx_vexa_tuning_t filledRow(uint8_t byte, int iso) {
  std::array<uint8_t, sizeof(arx_vexa_tuning_t)> bytes{};
  // Byte 3 gives the 32-bit integer 0x00030303 on a little-endian machine, which fits the 24
  // significant bits of a float. With the fourth byte set as well, 0x03030303 would need 26 bits
  // and be rounded.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 4 == 3 ? 0 : byte;  // exact in single precision
  // The cast compiles only while the row is trivially copyable, since it copies raw bytes into the
  // object.
  auto row = std::bit_cast<arx_vexa_tuning_t>(bytes);
  row.iso = iso;
  return row;
}

TEST(TuningInterpolation, EveryFieldIsCombinedByItsClass) {
  const arx_vexa_tuning_t first = filledRow(1, 100), other = filledRow(2, 200), last = filledRow(3, 200);
  // Starts from the last row, because a weight of 1 must give exactly that. The lines below list
  // the exceptions: fields that come out zero and fields that keep the first row's value. A field
  // that is newly added and not interpolated would therefore fail here.
  arx_vexa_tuning_t expected = last;
  expected.iso = expected.index = 0;
  expected.sharpen_thr = {};
  expected.lnf = {};
  expected.lpf = {};
  expected.noise_level = first.noise_level;
  expected.chroma_lut_mode = first.chroma_lut_mode;
  expected.chroma_lut_multi = first.chroma_lut_multi;
  expected.presharpen.coefs = first.presharpen.coefs;
  expected.postsharpen.coefs = first.postsharpen.coefs;
  expected.multi_scale.variant = first.multi_scale.variant;

  arx_vexa_tuning_t two, four;
  // ISO 200 is the second row's own ISO, so the weight is 1.
  interpolate_tuning2(first, last, 200, {}, two);
  EXPECT_EQ(two, expected);
  // Zoom 4 is the upper end of the bracket, so the upper pair must win completely. The lower pair
  // ends in a different row, which would show if any of it leaked through.
  interpolate_tuning4(first, other, first, last, 200, {1, 4, 4}, four);
  expected.iso = 200;
  EXPECT_EQ(four, expected);
}

TEST(TuningInterpolation, WorkedValues) {
  arx_vexa_tuning_t a, b, out;
  a.iso = 100, b.iso = 200;
  a.haar.thr = 3, b.haar.thr = 4;
  a.cnf.thr[0] = 11, b.cnf.thr[0] = 10;
  a.hue_scale_skin = 1, b.hue_scale_skin = 2;
  a.noise_level = 12, b.noise_level = 10;
  b.fd_est.enable = b.dither.enable = 1;
  b.enf_preproc_uv.blend_edge_gains[4] = 65535;
  // ISO 150 is halfway between the rows. The thresholds 3.5 and 10.5 round up to 4 and 11, and
  // 32767.5 becomes 32768, beyond the signed 16-bit range. At the same midpoint fd_est.enable
  // stays 0 while dither.enable becomes 1, and noise_level is the smaller of 12 and 10.
  interpolate_tuning2(a, b, 150, {1, 4, 1}, out);
  EXPECT_EQ(out.haar.thr, 4);
  EXPECT_EQ(out.cnf.thr[0], 11);
  EXPECT_EQ(out.hue_scale_skin, 1.5f);
  EXPECT_EQ(out.noise_level, 10);
  EXPECT_EQ(out.fd_est.enable, 0);
  EXPECT_EQ(out.dither.enable, 1);
  EXPECT_EQ(out.enf_preproc_uv.blend_edge_gains[4], 32768);

  // With equal ISOs there is no ISO interval to divide by, so the zoom gives the weight: (5 - 4) /
  // (8 - 4) = 0.25. The requested ISO of 20 has no effect.
  b.iso = a.iso;
  interpolate_tuning2(a, b, 20, {4, 8, 5}, out);
  EXPECT_EQ(out.hue_scale_skin, 1.25f);

  // The order is the lower slot's two rows, then the upper slot's two. Here the weights are passed
  // in directly instead of being derived from a bracket.
  const std::array<arx_vexa_enf_params_t, 4> stages{
      {{.enable = 0}, {.enable = 10}, {.enable = 100}, {.enable = 1000}}};
  EXPECT_EQ(interpolate_ENF4(stages, {.zoom = 0.25f, .lowerIso = 0.5f, .upperIso = 0.5f}).enable,
            141);  // 5 x 3/4 + 550 / 4
  EXPECT_EQ(interpolate_ENF4(stages, {.zoom = 0.5f, .lowerIso = 0.5f, .upperIso = 0.25f}).enable,
            165);  // 5 / 2 + 325 / 2

  // Each slot's pair by its own ISOs: halfway in the lower slot, three eighths of the way in the upper.
  arx_vexa_tuning_t c = a, d = b;
  b.iso = 200, c.iso = 0, d.iso = 400;
  a.haar.thr = 0, b.haar.thr = 100, c.haar.thr = 0, d.haar.thr = 800;
  // The lower slot gives 50 and the upper 800 x 3/8 = 300. Using the lower slot's ISO weight for
  // both would give (50 + 400) / 2 = 225 instead.
  interpolate_tuning4(a, b, c, d, 150, {1, 4, 2.5f}, out);
  EXPECT_EQ(out.haar.thr, 175);  // (50 + 300) / 2
  EXPECT_EQ(out.iso, 150);
  // A slot that gives one row passes it twice.
  interpolate_tuning4(a, a, c, d, 150, {1, 4, 2.5f}, out);
  EXPECT_EQ(out.haar.thr, 150);  // (0 + 300) / 2
}

TEST(TuningSelection, GridPointsAndTheEndsGiveTheirRow) {
  const ScopedDeviceRoot root;
  // Requests outside the grid take the nearest end. Board 0 starts at 4x and ISO 50, so zoom 2 at
  // ISO 20 gives that slot's first row; board 14 at ISO 5000 gives its last, 3001.
  const struct {
    int board;
    float zoom, slotZoom;
    int iso, rowIso;
  } cases[] = {{12, 4, 4, 400, 400},   {12, 0.8f, 1, 0, 40},     {0, 2, 4, 20, 50},
               {12, 9, 8, 1800, 1600}, {16, 12, 10, 1600, 1600}, {14, 2, 2, 5000, 3001}};
  for (const auto& c : cases) {
    // Whole rows are compared, including iso, so a clamped request reports the ISO of the row it
    // got and not the one asked for.
    EXPECT_EQ(tuningFor(c.board, c.zoom, c.iso), rowAt(c.board, c.slotZoom, c.rowIso))
        << c.board << " " << c.zoom;
  }
  EXPECT_FALSE(std::filesystem::exists("tunings.txt"));
}

TEST(TuningSelection, BetweenGridPointsTheNeighboursAreCombined) {
  const ScopedDeviceRoot root;
  const auto two = [](const arx_vexa_tuning_t& a, const arx_vexa_tuning_t& b, int iso, ZoomBracket zooms) {
    arx_vexa_tuning_t out;
    interpolate_tuning2(a, b, iso, zooms, out);
    return out;
  };
  // The zoom has a slot of its own, so two rows are mixed by ISO and the bracket can stay empty.
  EXPECT_EQ(tuningFor(12, 4, 150), two(rowAt(12, 4, 100), rowAt(12, 4, 160), 150, {}));
  // ISO 20 lies below both grids, so each slot gives its row of ISO 40 and only the zoom, halfway
  // from 1 to 4, sets the mix.
  EXPECT_EQ(tuningFor(12, 2.5f, 20), two(rowAt(12, 1, 40), rowAt(12, 4, 40), 20, {1, 4, 2.5f}));

  arx_vexa_tuning_t four;
  // Neither zoom nor ISO is on the grid, so four rows are needed: the lower slot's pair first,
  // then the upper slot's.
  interpolate_tuning4(rowAt(12, 1, 800), rowAt(12, 1, 1600), rowAt(12, 4, 800), rowAt(12, 4, 1600), 1000,
                      {1, 4, 3}, four);
  EXPECT_EQ(tuningFor(12, 3, 1000), four);
}

// Where the slots' ISO grids differ (boards 10 and 11: the 4x slot has no rows of ISO 1000 and 1200), each
// slot is read at the burst's ISO and the two are mixed by zoom, as a model in double precision does.
TEST(TuningSelection, SlotsWithDifferentIsoGridsAreEachReadAtTheIso) {
  const ScopedDeviceRoot root;
  const struct {
    int board;
    float zoom;
    // The pair of rows expected from each slot. The same ISO twice means that the slot has a row
    // of just that ISO.
    int iso, lowerIsos[2], upperIsos[2];
  } cases[] = {{10, 3.9f, 1000, {1000, 1000}, {800, 1600}},
               {11, 2, 1200, {1200, 1200}, {800, 1600}},
               {10, 3.9f, 1100, {1000, 1200}, {800, 1600}},
               {11, 2.5f, 1400, {1200, 1600}, {800, 1600}},
               {12, 3, 1000, {800, 1600}, {800, 1600}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "board " << c.board << " zoom " << c.zoom << " ISO " << c.iso);
    const arx_vexa_tuning_t out = tuningFor(c.board, c.zoom, c.iso);
    // At ISO 1100 the pair 1000 and 1200 gives 0.5, while 800 and 1600 give 0.375. An equal pair
    // has no width, so it gets 0 instead of a division by zero.
    const auto pairWeight = [&](const int(&isos)[2]) {
      return isos[0] == isos[1] ? 0.0 : double(c.iso - isos[0]) / (isos[1] - isos[0]);
    };
    // The cases all lie between the 1x and 4x slots, hence the fixed 1 and 3; another bracket
    // would need its own numbers.
    const double zoomWeight = (c.zoom - 1) / 3.0;
    const auto expectMixed = [&](const char* name, auto field) {
      const auto slotValue = [&](float zoom, const int(&isos)[2]) {
        const double first = field(rowAt(c.board, zoom, isos[0])),
                     second = field(rowAt(c.board, zoom, isos[1]));
        return first + pairWeight(isos) * (second - first);
      };
      const double lower = slotValue(1, c.lowerIsos), upper = slotValue(4, c.upperIsos);
      // Half a unit allows for a single rounding to an integer at the end, and the small extra for
      // single precision. Rounding each slot first and then the mix could miss by more.
      EXPECT_NEAR(field(out), lower + zoomWeight * (upper - lower), 0.5 + 1e-4) << name;
    };
    expectMixed("fine-band gain", [](const arx_vexa_tuning_t& t) { return t.multi_scale.gain[1]; });
    expectMixed("stage gain", [](const arx_vexa_tuning_t& t) { return t.enf_postproc_y.totalgain[1]; });
    expectMixed("blend peak", [](const arx_vexa_tuning_t& t) { return t.blend.peak; });
    expectMixed("presharpening", [](const arx_vexa_tuning_t& t) { return t.presharpen.level; });
    expectMixed("wavelet threshold", [](const arx_vexa_tuning_t& t) { return t.swt_filter.thr[0]; });
    expectMixed("chroma threshold", [](const arx_vexa_tuning_t& t) { return t.cnf.thr[0]; });
    expectMixed("motion threshold",
                [](const arx_vexa_tuning_t& t) { return t.smart_fusion.motion_thr_luma; });
    expectMixed("hue scale", [](const arx_vexa_tuning_t& t) { return t.hue_scale_skin; });
    EXPECT_EQ(out.iso, c.iso);
  }
}

TEST(TuningSelection, AFolderOverridesTheSlotThatItIsNamedFor) {
  const ScopedDeviceRoot root;
  // Copied before the override is read, to be compared with the set again at the end.
  const arx_vexa_tuning_t builtIn = rowAt(12, 4, 100);
  root.write("/data/vexa/x4.0x_test/smart_fusion_settings.txt", "0 120 210");
  // Board 12 has no 2.5x slot, even though that is the zoom requested below, and the next folder's
  // name holds no number. Neither may take effect; their values of 1 would change the result.
  root.write("/data/vexa/2.5x/smart_fusion_settings.txt", "0 1 1");
  root.write("/data/vexa/xxx/smart_fusion_settings.txt", "0 1 1");

  testing::internal::CaptureStdout();
  // Only the 4x side is overridden: (20 + 120) / 2 = 70 and (10 + 210) / 2 = 110.
  EXPECT_EQ(tuningFor(12, 2.5f, 90).smart_fusion, (SmartFusionParams{70, 110}));  // halfway from 20, 10
  // The exact match also shows that neither of the other folders is reported.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "final dir name :/data/vexa/x4.0x_test  zoom :4.000000\n");
  // The dump holds the slot's overridden value of 120, not the mixed result of 70.
  EXPECT_NE(readFile("tunings.txt").find("motion_thr_luma = 120"), std::string::npos);
  // The override must stay out of the shared set, or it would carry over into later lookups and
  // tests.
  EXPECT_EQ(rowAt(12, 4, 100), builtIn);
}

TEST(TuningSelection, ExtremeOverridesAreCombinedWithoutOverflow) {
  const ScopedDeviceRoot root;
  // The second values of the two slots are the ends of the int32 range. Their difference does not
  // fit in 32 bits, yet their midpoint is about 0. The first values are equal, but 2147483647 as a
  // float rounds up to 2147483648, which no longer fits an int32.
  root.write("/data/vexa/1x/smart_fusion_settings.txt", "0 2147483647 -2147483648");
  root.write("/data/vexa/4x/smart_fusion_settings.txt", "0 2147483647 2147483647");
  // The two scales differ by 6e38, more than the float maximum of about 3.4e38, so a plain
  // single-precision difference would be infinite.
  root.write("/data/vexa/1x/sharpness_huescale.txt", "0 3e38 -3e38");
  root.write("/data/vexa/4x/sharpness_huescale.txt", "0 -3e38 3e38");
  // ISO 100 is a grid point and needs one row from each slot; 130 lies between the 4x rows of 100
  // and 160, so it also covers the mix of four.
  for (const int iso : {100, 130}) {
    EXPECT_EQ(tuningFor(12, 2.5f, iso).smart_fusion, (SmartFusionParams{INT32_MAX, 0}));
  }
}

}  // namespace
}  // namespace arx::test
