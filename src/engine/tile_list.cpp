#include "engine/tile_list.h"

#include <cstdio>

#include "platform/log.h"
#include "platform/system.h"
#include "runtime/text.h"

namespace arx {

TileList readTileList() {
  const File file = openFile(devicePath("/data/media/0/Vexa/tile_list.txt"), "r");
  if (!file) {
    VEXA_LOG(kInfo, kTagVexa, "No tile list config file");
    return {};
  }
  TileList list;
  int count = 0;
  bool isReadable = std::fscanf(file.get(), "%d", &count) == 1;
  if (count < 0 || count > TileList::kMaxTiles) return {};
  for (int i = 0; i < count && isReadable; ++i) {
    isReadable = std::fscanf(file.get(), "%hd%hd", &list.tiles[i][0], &list.tiles[i][1]) == 2;
  }
  if (!isReadable) {
    VEXA_LOG(kError, kTagVexa, "Error reading tile list config file");
    return {};
  }
  list.count = static_cast<int16_t>(count);
  return list;
}

}  // namespace arx
