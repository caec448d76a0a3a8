// Where the engine gets the graphs that fuse a burst: seed the sums with the reference, add each further
// frame, and divide.
//
// The planes are the caller's, bound by the tags of blend_tags.h. No graph clears the weight sum: the caller
// fills it with the reference's weight.
// The frame has an even height, and is cut into bands with an even alignment.
#pragma once

#include <memory>

#include "filtergraph/graph.h"
#include "filtergraph/nodes/blend/blend_multi.h"
#include "filtergraph/nodes/blend/blend_rows.h"
#include "filtergraph/nodes/blend/blend_tags.h"

namespace arx {

// Inputs: kTagBlendLuma, kTagBlendChroma and kTagBlendWeights. Outputs: kTagLumaSums and kTagChromaSums.
// With none of the flags set, a graph adds the frame to those, and its weights to kTagBlendWeightSum.
struct BlendOptions {
  // Sets the sums to the frame times the weight map, which is constant. There is no weight sum, and the other
  // options are ignored.
  bool init = false;

  // For the last frame: leaves the sums alone and writes kTagFusedLuma and kTagFusedChroma, which may be
  // the frame's own planes.
  bool normalize = false;

  // Resizes the weight map to the luma's size, which the weight sum then has too. Otherwise each pixel takes
  // the weight that covers it, and the weight sum has the map's size.
  bool bilinear = false;

  BlendGains gains{};  // with `normalize`
};

class BlendGenerator {
 public:
  using ImageDesc = FilterGraph::ImageDesc;
  using InOutType = FilterGraph::InOutType;

  // `type` names the weights and the sums: U8_U16, U8_U32, and anything else for 16 bits of each.
  static std::unique_ptr<FilterGraph::Graph> create(const ImageDesc& lumaDesc, const ImageDesc& chromaDesc,
                                                    const ImageDesc& weightDesc, InOutType type,
                                                    const BlendOptions& options = {});

  // Divides the outputs kTagLumaSums and kTagChromaSums, which it only reads, by the input kTagBlendWeightSum
  // into kTagFusedLuma and kTagFusedChroma. It rounds as the normalising blend does, and has no gains.
  // The sums have 16 bits for U8_U16, and 32 otherwise.
  static std::unique_ptr<FilterGraph::Graph> createNormalize(const ImageDesc& weightSumDesc,
                                                             const ImageDesc& lumaDesc,
                                                             const ImageDesc& chromaDesc, InOutType type);

  // The whole fusion in one pass and without sums: reads the slots' tags of every valid slot, and writes
  // kTagFusedLuma, kTagFusedChroma and kTagBlendWeightSum. The weight maps and the weight sum are half the
  // luma's size. createTasks fails unless the reference's slot is valid.
  static std::unique_ptr<FilterGraph::Graph> createBlendMulti(const ImageDesc& lumaDesc,
                                                              const ImageDesc& chromaDesc,
                                                              const ImageDesc& weightDesc, BlendSlots slots,
                                                              BlendGains gains = {});

  // Single nodes for one tile, with 16-bit sums. The weights have 8 bits for U8_U16, and 16 otherwise.
  static std::unique_ptr<FilterGraph::Node> createBlendInit(const ImageDesc& weightDesc,
                                                            const ImageDesc& imageDesc, InOutType type);
  static std::unique_ptr<FilterGraph::Node> createBlend(const ImageDesc& weightDesc,
                                                        const ImageDesc& imageDesc, InOutType type);
  static std::unique_ptr<FilterGraph::Node> createBlendNormalize(const ImageDesc& weightDesc,
                                                                 const ImageDesc& imageDesc, InOutType type,
                                                                 BlendGains gains);
};

}  // namespace arx
