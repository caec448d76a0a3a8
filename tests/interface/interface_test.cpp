// What the exported functions accept, refuse and report. Whole bursts are in burst_test.cpp.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

#include "interface/debug_record.h"
#include "interface/frame_geometry.h"
#include "support/client.h"
#include "support/environment.h"

// Defined in the C test source. C linkage makes the names match, and the empty parentheses mean
// the same here as void does there.
extern "C" int initAndReleaseFromC();

namespace arx::test {
namespace {

// Valid throughout, so that a refusal comes from the one thing a test has spoilt.
constexpr __srinfo kInfo{1.0f, 100};

TEST(Interface, RefusesNullsAndFrameCountsOutOfRange) {
  EXPECT_EQ(initAndReleaseFromC(), TARNIK_OK);
  EXPECT_EQ(TarnikInit(nullptr, 5, 0), TARNIK_FAILED);
  // Together with the client of 30 below and the C function's single frame, this fixes the
  // accepted range at 1 to 30.
  for (const int count : {-1, 0, 31}) EXPECT_EQ(Client(count).initResult, TARNIK_FAILED);

  void* none = nullptr;
  const Nv21Buffer pixels = flatImage({64, 64}, 0);
  __srimage image = clientImage(pixels);
  EXPECT_EQ(TarnikRelease(nullptr), TARNIK_FAILED);
  EXPECT_EQ(TarnikRelease(&none), TARNIK_FAILED);
  EXPECT_EQ(TarnikAddFrame(none, &image, kInfo), TARNIK_FAILED);
  EXPECT_EQ(TarnikProcess(none, &image), TARNIK_FAILED);
  EXPECT_EQ(Tarnik(none, nullptr, &image, kInfo), TARNIK_FAILED);

  // A live handle, so the three failures that follow are due to the null images.
  const Client client(30);
  EXPECT_EQ(TarnikAddFrame(client.handle, nullptr, kInfo), TARNIK_FAILED);
  EXPECT_EQ(TarnikProcess(client.handle, nullptr), TARNIK_FAILED);
  EXPECT_EQ(Tarnik(client.handle, nullptr, &image, kInfo), TARNIK_FAILED);
}

TEST(Interface, ChoosesTheBoardFromTheDevice) {
  // The last two columns are the board expected when the mode given to the client is 0 and 1. The
  // chip can decide within one flavour, as dolwe gives 10 or 9, and a longer name must win over
  // the shorter one it contains, as kastuvelo2 gives 32 but kastu 12.
  const struct {
    const char *flavour, *chip;
    int plain, hdr;
  } devices[] = {
      {"virmolte-user", "", 4, 5}, {"dolwe", "orvane8x", 10, 11}, {"dolwe", "", 9, 9},
      {"kastuvelo2", "", 32, 32},  {"kastu", "", 12, 12},         {"mavo", "orvane8", 7, 8},
      {"sibu", "", 2, 3},          {"qv1", "orvane5", 1, 1},      {"qv1", "orvane7", 0, 0},
      {"e2k", "", 29, 29},         {"", "orvane8", 12, 12},
  };
  for (const auto& [flavourName, chipName, plain, hdr] : devices) {
    const ScopedProperty flavour("ro.build.flavor", flavourName), chip("ro.chipname", chipName);
    EXPECT_EQ(Client(3, 0).debugRecord().sensor_type, plain) << flavourName;
    EXPECT_EQ(Client(3, 1).debugRecord().sensor_type, hdr) << flavourName;
  }
  // One value too high, one negative, and 2^32, which would turn into the valid board 0 if it were
  // cut to 32 bits.
  for (const char* value : {"37", "-1", "4294967296"}) {
    const ScopedProperty board("vexa.targetBoard", value);
    const Client client(3);
    EXPECT_EQ(client.initResult, TARNIK_INVALID_BOARD);
    EXPECT_EQ(client.handle, nullptr);
  }
}

TEST(Interface, ARefusedFrameIsLoggedAndDoesNotCount) {
  using Spoil = std::function<void(__srimage&, __srinfo&)>;
// Wraps one assignment in a function that takes both records. Most changes touch one of the two,
// so the parameters are marked as possibly unused.
#define SPOIL(change) \
  Spoil([]([[maybe_unused]] __srimage& image, [[maybe_unused]] __srinfo& info) { change; })
  // Several values lie just past a limit: zoom 0.99 and 32.01 are refused here, while 1.0 and 32.0
  // are accepted below.
  const Spoil flaws[] = {
      SPOIL(image.width = 63),       SPOIL(image.height = 8001),       SPOIL(image.stride = -1),
      SPOIL(image.stride = 8001),    SPOIL(image.data = nullptr),      SPOIL(image.format = 17),
      SPOIL(info.zoomratio = 0.99f), SPOIL(info.zoomratio = 32.01f),   SPOIL(info.zoomratio = NAN),
      SPOIL(info.iso_modes = -1),    SPOIL(image.zoom_width = 1),      SPOIL(image.zoom_height = INT_MIN),
      SPOIL(image.fov_width = -100), SPOIL(image.fov_width = INT_MAX),
  };
  const ScopedProperty flavour("ro.build.flavor", "fenmo");
  const Nv21Buffer pixels = flatImage({80, 64}, 0), otherSize = flatImage({64, 80}, 0);
  const LogCapture log;
  const Client client(2);
  // The client has no frames yet, and this refusal must not stop it from taking some afterwards.
  EXPECT_EQ(client.process(pixels), TARNIK_FAILED);
  EXPECT_TRUE(log.contains("invalid state: 1 0"));

  // Both accepted frames sit at the ends of the valid ranges. The flaws are tried before each of
  // them, so refusals are seen with no frame held and with one.
  for (const __srinfo good : {__srinfo{1.0f, 0}, __srinfo{32.0f, INT_MAX}}) {
    for (const Spoil& spoil : flaws) {
      __srimage image = clientImage(pixels);
      __srinfo info = kInfo;
      spoil(image, info);
      // The loop variable is a reference into the array, so the pointer difference is the index of
      // the flaw.
      EXPECT_EQ(client.add(image, info), TARNIK_FAILED) << "flaw " << &spoil - flaws;
    }
    // The first accepted frame fixes the burst's size, so 64 x 80 can be refused for its size in
    // the second round alone.
    if (good.iso_modes != 0) {
      EXPECT_EQ(client.add(clientImage(otherSize), kInfo), TARNIK_FAILED);
    }
    EXPECT_EQ(client.add(clientImage(pixels), good), TARNIK_OK);
  }
  // Fourteen flaws in two rounds make 28 lines. Refusals for a differing size or a surplus frame
  // must not add to these two messages.
  EXPECT_EQ(log.count("invalid input inbuf") + log.count("empty zoom window"), 2 * std::ssize(flaws));
  EXPECT_EQ(client.add(clientImage(pixels), kInfo), TARNIK_FAILED);  // beyond the two announced

  EXPECT_EQ(client.process(pixels), TARNIK_FAILED);  // which cannot be fused
  EXPECT_EQ(client.process(pixels), TARNIK_FAILED);
  // The state is now 2 with both frames held, where the refusal before the first frame reported 1
  // and 0.
  EXPECT_TRUE(log.contains("invalid state: 2 2"));
}

TEST(Interface, FieldOfViewReplacesTheZoomAndCanSwitchToTheTeleTuning) {
  const ScopedProperty flavour("ro.build.flavor", "fenmo"), board("vexa.targetBoard", "22");
  const Nv21Buffer pixels = flatImage({200, 160}, 0);
  __srimage image = clientImage(pixels);
  image.fov_width = 100;
  image.fov_height = 80;
  // The field of view is half the frame, so the zoom becomes 2 in both cases. The tuning still
  // changes between 3.4 and 3.6, so it follows the zoom that was passed in and not its
  // replacement.
  for (const auto& [zoom, tuning] : {std::pair{3.4f, "vendor :22"}, {3.6f, "vendor :24"}}) {
    const LogCapture log;
    {
      // The inner scope releases the client before the log is read.
      const Client client(3);
      for (int i = 0; i < 3; ++i) ASSERT_EQ(client.add(image, {zoom, 100}), TARNIK_OK);
      client.process(flatImage({64, 64}, 0));
    }
    EXPECT_TRUE(log.contains(tuning));
    EXPECT_EQ(log.count("to 2.000000"), 3);
  }
}

TEST(FrameGeometry, CopyWindowHasItsMarginAndStaysInside) {
  __srimage image{};
  image.width = image.zoom_width = image.sensor_width = 4000;
  image.height = image.zoom_height = image.sensor_height = 3000;
  const Size frame{4000, 3000};
  EXPECT_EQ(zoomCropSize(image, frame, 2), (Size{2000, 1500}));
  EXPECT_EQ(copySize(frame, {2000, 1500}), (Size{2224, 1680}));
  // Centred: (4000 - 2224) / 2 = 888 and (3000 - 1680) / 2 = 660. The crop then lies 112 and 90
  // pixels inside the copy.
  EXPECT_EQ(copyWindow(image, {2224, 1680}, true), (Rect{888, 660, 2224, 1680}));
  EXPECT_EQ(centredCrop({2224, 1680}, {2000, 1500}), (Rect{112, 90, 2000, 1500}));
  // A tiny crop still gets a copy of 1200 x 900, three tenths of each side.
  EXPECT_EQ(copySize(frame, {126, 94}), (Size{1200, 900}));
  // A huge request must not overflow when its margin is added. It ends at the frame, with the odd
  // 401 rounded down to 400.
  EXPECT_EQ(copySize({401, 299}, {INT_MAX - 1, 298}), (Size{400, 298}));

  image.fov_width = 2000;
  image.fov_height = 1500;
  image.fov_left = 1100;
  image.fov_top = 700;
  // The copy is centred on the field of view: 1100 + 1000 - 1112 = 988 and 700 + 750 - 840 = 610.
  EXPECT_EQ(copyWindow(image, {2224, 1680}, true), (Rect{988, 610, 2224, 1680}));
  image.fov_left = INT_MAX;
  image.fov_top = INT_MIN;
  // Extreme offsets are held to the frame, at 4000 - 2224 = 1776 on the right and 0 at the top.
  // With false, the offsets are ignored and the copy is centred again.
  EXPECT_EQ(copyWindow(image, {2224, 1680}, true), (Rect{1776, 0, 2224, 1680}));
  EXPECT_EQ(copyWindow(image, {2224, 1680}, false), (Rect{888, 660, 2224, 1680}));
}

TEST(DebugRecord, ReportsTheBurstAndTheLastFramesFaces) {
  const ScopedProperty board("vexa.targetBoard", "3");
  std::array<__srface, 12> faces{};
  faces[0] = {-1000, -1000, 1000, 0, {}};
  faces[1] = {INT_MIN, 0, INT_MAX, INT_MAX, {}};
  faces[2] = {500, 500, -500, -500, {}};
  __srfacelist list{12, faces.data()};
  const Nv21Buffer pixels = flatImage({400, 200}, 0);
  __srimage image = clientImage(pixels);
  image.faces = &list;
  const Client client(5, 7);
  ASSERT_EQ(client.add(image, {2.0f, 100}), TARNIK_OK);  // a window of 200 x 100 in a copy of 240 x 128

  std::array<uint8_t, 330> bytes;
  bytes.fill(0xEE);
  // One byte past the array's start, so the record has to be written without relying on the
  // buffer's alignment. The spare byte after the record shows whether the call writes too far.
  uint8_t* const buffer = bytes.data() + 1;
  EXPECT_EQ(TarnikGetDebugInfo(client.handle, buffer, 327), 0);
  EXPECT_EQ(TarnikGetDebugInfo(client.handle, nullptr, 328), 0);
  EXPECT_EQ(TarnikGetDebugInfo(nullptr, buffer, 328), 0);
  EXPECT_EQ(buffer[0], 0xEE);
  ASSERT_EQ(TarnikGetDebugInfo(client.handle, buffer, 329), 328);

  // The length is explicit because the expected text contains a zero byte, at which a string
  // comparison would stop.
  EXPECT_EQ(std::memcmp(buffer, "VEXA\0a6d5050c\3", 14), 0);
  // Twelve faces were given, and the record holds ten at most.
  EXPECT_EQ(buffer[36], 10);
  std::array<int16_t, 12> edges;
  std::memcpy(edges.data(), buffer + 38, sizeof edges);
  // Face coordinates from -1000 to 1000 span the zoom window, which starts at (20, 14) in the
  // copy. The first face's right edge is 20 + 200 = 220 and its bottom 14 + 50 = 64. The second is
  // clamped to the copy's 240 x 128. The third is inverted, so its right and bottom are raised to
  // its left and top, 170 and 89, which leaves it empty.
  EXPECT_EQ(edges, (std::array<int16_t, 12>{20, 14, 220, 64, 0, 64, 240, 128, 170, 89, 170, 89}));
  // Ten faces of four 16-bit edges end at 38 + 80 = 118. The gaps inside the record keep the
  // caller's bytes, as does the byte after its end.
  for (int at = 118; at <= 328; ++at) {
    const bool isLeftAlone = (at >= 119 && at <= 123) || (at >= 129 && at <= 131) || at == 328;
    EXPECT_EQ(buffer[at], isLeftAlone ? 0xEE : at == 124 || at == 125 ? 5 : 0) << at;
  }

  // A negative count is taken as no faces, and the new frame's list replaces the one before it.
  list.count = -3;
  ASSERT_EQ(client.add(image, {2.0f, 100}), TARNIK_OK);
  EXPECT_EQ(client.debugRecord().faceinfo.num_faces, 0);
}

TEST(DebugRecord, PrintsThePostFilterWithoutItsBlendGains) {
  VexaDebugInfo record = makeDebugRecord(12, 30, 0);
  // Each element holds its own index, so the printed numbers tell which elements were read. The
  // line must end after 55, which leaves elements 56 to 65 unprinted.
  for (uint16_t i = 0; i < 66; ++i) record.enf_postproc_y[i] = i;
  const LogCapture log;
  printDebug(record);
  EXPECT_EQ(log.count("affine_error["), 5);
  EXPECT_TRUE(log.contains("ENF PostProcY: enable=false thr0_sb=[1 2 3 4 5 6 ] slp0_sb [7 "));
  EXPECT_TRUE(log.contains("50 51 ] totalgain =  [52 53 54 55]\n"));
}

}  // namespace
}  // namespace arx::test
