// Whole bursts as a client sees them, from TarnikInit to TarnikRelease. The rate counts input pixels.
#include <string>

#include "bench.h"
#include "support/client.h"

namespace arx::bench {
namespace {

void burst(benchmark::State& state) {
  const test::ScopedProperty board("vexa.targetBoard", std::to_string(state.range(0)));
  const __srinfo info{static_cast<float>(state.range(1)), kIso};
  const int count = static_cast<int>(state.range(2));
  const auto& frames = sharedBurst().frames;
  const Nv21Buffer output = test::flatImage(kSensor, 0);

  measure(state, kSensor.area() * count, [&] {
    const test::Client client(count);
    for (int i = 0; i < count; ++i) {
      if (client.add(test::clientImage(frames[i % frames.size()]), info) != TARNIK_OK) return Status::kFailed;
    }
    return client.process(output) == TARNIK_OK ? Status::kOk : Status::kFailed;
  });
}

// Boards 0 and 4 are the first generation with each of its sharpeners, board 12 is the second.
BENCHMARK(burst)
    ->ArgNames({"board", "zoom", "frames"})
    ->ArgsProduct({{0, 4, 12}, {1, 2, 4}, {5}})
    ->ArgsProduct({{4, 12}, {2}, {10, 20, 30}})
    ->Apply(timeAllThreads);

}  // namespace
}  // namespace arx::bench
