// Entry point of the benchmark program; every benchmark registers itself.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
