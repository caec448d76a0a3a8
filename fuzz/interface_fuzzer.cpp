// The input steers a client of the exported functions.
#include <cstdio>
#include <cstdlib>

#include "support/random_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int kMaxPixels = 300'000;
  const arx::test::ClientOutcome outcome = runRandomClient(arx::test::Choices(0, {data, size}), kMaxPixels);
  if (outcome.fault.empty()) return 0;
  std::fprintf(stderr, "%s; %s\n", outcome.fault.c_str(), outcome.story.c_str());
  std::abort();
}
