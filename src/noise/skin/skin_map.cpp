/*
 * Turns interleaved V, U chroma into a skin mask with one byte per cell, in steps that share no
 * state. Downsample averages the chroma of a cell, and SkinMap looks that mean up in a table such
 * as skinTable, which is built at compile time. Erode3 and then Dilate3, which run the same
 * sliding 3x3 loop with different operators, clean the mask.
 */
#include "noise/skin/skin_map.h"

#include <algorithm>
#include <array>
#include <functional>

#include "image/fixed_point.h"

namespace arx {
namespace {

constexpr int kSkinCellChromaRows = kSkinCellSide / 2;
constexpr int kSkinCellPairBits = 6;  // a cell has 64 pairs

constexpr ChromaLUT makeSkinTable() {
  // The skin tones, in table cells: for each V, a run of U.
  constexpr struct {
    int v, firstU, lastU;
  } kTones[] = {{34, 30, 31}, {35, 28, 30}, {36, 27, 30}, {37, 26, 29},
                {38, 25, 29}, {39, 25, 28}, {40, 26, 28}};
  constexpr uint8_t kSkinEntry = 38;

  ChromaLUT table{};
  table.fill(kChromaLutNeutral);
  for (const auto& run : kTones) {
    for (int u = run.firstU; u <= run.lastU; ++u) table[run.v * kChromaLutSide + u] = kSkinEntry;
  }
  return table;
}

// Works by columns: a 3x3 result joins three column results, and a step to the right computes just
// one new one. Beyond the left and right edges the edge column is repeated. The source must be
// another plane, since later windows still read the pixels just passed.
template <typename Combine>
void combineMask3x3(ConstPlane<uint8_t> source, Plane<uint8_t> destination, Combine combine) {
  if (source.empty()) return;
  for (const int y : {0, source.height - 1}) copyPlane(source.rows(y, 1), destination.rows(y, 1));
  for (int y = 1; y < source.height - 1; ++y) {
    const auto column = [&](int x) {
      return combine(combine(source.at(x, y - 1), source.at(x, y)), source.at(x, y + 1));
    };
    uint8_t left = column(0), centre = left;
    for (int x = 0; x < source.width; ++x) {
      const uint8_t right = column(std::min(x + 1, source.width - 1));
      destination.at(x, y) = combine(combine(left, centre), right);
      left = centre;
      centre = right;
    }
  }
}

}  // namespace

constexpr ChromaLUT skinTable = makeSkinTable();

void Downsample(ConstPlane<uint8_t> chroma, Plane<uint8_t> means) {
  for (int row = 0; row < chroma.height / kSkinCellChromaRows; ++row) {
    for (int column = 0; column < chroma.width / kSkinCellSide; ++column) {
      const uint8_t* cell = &chroma.at(column * kSkinCellSide, row * kSkinCellChromaRows);
      // Eight bytes of 255 add up to 2040, well within 16 bits.
      std::array<uint16_t, kSkinCellSide> sums{};
      for (int y = 0; y < kSkinCellChromaRows; ++y) {
        for (int x = 0; x < kSkinCellSide; ++x) sums[x] += cell[y * chroma.stride + x];
      }
      // V lies at the even bytes and U at the odd ones, so a channel adds every second column sum.
      for (int channel = 0; channel < 2; ++channel) {
        int sum = 0;
        for (int x = channel; x < kSkinCellSide; x += 2) sum += sums[x];
        means.at(2 * column + channel, row) = static_cast<uint8_t>(roundShift(sum, kSkinCellPairBits));
      }
    }
  }
}

void SkinMap(ConstPlane<uint8_t> pairs, Plane<uint8_t> mask, const ChromaLUT& table) {
  for (int y = 0; y < pairs.height; ++y) {
    for (int x = 0; x < pairs.width / 2; ++x) {
      const int row = roundShift(pairs.at(2 * x, y), kChromaLutCellBits);
      const int column = roundShift(pairs.at(2 * x + 1, y), kChromaLutCellBits);
      const int index = row * kChromaLutSide + column;
      // The bounds test comes first, so that the table is not read past its end.
      mask.at(x, y) = index < std::ssize(table) && table[index] < kSkinLimit;
    }
  }
}

void Erode3(ConstPlane<uint8_t> source, Plane<uint8_t> destination) {
  combineMask3x3(source, destination, std::bit_and<uint8_t>());
}

void Dilate3(ConstPlane<uint8_t> source, Plane<uint8_t> destination) {
  combineMask3x3(source, destination, std::bit_or<uint8_t>());
}

}  // namespace arx
