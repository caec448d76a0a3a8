// What the benchmarks share: one 12-megapixel burst, and the loop that times a piece of work.
#pragma once

#include <benchmark/benchmark.h>

#include "platform/status.h"
#include "support/scene.h"

namespace arx::bench {

inline constexpr Size kSensor{4000, 3000};
inline constexpr int kIso = 400;

// Five frames with the noise of kIso, shot on first use.
const test::Burst& sharedBurst();

// Repeats `work`, which returns a Status or nothing, and reports `pixels` per second of wall time.
template <typename Work>
void measure(benchmark::State& state, size_t pixels, Work work) {
  for (auto _ : state) {
    if (failed(withoutExceptions(work))) return state.SkipWithError("the work failed");
  }
  state.counters["pixels"] = {static_cast<double>(pixels), benchmark::Counter::kIsIterationInvariantRate};
}

// Most of the work is done on the library's own threads.
inline void timeAllThreads(benchmark::internal::Benchmark* benchmark) {
  benchmark->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
}

}  // namespace arx::bench
