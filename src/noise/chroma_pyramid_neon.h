// The NEON forms of the row kernels in chroma_level.cpp and chroma_combine.cpp, which say what each computes.
#pragma once

#include <array>
#include <cstdint>

namespace arx {

// The horizontal sums of five consecutive rows.
using ChromaSumRows = std::array<const uint16_t*, 5>;

// The two rows of a coarser level between which an output row lies, already scaled up horizontally.
struct ChromaRowBlend {
  const int16_t* upper;
  const int16_t* lower;
  int16_t upperWeight;
  int16_t lowerWeight;
};

namespace neon {

int sumChromaRow(const uint8_t* samples, uint16_t* sums, int width);
int predictKeptChromaRow(const ChromaSumRows& sums, uint8_t* prediction, int width);
int predictDroppedChromaRow(const ChromaSumRows& sums, uint8_t* prediction, int width);
int chromaDetailRow(const uint8_t* samples, const uint8_t* prediction, uint8_t* out, int width,
                    uint8_t threshold, bool last);

// These three count pairs of their coarser side.
int decimateChromaRow(const uint8_t* samples, uint8_t* kept, int pairs);
int upscaleChromaRow(const int8_t* detail, int16_t* twice, int pairs);
int upscaleChromaRow(const uint8_t* base, int16_t* fourTimes, int pairs);

int combineChromaRow(const int8_t* detail, ChromaRowBlend half, ChromaRowBlend quarter, uint8_t* out,
                     int width);

}  // namespace neon
}  // namespace arx
