// Finds the skin-coloured cells of a frame. A mask holds one byte per cell: 1 for skin, otherwise 0.
#pragma once

#include <cstdint>

#include "image/chroma_lut.h"
#include "image/plane.h"

namespace arx {

inline constexpr int kSkinCellSide = 16;  // luma pixels

// Entries below kSkinLimit mark the colours of skin.
inline constexpr int kSkinLimit = 100;
extern const ChromaLUT skinTable;

// Writes the mean V, U pair of each whole cell of the chroma plane.
void Downsample(ConstPlane<uint8_t> chroma, Plane<uint8_t> means);

// Writes one mask byte for each V, U pair. A colour beyond the table's end is not skin.
void SkinMap(ConstPlane<uint8_t> pairs, Plane<uint8_t> mask, const ChromaLUT& table);

// 3x3 erosion and dilation into another mask. The first and the last row are copied.
void Erode3(ConstPlane<uint8_t> source, Plane<uint8_t> destination);
void Dilate3(ConstPlane<uint8_t> source, Plane<uint8_t> destination);

}  // namespace arx
