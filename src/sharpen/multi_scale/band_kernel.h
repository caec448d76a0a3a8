// The multi-scale enhancement of one band of rows.
//
// Three blur levels split the luma into two detail bands; each gets a gain per pixel and is added back.
// Every stage keeps only the few rows that the next one reads, so the work stays in the cache, and a band
// depends on nothing but the source, of which it reads five rows above and below its own.
#pragma once

#include <cstdint>

#include "image/chroma_lut.h"
#include "image/plane.h"
#include "sharpen/modulation.h"
#include "tuning/parameters.h"

namespace arx {

// The job of one band, which spans the frame's width.
struct EdgeMultiScaleBand {
  ConstNv21 source;
  Plane<uint8_t> destination;
  WeightSumMap weightSum;
  const ChromaLUT& chromaLut;
  const MultiScaleSharpenParams& params;
  Plane<int16_t> scratch;  // of bandScratchSize, and the band's own while it runs
  int bandTop;
  int bandHeight;
};

Size bandScratchSize(int frameWidth);

// The template arguments are the HaloTerms; <0, 0, 2, 1> and <-1, 4, 2, 2> exist.
template <int A, int B, int C, int D>
void EdgeSharpenSepMultiScale_process_MA(const EdgeMultiScaleBand& band);

}  // namespace arx
