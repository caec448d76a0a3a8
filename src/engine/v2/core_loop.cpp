/*
 * Gathers weighted pixel sums with filter graphs that run in bands on the scheduler's workers, and
 * divides them by the gathered weights at the end. The member links carry the planes from graph to
 * graph and also set the order, so the warp, the weights and the blend of one frame can be queued
 * together. Adding a frame ends with a wait for the queue, which lets the next frame reuse the
 * warp planes and the kept graphs.
 */
#include "engine/v2/core_loop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "engine/pipeline/stage_support.h"
#include "engine/v2/denominators.h"
#include "engine/v2/graph_bands.h"
#include "filtergraph/graphs/bilinear_graphs.h"
#include "filtergraph/graphs/blend_generator.h"
#include "runtime/dump/image_dumps.h"

namespace arx {
namespace {

using namespace FilterGraph;

constexpr int kWarpBlockSide = 64;

// Weights are bytes, and the reference must count for something. Thirty of these fit the 16-bit weight sum.
constexpr int kLeastRefWeight = 1;
constexpr int kGreatestRefWeight = UINT8_MAX;

}  // namespace

// The chroma descriptors come from default initializers in the class. Members are built in the
// order of their declaration there, so the links may already use them. The chroma sums follow the
// luma sums directly: on a 4000 x 3000 grid they start at element 12,000,000. A tuned reference
// weight of 0 becomes 1, and 300 becomes 255.
template <typename T>
CoreLoop<T>::CoreLoop(TaskScheduler& scheduler, const BlendParams& tuning, Size frame, Rect crop,
                      const Planes& planes)
    : mInYDesc(ImageDesc::of(frame).withCalc(crop)),
      mOutYDesc(ImageDesc::of(planes.fused.size())),
      mHalfDesc(ImageDesc::of({mOutYDesc.input.width / 2, mOutYDesc.input.height / 2})),
      mScheduler(scheduler),
      mTuning(tuning),
      mRefWeight(std::clamp(tuning.refWeight, kLeastRefWeight, kGreatestRefWeight)),
      mRefY(mOutYDesc, planes.reference.luma.data),
      mRefUV(mOutUVDesc, planes.reference.chroma.data),
      mWarpY(mOutYDesc, planes.fused.luma.data),
      mWarpUV(mOutUVDesc, planes.fused.chroma.data),
      mAccY(mOutYDesc, planes.sums),
      mAccUV(mOutUVDesc, planes.sums + planes.fused.size().area()) {}

template <typename T>
Status CoreLoop<T>::setRefFrame(Nv21 frame, int index) {
  mRefIdx = index;
  RETURN_IF_FAILED(mWeightSum.allocate());
  RETURN_IF_FAILED(mWeightMap.allocate());
  // Without resizing, the links point at the caller's own frame, and later frames are compared
  // with that memory.
  if (mInYDesc == mOutYDesc) {
    mRefY.data = frame.luma.data;
    mRefUV.data = frame.chroma.data;
    return seedSums();
  }

  const auto scheduleResize = [this](BilinearGraph& graph, const uint8_t* source, Link<uint8_t>& resized) {
    graph.channels = graph.inDesc.stepX;
    graph.set(BilinearGraph::kPlane, graph.inDesc, source, graph.inputs);
    graph.outputs[BilinearGraph::kPlane] = &resized;
    return scheduleInBands(mScheduler, graph, graph.outDesc, kWarpBlockSide);
  };
  // Both graphs are declared outside the helper, so they are still alive when seedSums waits for
  // the workers.
  BilinearGraph luma(mInYDesc, mOutYDesc, "BilinearGraph");
  BilinearGraph chroma(mInUVDesc, mOutUVDesc, "BilinearGraph");
  RETURN_IF_FAILED(scheduleResize(luma, frame.luma.data, mRefY));
  RETURN_IF_FAILED(scheduleResize(chroma, frame.chroma.data, mRefUV));
  return seedSums();
}

// The reference counts as a frame whose weight is mRefWeight everywhere.
template <typename T>
Status CoreLoop<T>::seedSums() {
  RETURN_IF_FAILED(dumpImage(mRefY, mRefUV, "artifacts/accum_ref"));
  // The blend's tasks read the weight map, so it must be full before they are queued. The weight
  // sum is not among their links and can be filled while they run.
  fillPlane(weightMap(), static_cast<uint8_t>(mRefWeight));
  const auto graph = BlendGenerator::create(mOutYDesc, mOutUVDesc, mHalfDesc, kAccType, {.init = true});
  graph->inputs = {{kTagBlendLuma, &mRefY}, {kTagBlendChroma, &mRefUV}, {kTagBlendWeights, &mWeightMap}};
  bindSums(*graph);
  RETURN_IF_FAILED(scheduleInBands(mScheduler, *graph, mOutYDesc));
  fillPlane(weightSum(), static_cast<uint16_t>(mRefWeight));  // beside the workers
  return mScheduler.waitForAllTasks();
}

template <typename T>
Status CoreLoop<T>::addFrame(const AffineTransform& affine, ConstNv21 frame, int index, bool last) {
  // The kept graphs outlive this call, so it waits for them however it ends.
  const Status scheduled = withoutExceptions([&] { return scheduleFrame(affine, frame, index, last); });
  return firstFailure(scheduled, mScheduler.waitForAllTasks());
}

template <typename T>
Status CoreLoop<T>::scheduleFrame(const AffineTransform& affine, ConstNv21 frame, int index, bool last) {
  // An exact warp needs only bands of even height. Otherwise the warp works in blocks of 64
  // pixels, and the band heights are multiples of 64 so that no border between bands cuts through
  // a block.
  const bool exact = Bilinear::isAffineNeeded(affine, mInYDesc, mOutYDesc);
  NV12BilinearGraph warp(mInYDesc, mOutYDesc, "NV12BilinearGraph");
  warp.affine = &affine;
  warp.blockSize = exact ? Bilinear::kExact : kWarpBlockSide;
  std::printf("blkSize:%d\n", warp.blockSize);
  warp.set(NV12BilinearGraph::kLuma, mInYDesc, frame.luma.data, warp.inputs);
  warp.set(NV12BilinearGraph::kChroma, mInUVDesc, frame.chroma.data, warp.inputs);
  warp.outputs = {{NV12BilinearGraph::kLuma, &mWarpY}, {NV12BilinearGraph::kChroma, &mWarpUV}};
  RETURN_IF_FAILED(scheduleInBands(mScheduler, warp, mOutYDesc, exact ? kChromaAlignment : kWarpBlockSide));
  // Has to come before the blend is queued, because the last blend writes the fused image over the
  // warped frame.
  RETURN_IF_FAILED(dumpImage(mWarpY, mWarpUV, formatText("artifacts/accum_%03d", index)));

  RETURN_IF_FAILED(scheduleWeights(index, last));
  RETURN_IF_FAILED(dumpWeights(index));
  return scheduleBlend(last);
}

template <typename T>
Status CoreLoop<T>::scheduleWeights(int index, bool last) {
  // The further a frame is from the reference in time, the less its differences are forgiven.
  const int wmult = mTuning.wmult[std::min<size_t>(std::abs(index - mRefIdx), mTuning.wmult.size() - 1)];
  // The graph and its denominators are made for the first added frame. Later frames bring only a
  // new multiplier and new warped pixels, and are judged by those same denominators. Changing the
  // multiplier here disturbs no task, as the previous addFrame has waited for all of them.
  if (mMainSubBlock) {
    mMainSubBlock->setWMult(wmult);
    RETURN_IF_FAILED(mMainSubBlock->resetTasks());
  } else {
    RETURN_IF_FAILED(mDenom.allocate());
    RETURN_IF_FAILED(fillDenom(mScheduler, mRefY.plane(), mWarpY.plane(), mTuning.peak, mDenom.plane()));
    mMainSubBlock = std::make_unique<MainSubBlock>(mOutYDesc, mHalfDesc,
                                                   MainSubBlock::Params{mRefWeight, wmult, mTuning.chromaDS});
    mMainSubBlock->inputs = {{kTagFrameLuma, &mWarpY},
                             {kTagFrameChroma, &mWarpUV},
                             {kTagReferenceLuma, &mRefY},
                             {kTagReferenceChroma, &mRefUV},
                             {kTagDenominators, &mDenom}};
    mMainSubBlock->outputs = {{kTagWeightMap, &mWeightMap}};
    RETURN_IF_FAILED(mMainSubBlock->createTasks(1, kGraphBands, mOutYDesc, kChromaAlignment));
  }
  mMainSubBlock->keepTasks = !last;
  return scheduleEvenly(mScheduler, *mMainSubBlock);
}

// The last blend also divides, and writes over the frame that it reads. That is safe: it starts when the
// weights are complete, and with them the frame's only other reader.
template <typename T>
Status CoreLoop<T>::scheduleBlend(bool last) {
  // The last blend has other options and outputs, so it gets a new graph even when one is kept.
  // The old graph has no tasks running by then.
  if (mBlend && !last) {
    RETURN_IF_FAILED(mBlend->resetTasks());
  } else {
    mBlend = BlendGenerator::create(mOutYDesc, mOutUVDesc, mHalfDesc, kAccType,
                                    {.normalize = last, .bilinear = true});
    mBlend->inputs = {{kTagBlendLuma, &mWarpY}, {kTagBlendChroma, &mWarpUV}, {kTagBlendWeights, &mWeightMap}};
    mBlend->outputs[kTagBlendWeightSum] = &mWeightSum;
    bindSums(*mBlend);
    if (last) bindFusedImage(*mBlend);
    RETURN_IF_FAILED(mBlend->createTasks(1, kGraphBands, mOutYDesc, kChromaAlignment));
  }
  mBlend->keepTasks = !last;
  return scheduleEvenly(mScheduler, *mBlend);
}

// Serves when no added frame was marked as the last. Take a pixel of 100 in a reference of weight
// 64, and of 130 in one frame of weight 32: the sum is 6400 + 4160 = 10560, the weight sum is 96,
// and the mean is 110. It replaces the latest warped frame.
template <typename T>
Status CoreLoop<T>::normalizeOutput() {
  const auto graph = BlendGenerator::createNormalize(mOutYDesc, mOutYDesc, mOutUVDesc, kAccType);
  graph->inputs[kTagBlendWeightSum] = &mWeightSum;
  bindSums(*graph);
  bindFusedImage(*graph);
  return runInBands(mScheduler, *graph, mOutYDesc);
}

template <typename T>
void CoreLoop<T>::bindSums(Graph& graph) {
  graph.outputs[kTagLumaSums] = &mAccY;
  graph.outputs[kTagChromaSums] = &mAccUV;
}

// Through links of its own: a graph cannot both wait for a link and write it.
template <typename T>
void CoreLoop<T>::bindFusedImage(Graph& graph) {
  graph.set(kTagFusedLuma, mOutYDesc, mWarpY.data, graph.outputs);
  graph.set(kTagFusedChroma, mOutUVDesc, mWarpUV.data, graph.outputs);
}

template <typename T>
Status CoreLoop<T>::dumpImage(const Link<uint8_t>& luma, const Link<uint8_t>& chroma, std::string_view name) {
  // The planes may still be in work, so a dump must wait for the queue. Without dumps the graphs
  // go on overlapping.
  if (!dump_is_wanted(kDumpFusionLevel)) return Status::kOk;
  RETURN_IF_FAILED(mScheduler.waitForAllTasks());
  dump_nv21(kDumpFusionLevel, {luma.plane(), chroma.plane()}, name);
  return Status::kOk;
}

template <typename T>
Status CoreLoop<T>::dumpWeights(int index) {
  if (!dump_is_wanted(kDumpFusionLevel)) return Status::kOk;
  RETURN_IF_FAILED(mScheduler.waitForAllTasks());
  const Plane<uint8_t> weights = weightMap();
  const std::string name = formatText("artifacts/weight_%03d", index);
  dump_memory(kDumpFusionLevel, std::as_bytes(std::span(weights.data, weights.size().area())), name + ".dat");
  dump_luma(kDumpFusionLevel, weights, name);
  return Status::kOk;
}

// The member definitions are visible only in this source, so another sum type needs its own line
// here, along with the matching extern line in the header.
template class CoreLoop<uint32_t>;

}  // namespace arx
