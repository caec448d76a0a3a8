/*
 * Compares the MotionMap and NoiseMap graphs with their models over a range of sizes, parameters
 * and tilings, and pins some results to values worked out by hand. motionMapOf and noiseMapOf
 * build a graph for one input, bind the planes, run it and return the map. They report a failed
 * run with EXPECT_OK, because the fatal assertions of googletest cannot be used in a function that
 * returns a value.
 */
#include <algorithm>

#include "filtergraph/graphs/motion_map.h"
#include "filtergraph/graphs/noise_map.h"
#include "support/denoise_model.h"
#include "support/graph_runner.h"
#include "support/status.h"

namespace arx::test {
namespace {

using namespace FilterGraph;

PlaneBuffer<uint8_t> motionMapOf(ConstPlane<uint16_t> weightSum, Size size, const MotionMapParams& params,
                                 const Tiling& tiling = {}) {
  // The fill makes cells that no tile has written stand out against the expected map.
  auto map = flatPlane(size, 0xEE);
  MotionMap graph(descOf(weightSum), descOf(map), params);
  bindInput(graph, kTagWeightSum, weightSum);
  bindOutput(graph, kTagMotionMap, map);
  EXPECT_OK(runGraph(graph, size, tiling));
  return map;
}

PlaneBuffer<uint8_t> noiseMapOf(ConstPlane<uint8_t> luma, Rect crop, Size size, const NoiseMapParams& params,
                                const Tiling& tiling = {}) {
  auto map = flatPlane(size, 0xEE);
  const ImageDesc lumaDesc = descOf(luma).withCalc(crop);
  NoiseMap graph(lumaDesc, descOf(map), params);
  // The crop travels in the descriptor, while the data pointer stays at the start of the whole
  // plane, so the rows keep their full stride.
  graph.set(kTagLuma, lumaDesc, luma.data, graph.inputs);
  bindOutput(graph, kTagNoiseMap, map);
  EXPECT_OK(runGraph(graph, size, tiling));
  return map;
}

TEST(MotionMap, EqualsTheModel) {
  // Some cases sit at the limits of the arithmetic. 4000 x 30 is 120000, beyond the largest
  // uint16_t, 65535. With one frame, refWeight x frameCount equals refWeight, which leaves no
  // range between the two to scale by.
  const struct {
    const char* what;
    Size map;
    // The weight sum is this many times as wide and as high as the map.
    int step;
    int highestSum;
    MotionMapParams params;
  } kCases[] = {
      {"as the engine runs it", {43, 18}, 2, 800, {.refWeight = 204, .frameCount = 3}},
      {"eight bits", {43, 9}, 1, 800, {.refWeight = 204, .frameCount = 3, .sevenBit = false}},
      {"a scale above 1", {19, 5}, 2, 12, {.refWeight = 3, .frameCount = 3, .sevenBit = false}},
      {"a product beyond 32 bits", {19, 5}, 2, 65535, {.refWeight = 1, .frameCount = 2}},
      {"a cap beyond the largest sum", {19, 5}, 2, 65535, {.refWeight = 4000, .frameCount = 30}},
      {"no span", {9, 1}, 2, 800, {.refWeight = 204, .frameCount = 1}},
      {"radial", {61, 50}, 1, 800, {.refWeight = 204, .frameCount = 3, .radial = true}},
      {"radial, losing all at the sides",
       {139, 16},
       2,
       800,
       {.refWeight = 99, .frameCount = 3, .radial = true}},
      {"radial, too low to have a centre",
       {40, 15},
       2,
       800,
       {.refWeight = 99, .frameCount = 3, .radial = true}},
  };
  ChromaLUT hueTable;
  std::ranges::generate(hueTable, [random = Random(1)]() mutable { return random.between(0, 255); });

  for (const auto& c : kCases) {
    const auto weightSum =
        randomPlane<uint16_t>({c.step * c.map.width, c.step * c.map.height}, 2, 0, c.highestSum);
    auto chroma = randomPlane({2 * c.map.width, c.map.height}, 3);
    std::fill_n(chroma.row(0), 4, 255);  // nearest to a cell beyond the table
    // A copy, because the cases are const. It refers to the table and the chroma plane, so both
    // have to live until the last tiling has run.
    MotionMapParams params = c.params;
    params.hueTable = &hueTable;
    params.chroma = chroma;
    const auto expected = modelMotionMap(weightSum, c.map, params);
    for (const Tiling& tiling : kTilings) {
      EXPECT_TRUE(samePlane(motionMapOf(weightSum, c.map, params, tiling), expected))
          << c.what << ", " << tiling;
    }
  }
}

TEST(MotionMap, WorkedValues) {
  ChromaLUT hueTable;
  const auto mapOf = [&](Size size, uint16_t weightSum, uint8_t hue, bool radial) {
    hueTable.fill(hue);
    const auto chroma = flatPlane({2 * size.width, size.height}, 128);
    return motionMapOf(flatPlane<uint16_t>(size, weightSum), size, {&hueTable, chroma, 204, 3, radial});
  };
  // With three frames of weight 204, a sum of 204 gives 0 and the full 612 gives 253. At 408, a
  // hue entry of 128 gives 74, about half of the 147 that 255 gives.
  EXPECT_EQ(mapOf({8, 2}, 204, 255, false).at(0, 0), 0);
  EXPECT_EQ(mapOf({8, 2}, 408, 128, false).at(0, 0), 74);
  EXPECT_EQ(mapOf({8, 2}, 408, 255, false).at(0, 0), 147);
  EXPECT_EQ(mapOf({8, 2}, 612, 255, false).at(0, 0), 253);

  const auto radial = mapOf({960, 540}, 612, 128, true);
  // The centre keeps the 127 that a hue entry of 128 leaves of 253, and the corner falls to 59.
  EXPECT_EQ(radial.at(480, 270), 127);
  EXPECT_EQ(radial.at(0, 0), 59);
}

TEST(NoiseMap, EqualsTheModel) {
  const struct {
    const char* what;
    // The part of the luma that the map covers. Its size may differ from the map's: 36 x 20 is
    // enlarged to 54 x 30, by 1.5 each way.
    Rect crop;
    Size map;
    NoiseMapParams params;
  } kCases[] = {
      {"the whole frame", {0, 0, 52, 30}, {52, 30}, {{90, 300}, 4096, 20}},
      {"a map narrower than the luma's rows", {0, 0, 38, 22}, {38, 22}, {{510, 2040}, 3001, 127}},
      {"an enlarged crop", {6, 4, 36, 20}, {54, 30}, {{200, 150}, 9000, 60}},
      {"a shifted crop", {12, 8, 40, 22}, {40, 22}, {{200, 600}, 2048, 100}},
      {"a gain and a limit with their top bits set", {0, 0, 52, 30}, {52, 30}, {{510, 2040}, 65535, 200}},
  };
  const auto luma = randomPlane({52, 30}, 4);
  for (const auto& c : kCases) {
    const auto expected = modelNoiseMap(luma, c.crop, c.map, c.params);
    for (const Tiling& tiling : kTilings) {
      EXPECT_TRUE(samePlane(noiseMapOf(luma, c.crop, c.map, c.params, tiling), expected))
          << c.what << ", " << tiling;
    }
  }
}

TEST(NoiseMap, HoldsGrainButNoEdges) {
  const Size size{32, 16};
  const NoiseMapParams params{{40, 80}, 4096, 127};
  auto luma = makePlane(size, [](int x, int) { return x < 10 ? 30 : 200; });
  // 128 stands for no noise, so the step from 30 to 200 must leave no trace on either side.
  EXPECT_TRUE(samePlane(noiseMapOf(luma, luma.bounds(), size, params), flatPlane(size, 128)));

  // The pixel is 12 columns from the step. Of its 16 extra levels the low-pass holds 1 and the
  // noise the other 15, well below the limit of 127.
  luma.at(22, 8) += 16;  // its two-level low-pass keeps a 16th
  EXPECT_EQ(noiseMapOf(luma, luma.bounds(), size, params).at(22, 8), 128 + 15);
}

}  // namespace
}  // namespace arx::test
