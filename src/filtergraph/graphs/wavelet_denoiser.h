// The denoising half of the multi-scale graphs: from the luma input, through the wavelet levels and their
// parameter nodes, to "NoiseOutput".
//
// Every level keeps the full resolution, with its taps 1, 2 and 4 pixels apart. The shrunk detail bands of
// each level are carried down on their own, and the planes S, M and L and the low-pass plane add up to 16
// times the denoised luma. Unshrunk bands give the luma back exactly where the planes are those of the luma
// grown by its border: up to the image's edges in a tile whose margin is at least kWaveletDenoiserReach. With
// a smaller margin each plane repeats its own border, and the luma comes back exactly only where that border
// is out of reach.
#pragma once

#include <cstdint>
#include <span>

#include "filtergraph/graph.h"
#include "filtergraph/nodes/motion/motion_params.h"
#include "filtergraph/nodes/wavelet/reconstruct_rows.h"
#include "image/plane.h"

namespace arx::FilterGraph {

// How far every plane of the denoisers reaches into the luma on each side. The taps of level k lie 2^k pixels
// apart, and its split and the steps that undo it reach 2^k pixels together.
inline constexpr int kWaveletLevels = 3;
inline constexpr int kWaveletDenoiserReach = (1 << kWaveletLevels) - 1;

// The edges that the rest of a graph may read as well, with edge->addNode(consumer).
struct WaveletDenoiserEdges {
  IEdge* luma = nullptr;      // kTagLuma, the graph's input
  IEdge* denoised = nullptr;  // kTagDenoisedLuma; it has no consumer yet
  IEdge* lowPass = nullptr;   // kTagLowPass; 4 times pixel scale with one level, else 16 times
  IEdge* detailS = nullptr;   // kTagDetailS
  IEdge* detailM = nullptr;   // kTagDetailM; null with one level
  IEdge* detailL = nullptr;   // kTagDetailL; null with fewer than three
};

// Adds 1, 2 or 3 `levels` to the tile that `graph` is defining; `tile` is the luma with the tile as its
// `calc`. pairs[2] shrinks level 0, pairs[0] level 1 and pairs[1] level 2. The motion map has half the luma's
// size and is read while the tile runs.
WaveletDenoiserEdges addWaveletDenoiser(Graph& graph, const ImageDesc& tile, ConstPlane<uint8_t> motionMap,
                                        std::span<const ShrinkPairs, 3> pairs, int levels = 3);

// Three levels with the thrENF curve and 8-bit blends. Level 0 drops its HH band, and splits HL and LH again:
// pairs[2] shrinks the LL sub-bands, pairs[3] those across the band's own direction, pairs[4] those along it
// and pairs[5] the HH sub-bands.
WaveletDenoiserEdges addEnfWaveletDenoiser(Graph& graph, const ImageDesc& tile, ConstPlane<uint8_t> motionMap,
                                           std::span<const ShrinkPairs, 6> pairs);

// Joins the HL, LH and HH bands of a decomposition to a reconstruction.
void addDetailBands(Graph& graph, const ImageDesc& tile, Node* split, Node* rebuild);

// Adds the nodes that turn the detail bands of level 1 into the M plane, and returns the last.
Node* addDetailPathM(Graph& graph, const ImageDesc& tile, Node* split, DetailRange range);

}  // namespace arx::FilterGraph
