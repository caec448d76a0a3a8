// The target board: the number that selects a device's tuning set and its engine.
#pragma once

#include <optional>

namespace arx {

inline constexpr int kLastTargetBoard = 36;

struct TargetBoard {
  int number = 0;
  bool hasFieldOfView = false;  // a dual camera, whose frames carry a field-of-view window
};

// From the build flavour and the chip name, unless "vexa.targetBoard" names a board.
// Nothing when that is out of range.
std::optional<TargetBoard> chooseTargetBoard(int hdrMode);

// The tuning of a dual camera's tele lens for that of its wide lens; any other board stays.
int teleCameraBoard(int board);

}  // namespace arx
