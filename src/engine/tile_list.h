// A developer's list of tiles. The engine loads it with each burst; no stage reads it.
#pragma once

#include <array>
#include <cstdint>

namespace arx {

struct TileList {
  static constexpr int kMaxTiles = 63;

  int16_t count = -1;  // -1 when there is no valid list
  std::array<std::array<int16_t, 2>, kMaxTiles> tiles{};
};

// From /data/media/0/Vexa/tile_list.txt: a count, then two numbers for each tile.
TileList readTileList();

}  // namespace arx
