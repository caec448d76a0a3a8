/*
 * Enhances a frame's luma in eight bands, run as two passes of four threads. The first pass takes
 * the even bands and the second the odd ones. A thread index owns one block of scratch, used again
 * in the second pass, which works because the first pass is waited for. The scratch is handed off
 * for release only after both passes are done.
 */
#include "sharpen/multi_scale/edge_multi_scale.h"

#include <memory>
#include <utility>

#include "image/buffer.h"
#include "runtime/strip_threads.h"
#include "runtime/system_thread.h"
#include "sharpen/multi_scale/band_kernel.h"

namespace arx {
namespace {

constexpr int kBandPasses = 2;
constexpr int kBandThreads = 4;
constexpr int kBands = kBandPasses * kBandThreads;

void thread_func(const EdgeMultiScaleBand& band) {
  // Variant 1 masks the fine detail out of the halo signal; every other value selects the kernel
  // that keeps it.
  if (band.params.variant == 1) {
    EdgeSharpenSepMultiScale_process_MA<0, 0, 2, 1>(band);
  } else {
    EdgeSharpenSepMultiScale_process_MA<-1, 4, 2, 2>(band);
  }
}

// Spares the caller the wait for the system to take the pages back. Without a thread, they are freed here.
void free_func(PlaneBuffer<int16_t> scratch) {
  SystemThread thread;
  static_cast<void>(withoutExceptions([&] {
    return thread.start(
        [block = std::make_shared<PlaneBuffer<int16_t>>(std::move(scratch))] { block->reset(); });
  }));
  thread.detach();
}

}  // namespace

Status EdgeMultiScale(ConstNv21 source, Plane<uint8_t> destination, const WeightSumMap& weightSum,
                      const ChromaLUT& chromaLut, const MultiScaleSharpenParams& params) {
  const int height = source.luma.height;
  const Size perThread = bandScratchSize(source.luma.width);
  PlaneBuffer<int16_t> scratch;
  RETURN_IF_FAILED(scratch.allocate({perThread.width, kBandThreads * perThread.height}));

  for (int pass = 0; pass < kBandPasses; ++pass) {
    const auto runBand = [&](vexa_pthread_arg_t thread) {
      // In pass 1, thread 2 takes band 2 x 2 + 1 = 5.
      const int band = thread.index * kBandPasses + pass;
      // Below eight rows the height per band divides to 0; a band left without rows returns at
      // once from the kernel.
      const StripShare rows = stripShareOf(height, height / kBands, {band, kBands});
      const Plane<int16_t> ownScratch = scratch.rows(thread.index * perThread.height, perThread.height);
      thread_func({source, destination, weightSum, chromaLut, params, ownScratch, rows.offset, rows.length});
    };
    RETURN_IF_FAILED(vkt_create_threads_and_wait(kBandThreads, runBand, Caller::kTakesLastStrip));
  }
  free_func(std::move(scratch));
  return Status::kOk;
}

}  // namespace arx
