#include <cstdio>
#include <iostream>

#include "bench.h"

const arx::test::Burst& arx::bench::sharedBurst() {
  static const test::Burst burst = test::shootBurst(test::Scene(kSensor), {.noise = 4, .maxShift = 6});
  return burst;
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // The library prints its settings to standard output in every burst, so the table goes to standard error.
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  reporter.SetOutputStream(&std::cerr);
  return benchmark::RunSpecifiedBenchmarks(&reporter) > 0 ? 0 : 1;
}
