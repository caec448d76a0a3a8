/*
 * Picks a board number from system properties and the HDR mode. chooseTargetBoard matches the
 * build flavour and chip name by prefix against an ordered table, takes one of the entry's two
 * numbers, lets a property replace it, and accepts only 0 to kLastTargetBoard. teleCameraBoard is
 * a separate mapping that works on the number alone.
 */
#include "interface/target_board.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "image/fixed_point.h"
#include "platform/log.h"
#include "platform/system.h"

namespace arx {
namespace {

struct Device {
  std::string_view flavourPrefix;
  std::string_view chipPrefix;
  int board;
  int hdrBoard;
  bool hasFieldOfView = false;
};

// The first that matches counts.
constexpr Device kDevices[] = {
    {"virmo", "", 4, 5},   {"yub", "", 4, 5},           {"dolwe", "orvane8", 10, 11},
    {"dolwe", "", 9, 9},   {"fenmo", "", 16, 16, true}, {"kastuvelo", "", 32, 32},
    {"tuk5", "", 36, 36},  {"mavo", "orvane8", 7, 8},   {"mavo", "", 6, 6},
    {"sibu", "", 2, 3},    {"qv", "orvane5", 1, 1},     {"qv", "", 0, 0},
    {"w3e", "", 29, 29},   {"w3u", "", 29, 29},         {"e2k", "", 29, 29},
    {"nulto", "", 32, 32},
};
constexpr Device kOtherDevice{"", "", 12, 12};  // "kastu" and "balteno" among them

// An empty chip prefix matches every chip, so an entry that names a chip must stand before the
// general one of its flavour: "mavo" on an "orvane8" chip gets 7 or 8, and on others 6.
const Device& findDevice(std::string_view flavour, std::string_view chip) {
  for (const Device& device : kDevices) {
    if (flavour.starts_with(device.flavourPrefix) && chip.starts_with(device.chipPrefix)) return device;
  }
  return kOtherDevice;
}

}  // namespace

std::optional<TargetBoard> chooseTargetBoard(int hdrMode) {
  std::string chip = systemProperty("ro.chipname");
  if (chip.empty()) chip = "orvane7k";
  const std::string flavour = systemProperty("ro.build.flavor");
  const Device& device = findDevice(flavour, chip);

  int board = hdrMode < 1 ? device.board : device.hdrBoard;
  // Replaces only the number; hasFieldOfView still comes from the device. Text without a leading
  // number reads as 0.
  if (const std::string chosen = systemProperty("vexa.targetBoard"); !chosen.empty()) {
    board = saturate<int>(std::strtoll(chosen.c_str(), nullptr, 10));
    VEXA_LOG(kDebug, kTagInterface, "Setting targetBoard from property: %d", board);
  }
  VEXA_LOG(kDebug, kTagInterface, "%s %s targetBoard %d -> %d", flavour.c_str(), chip.c_str(), hdrMode,
           board);
  if (board < 0 || board > kLastTargetBoard) {
    VEXA_LOG(kError, kTagInterface, "%s: Invalid target board %d\n", __func__, board);
    return std::nullopt;
  }
  return TargetBoard{board, device.hasFieldOfView};
}

int teleCameraBoard(int board) {
  if (board == 22 || board == 23) return 24;
  return board == 39 || board == 40 ? 41 : board;
}

}  // namespace arx
