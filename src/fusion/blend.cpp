/*
 * Adds weighted frames into 32-bit sums and turns those sums into pixels. vkt_blendFrame picks the
 * path: seeding, a single pass at kHalfMapStep, or, at other steps, adding over the whole
 * rectangle and then dividing with vkt_normalize. Rows are cut into runs, whose map values are
 * spread to one per byte for the row loops. At other steps, NEON follows the column table instead
 * and leaves the last columns to the runs. The sums must be seeded or cleared before frames are
 * added to them.
 */
#include "fusion/blend.h"

#include <algorithm>

#include "fusion/blend_neon.h"
#include "image/quotient.h"
#include "platform/cpu.h"

namespace arx {
namespace {

// Even, so that no run starts between the two bytes of a chroma pair. It also sizes the stack
// buffers, at 1 KB for each set of 16-bit map values.
constexpr int kBlendChunk = 512;

// The NEON loop returns the column it reached and the plain loop finishes the row: of 20 bytes, 16
// and then 4. Without NEON the plain loop does it all. The next two functions share this scheme.
void seedRow(const uint8_t* samples, uint16_t weight, uint32_t* __restrict sums, int count) {
  int i = 0;
  if constexpr (kHasNeon) i = neon::seedSumRow(samples, weight, sums, count);
  // The factors are promoted to int, where even 255 x 65535 = 16711425 fits.
  for (; i < count; ++i) sums[i] = samples[i] * weight;
}

void accumulateRow(const uint8_t* samples, const uint16_t* weights, uint32_t* __restrict sums, int count) {
  int i = 0;
  if constexpr (kHasNeon) i = neon::accumulateSumRow(samples, weights, sums, count);
  for (; i < count; ++i) sums[i] += samples[i] * weights[i];
}

void divideRow(const uint32_t* sums, const uint16_t* weightSums, uint8_t* __restrict out, int count) {
  int i = 0;
  if constexpr (kHasNeon) i = neon::divideSumRow(sums, weightSums, out, count);
  for (; i < count; ++i) out[i] = pixelQuotient(sums[i], weightSums[i]);
}

// Luma row 6 brings chroma row 3 with it, and row 7 brings none. The height test leaves out a row
// that the chroma plane does not have.
bool hasChromaRow(int y, Accumulators sums) { return y % 2 == 0 && y / 2 < sums.chroma.height; }

// Some bytes of one luma or chroma row, from an even column on.
struct BlendRun {
  bool chroma;
  int x, y;  // in luma pixels
  int count;

  template <typename T>
  T* in(BasicNv21<T> image) const {
    // A chroma pair is two bytes wide and covers two luma columns, so byte column x serves both
    // planes and only the row is halved.
    return chroma ? &image.chroma.at(x, y / 2) : &image.luma.at(x, y);
  }

  // Gives each byte its map value.
  void spread(ConstPlane<uint16_t> map, int mapStep, uint16_t* values) const {
    spreadMapRow(map, mapStep, {x, y}, count, chroma ? MapSpread::kByPair : MapSpread::kByColumn, values);
  }
};

template <typename Visit>
void forEachRun(Rect rect, Accumulators sums, Visit visit) {
  for (int y = rect.top; y < rect.bottom(); ++y) {
    for (const bool chroma : {false, true}) {
      if (chroma && !hasChromaRow(y, sums)) continue;
      // A row of 1200 bytes becomes runs of 512, 512 and 176.
      for (int x = rect.left; x < rect.right(); x += kBlendChunk) {
        visit(BlendRun{chroma, x, y, std::min(kBlendChunk, rect.right() - x)});
      }
    }
  }
}

void seedSums(const BlendPass& pass, Rect rect) {
  const auto seed = [&](ConstPlane<uint8_t> samples, Plane<uint32_t> sums, int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
      // One weight serves the whole frame, so no map row has to be spread.
      seedRow(&samples.at(rect.left, y), pass.weights.at(0, 0), &sums.at(rect.left, y), rect.width);
    }
  };
  seed(pass.frame.luma, pass.sums.luma, rect.top, rect.bottom());
  seed(pass.frame.chroma, pass.sums.chroma, rect.top / 2, rect.bottom() / 2);
}

void accumulate(const BlendPass& pass, Rect rect, int mapStep) {
  forEachRun(rect, pass.sums, [&](BlendRun run) {
    alignas(kCacheLineBytes) uint16_t weights[kBlendChunk];
    run.spread(pass.weights, mapStep, weights);
    accumulateRow(run.in(pass.frame), weights, run.in(pass.sums), run.count);
  });
}

// Hands the whole groups of each row to the table-driven NEON loops, and returns the columns that remain:
//   loops(luma run, chroma run or null, first map value, first table entry, groups)
template <typename Loops>
Rect followTable(Rect rect, Accumulators sums, ConstPlane<uint16_t> map, const MapStepping& stepping,
                 Loops loops) {
  // A width of 30 gives 3 groups and 24 finished columns; the returned rectangle holds the other
  // 6. As whole groups are 8 wide, its left stays even.
  const int groups = rect.width / neon::kBlendGroup, done = groups * neon::kBlendGroup;
  // Only the first column is looked up. From there the table moves the map pointer, so the table
  // must be entered at rect.left as well.
  const int firstColumn = mapIndexOf(rect.left, stepping.step, map.width);
  for (int y = rect.top; y < rect.bottom(); ++y) {
    const BlendRun luma{false, rect.left, y, done}, chroma{true, rect.left, y, done};
    loops(luma, hasChromaRow(y, sums) ? &chroma : nullptr,
          &map.at(firstColumn, mapIndexOf(y, stepping.step, map.height)), &stepping.colOffsets[rect.left],
          groups);
  }
  return {rect.left + done, rect.top, rect.width - done, rect.height};
}

void accumulateAtAnyStep(const BlendPass& pass, Rect rect) {
  if constexpr (kHasNeon) {
    rect = followTable(
        rect, pass.sums, pass.weights, pass.stepping,
        [&](BlendRun luma, const BlendRun* chroma, const uint16_t* weights, const int32_t* offsets,
            int groups) {
          if (chroma) {
            neon::blend_neonasm_ycloops(luma.in(pass.sums), luma.in(pass.frame), weights, offsets, groups,
                                        chroma->in(pass.sums), chroma->in(pass.frame));
          } else {
            neon::blend_neonasm_yloops(luma.in(pass.sums), luma.in(pass.frame), weights, offsets, groups);
          }
        });
  }
  // Takes the columns that did not fill a group, at most 7 of them, or the whole rectangle without
  // NEON. A remaining width of 0 visits nothing.
  accumulate(pass, rect, pass.stepping.step);
}

}  // namespace

void fillColumnOffsets(std::span<int32_t> colOffsets, int mapStep, int mapWidth) {
  for (int x = 0; x < std::ssize(colOffsets); ++x) {
    // Where the map index goes from 3 to 4 the entry is 2, and where it stays the same the entry
    // is 0. The size is made an int so that the product is signed.
    colOffsets[x] =
        int{sizeof(uint16_t)} * (mapIndexOf(x + 1, mapStep, mapWidth) - mapIndexOf(x, mapStep, mapWidth));
  }
}

void vkt_blendFrame(const BlendPass& pass, Rect rect) {
  if (rect.empty()) return;
  // Seeding overwrites the sums and returns before the weight sum is looked at, so a pass with
  // `init` set does not divide.
  if (pass.init) return seedSums(pass, rect);

  const bool divide = !pass.weightSum.empty();
  if (pass.stepping.step == kHalfMapStep) {
    return divide ? vkt_blendFrameNormalizeNeon_SF16(pass, rect) : vkt_blendFrameNeon_SF16(pass, rect);
  }
  // The whole rectangle of the frame has been read before the division writes its first pixel,
  // which is what lets `output` be `frame` on this path.
  accumulateAtAnyStep(pass, rect);
  if (divide) vkt_normalize(pass.sums, pass.weightSum, pass.output, rect, pass.stepping);
}

void vkt_blendFrameNeon_SF16(const BlendPass& pass, Rect rect) { accumulate(pass, rect, kHalfMapStep); }

// A run is divided while its sums are in the cache, and is read whole before it is written.
void vkt_blendFrameNormalizeNeon_SF16(const BlendPass& pass, Rect rect) {
  forEachRun(rect, pass.sums, [&](BlendRun run) {
    alignas(kCacheLineBytes) uint16_t mapValues[kBlendChunk];
    run.spread(pass.weights, kHalfMapStep, mapValues);
    accumulateRow(run.in(pass.frame), mapValues, run.in(pass.sums), run.count);
    // The weights are used up by now, so the same buffer takes the divisors.
    run.spread(pass.weightSum, kHalfMapStep, mapValues);
    divideRow(run.in(pass.sums), mapValues, run.in(pass.output), run.count);
  });
}

void vkt_normalize(Accumulators sums, ConstPlane<uint16_t> weightSum, Nv21 output, Rect rect,
                   const MapStepping& stepping) {
  if (rect.empty()) return;
  if constexpr (kHasNeon) {
    // At kHalfMapStep the table may be empty, as it is in the default stepping, so it must not be
    // indexed.
    if (stepping.step != kHalfMapStep) {
      rect = followTable(
          rect, sums, weightSum, stepping,
          [&](BlendRun luma, const BlendRun* chroma, const uint16_t* divisors, const int32_t* offsets,
              int groups) {
            if (chroma) {
              neon::normalize_croma_loop_asm(chroma->in(sums), chroma->in(output), divisors, offsets, groups);
            }
            neon::normalize_luma_loop_asm(luma.in(sums), luma.in(output), divisors, offsets, groups);
          });
    }
  }
  forEachRun(rect, sums, [&](BlendRun run) {
    alignas(kCacheLineBytes) uint16_t weightSums[kBlendChunk];
    run.spread(weightSum, stepping.step, weightSums);
    divideRow(run.in(sums), weightSums, run.in(output), run.count);
  });
}

}  // namespace arx
