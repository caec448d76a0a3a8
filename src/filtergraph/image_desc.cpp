/*
 * Cuts from one plane the part that matches a tile of another, scaling the tile's ends by the
 * ratio of the sizes.
 */
#include "filtergraph/image_desc.h"

#include <cstdint>

namespace arx::FilterGraph {
namespace {

Range scaledInto(Range area, Range tile, int extent) {
  if (extent <= 0) return {area.start, area.start};
  // Both ends round down alike, so neighbours share their edge: for an area of 0 to 5, tile 3 to 6
  // of 8 gives 1 to 3.
  const auto scale = [&](int at) {
    return area.start + static_cast<int>(int64_t{area.size()} * at / extent);
  };
  return {scale(tile.start), scale(tile.end)};
}

}  // namespace

ImageDesc tilePart(const ImageDesc& desc, const ImageDesc& tiled) {
  const Rect area = desc.calcRect();
  const Rect tile = tiled.calcRect();
  const Range columns = scaledInto(columnsOf(area), columnsOf(tile), tiled.input.right());
  const Range rows = scaledInto(rowsOf(area), rowsOf(tile), tiled.input.bottom());

  ImageDesc part = desc.withCalc({columns.start, rows.start, columns.size(), rows.size()});
  part.input = area;
  return part;
}

}  // namespace arx::FilterGraph
