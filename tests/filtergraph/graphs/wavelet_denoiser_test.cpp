/*
 * Runs the wavelet denoising graphs on synthetic pictures and compares their luma, low pass and S
 * edge with those of a plain model. denoise() puts the denoiser into an ad hoc graph with extra
 * nodes that bring its inner edges out to planes, modelled() computes the same planes, and
 * expectModel() compares the two over margins and tilings. Other tests need no model: the luma
 * must come back when nothing is shrunk, a flat image must stay flat, and more grain must go where
 * the motion value is lower. The last test checks the two motion parameter nodes by themselves.
 */
#include "filtergraph/graphs/wavelet_denoiser.h"

#include <array>
#include <utility>

#include "filtergraph/nodes/multi_scale_tags.h"
#include "filtergraph/nodes/wavelet/reconstruct.h"
#include "filtergraph/pointwise_node.h"
#include "support/denoise_model.h"
#include "support/graph_runner.h"
#include "support/status.h"

namespace arx::test {
namespace {

using namespace FilterGraph;

using SixPairs = std::array<ShrinkPairs, 6>;
constexpr int kEnfLevels = 0;  // stands for addEnfWaveletDenoiser among the level counts

// In each row the second and third pair repeat one number, so the variation lies in the first
// pair. The graph with a level count takes the first three rows, the ENF graph all six.
constexpr SixPairs kConstantSlopes{{{{60, 200}, {230, 230}, {64, 64}},
                                    {{150, 700}, {200, 200}, {90, 90}},
                                    {{20, 70}, {256, 256}, {128, 128}},
                                    {{30, 30}, {100, 100}, {20, 20}},
                                    {{90, 10}, {180, 180}, {300, 300}},
                                    {{45, 120}, {240, 240}, {0, 0}}}};
// Up to the steepest slopes whose sums still fit 16 bits.
constexpr SixPairs kBlendedSlopes{{{{2100, 40}, {512, 250}, {0, 1024}},
                                   {{9000, 100}, {512, 77}, {1024, 1024}},
                                   {{5, 90}, {200, 200}, {301, 17}},
                                   {{70, 300}, {100, 255}, {99, 33}},
                                   {{250, 9}, {300, 31}, {10, 200}},
                                   {{0, 500}, {0, 256}, {256, 0}}}};
constexpr SixPairs kAmplifying{{{{32767, 900}, {9000, 3000}, {-700, 32767}},
                                {{-500, 8000}, {-32768, 20000}, {-3000, 40}},
                                {{300, 300}, {32767, 32767}, {-32768, -32768}},
                                {{-32768, 32767}, {700, -700}, {5000, 1}},
                                {{100, 2000}, {1000, 30000}, {-1, -20000}},
                                {{-9, -9}, {32767, 600}, {-32768, 32767}}}};

// Passes the value through. In a PointwiseNode it gives an inner edge of the denoiser a node to
// end in, whose result can be bound to a plane.
template <typename T>
struct CopyFormula {
  T operator()(T value) const { return value; }
};

// Grain on the left, for the rising part of the curves; on the right black and white cells of growing size,
// for the largest bands.
PlaneBuffer<uint8_t> testLuma(Size size) {
  Random random(size.width);
  return makePlane(size, [&](int x, int y) {
    // The grain widens with the row. The remainder keeps its sign and stays within -99 to 99, so
    // the result lies in 1 to 199 and fits the byte.
    if (x < size.width / 2) return 100 + random.between(-y, y) % 100;
    // Cells of 1, 2, 4 and 8 pixels, eight rows for each size, starting over after 32 rows. In row
    // 17 cellBits is 2, so the colour changes every 4 columns.
    const int cellBits = y / 8 % 4;
    return ((x >> cellBits) ^ (y >> cellBits)) & 1 ? 255 : 0;
  });
}

// Half the size, rounded down: a 7 by 5 luma gets a 3 by 2 map, so its last column and row have no
// motion value of their own.
PlaneBuffer<uint8_t> testMotion(Size size) { return randomPlane({size.width / 2, size.height / 2}, 7); }

struct Denoised {
  PlaneBuffer<uint8_t> luma;
  ModelPlane lowPass, edgeS;  // the latter through ReconstructDownshift
};

// With the margin of a graph around the denoiser.
Denoised denoise(ConstPlane<uint8_t> luma, ConstPlane<uint8_t> motion, const SixPairs& pairs, int levels,
                 const Tiling& tiling = {}, int margin = kWaveletDenoiserReach) {
  const Size size = luma.size();
  Denoised out{flatPlane(size, 0), flatPlane<int16_t>(size, 0), flatPlane<int16_t>(size, 0)};
  AdHocGraph graph(ImageDesc::of(size).withMargin(margin), [&](Graph& self, const ImageDesc& tile) {
    const WaveletDenoiserEdges edges =
        levels == kEnfLevels ? addEnfWaveletDenoiser(self, tile, motion, pairs)
                             : addWaveletDenoiser(self, tile, motion, std::span(pairs).first<3>(), levels);
    // The names given to these nodes are the ones that addOutputEdge refers to below, so both
    // lists must stay in step.
    edges.denoised->addNode(self.addNode<PointwiseNode<CopyFormula<uint8_t>>>("Luma", tile));
    edges.lowPass->addNode(self.addNode<PointwiseNode<CopyFormula<int16_t>>>("LowPass", tile));
    edges.detailS->addNode(self.addNode<ReconstructDownshift>("EdgeS", tile));
    self.addOutputEdge<uint8_t>(tile, kTagEnhancedLuma, "Luma");
    self.addOutputEdge<int16_t>(tile, kTagLowPass, "LowPass");
    self.addOutputEdge<int16_t>(tile, kTagEdgeS, "EdgeS");
  });
  bindInput(graph, kTagLuma, luma);
  bindOutput(graph, kTagEnhancedLuma, out.luma);
  bindOutput(graph, kTagLowPass, out.lowPass);
  bindOutput(graph, kTagEdgeS, out.edgeS);
  EXPECT_OK(runGraph(graph, size, tiling));
  return out;
}

// The model, on the luma and the map grown by `border` and cut back to the luma.
Denoised modelled(ConstPlane<uint8_t> luma, ConstPlane<uint8_t> motion, const SixPairs& pairs, int levels,
                  int border) {
  // The map has half the resolution, so half the border keeps it aligned with the luma. That holds
  // only for an even border.
  const auto grownLuma = grownPlane(luma, border, border),
             grownMotion = grownPlane(motion, border / 2, border / 2);
  const ModelDenoised model =
      levels == kEnfLevels
          ? modelEnfWaveletDenoiser(grownLuma, grownMotion, pairs)
          : modelWaveletDenoiser(grownLuma, grownMotion, std::span(pairs).first<3>(), levels);
  const Rect picture{border, border, luma.width, luma.height};
  return {copyOf(model.luma.window(picture)), copyOf(model.lowPass.window(picture)),
          makePlane<int16_t>(luma.size(), [&](int x, int y) {
            // Adding 2 before the shift rounds to the nearest quarter, halves going up: 5 gives 1,
            // 6 gives 2 and -6 gives -1. ReconstructDownshift has to do the same in the graph.
            return (model.detailS.at(x + border, y + border) + 2) >> 2;
          })};
}

// Without a margin every plane repeats its own border; with the reach of the levels, the luma's.
void expectModel(Size size, const SixPairs& pairs, int levels, std::span<const Tiling> tilings) {
  const auto luma = testLuma(size), motion = testMotion(size);
  for (const int margin : {0, kWaveletDenoiserReach}) {
    // The tiling has no say in the model, so one result per margin serves for all tilings.
    const Denoised model = modelled(luma, motion, pairs, levels, margin > 0 ? kModelBorder : 0);
    for (const Tiling& tiling : tilings) {
      SCOPED_TRACE(testing::Message()
                   << size << ", " << levels << " levels, margin " << margin << ", " << tiling);
      const Denoised actual = denoise(luma, motion, pairs, levels, tiling, margin);
      EXPECT_TRUE(samePlane(actual.luma, model.luma));
      EXPECT_TRUE(samePlane(actual.lowPass, model.lowPass));
      EXPECT_TRUE(samePlane(actual.edgeS, model.edgeS));
    }
  }
}

TEST(WaveletDenoiser, EqualsTheModelWhateverTheTiles) {
  for (const int levels : {1, 2, 3, kEnfLevels}) {
    for (const Size size : {Size{2, 2}, Size{7, 5}, Size{70, 26}}) {
      expectModel(size, kConstantSlopes, levels, kTilings);
    }
  }
  constexpr Tiling kNarrowAndOdd[] = {{8, 1, 0, 0x80}, {3, 2, 0, 0x7F, 1}};
  expectModel({58, 14}, kBlendedSlopes, 3, kNarrowAndOdd);
}

TEST(WaveletDenoiser, EqualsTheModelWhateverTheCurves) {
  // A single tile takes the tiling out of the question, so a mismatch here points at the
  // arithmetic.
  constexpr Tiling kWhole[] = {{1, 1, 0, 0xA5}};
  for (const int levels : {3, kEnfLevels}) {
    for (const SixPairs& pairs : {kBlendedSlopes, kAmplifying}) expectModel({62, 40}, pairs, levels, kWhole);
  }
}

// Up to the edges with the reach of the levels as the margin; without one, only where no plane's own border
// is in reach.
TEST(WaveletDenoiser, GivesTheLumaBackWhenNothingIsShrunk) {
  const Size size{50, 40};
  const auto luma = randomPlane(size, 3), motion = testMotion(size);
  constexpr int kReach = kWaveletDenoiserReach;
  for (const int levels : {1, 2, 3}) {
    // Without a margin the compared window loses kReach on all four sides, so the picture must
    // stay larger than twice the reach or nothing would be compared.
    for (const auto& [margin, inside] :
         {std::pair{kReach, Rect::of(size)},
          {0, Rect{kReach, kReach, size.width - 2 * kReach, size.height - 2 * kReach}}}) {
      EXPECT_TRUE(
          samePlane(denoise(luma, motion, {}, levels, {}, margin).luma.window(inside), luma.window(inside)))
          << levels << " levels, margin " << margin;
    }
  }
}

TEST(WaveletDenoiser, KeepsAFlatImageFlat) {
  const Size size{22, 12};
  for (const int levels : {1, 2, 3, kEnfLevels}) {
    for (const uint8_t grey : {0, 77, 255}) {
      const auto luma = flatPlane(size, grey);
      EXPECT_TRUE(samePlane(denoise(luma, testMotion(size), kBlendedSlopes, levels).luma, luma)) << levels;
    }
  }
}

TEST(WaveletDenoiser, RemovesMoreGrainWhereFewerFramesFused) {
  const Size size{40, 32};
  const auto truth = flatPlane(size, 120), luma = randomPlane(size, 5, 110, 130);
  const auto psnrAt = [&](uint8_t motion) {
    return psnr(denoise(luma, flatPlane({20, 16}, motion), kConstantSlopes, 3).luma, truth);
  };
  // PSNR is in decibels, so 3 more means half the mean squared error. Motion 127 has to halve it,
  // and motion 0 has to halve it again.
  EXPECT_GT(psnrAt(127), psnr(luma, truth) + 3);
  EXPECT_GT(psnrAt(0), psnrAt(127) + 3);
}

TEST(MotionParam, RowsFollowTheMotionMap) {
  const Size size{512, 4};
  // One map row rises from 0 to 255 and the other falls, so all 256 motion values occur, at
  // different places in the row.
  const auto motion = makePlane({256, 2}, [](int x, int y) { return y == 0 ? x : 255 - x; });

  // Writes the rows of its parameter node.
  struct ShowParam : Node {
    using Node::Node;
    // Two picture rows share a map row, so the parameter is read at the even one: rows 2 and 3
    // both show row 2.
    void operator()(Range x) override {
      std::copy_n(param<int16_t>()->row(y() & ~1) + x.start, x.size(), out.line() + x.start);
    }
    OutputPort<int16_t> out{this};
  };
  // Param cannot be deduced from the argument, which is why the calls below spell out operator().
  // The returned node is the reader, whose port is bound to `rows`.
  const auto rowsOf = [&]<typename Param>(MotionPair pair) {
    auto rows = flatPlane<int16_t>(size, 0);
    const auto addNodes = [&](Graph& graph, const ImageDesc& tile) {
      Node* node = graph.addNode<ShowParam>("Show", tile);
      graph.addParamNode<Param>("Param", tile, motion, pair)->addNode(node);
      return node;
    };
    EXPECT_OK(NodeRig(size).output(kTagGain, rows).run(addNodes, {7, 1, 0, 0xA5, 1}));
    return rows;
  };

  for (const MotionPair pair : {MotionPair{350, 100}, {-16383, -20000}, {32767, -32768}, {90, 90}}) {
    // For the pair 350, 100, motion 0 gives (350 + 64) >> 7 = 3, which hi lifts to 100; motion 127
    // gives 350 and motion 255 gives 700. So lo is the gain at 127 and hi a floor.
    const auto gain = makePlane<int16_t>(size, [&](int x, int y) {
      return std::max<int>(((motion.at(x / 2, y / 2) + 1) * pair.lo + 64) >> 7, pair.hi);
    });
    const auto blend =
        makePlane<int16_t>(size, [&](int x, int y) { return modelMotionBlend(motion, x, y, pair, 8); });
    EXPECT_TRUE(samePlane(rowsOf.operator()<MotionParam>(pair), gain)) << pair.lo;
    EXPECT_TRUE(samePlane(rowsOf.operator()<MotionParamENF>(pair), blend)) << pair.lo;
  }
}

}  // namespace
}  // namespace arx::test
