/*
 * Times single draws, reseeding first so that each run walks the same sequence.
 */
#include <benchmark/benchmark.h>

#include "base/crand.h"

static void BM_CrtRand(benchmark::State& state) {
    Crt_Srand(1);
    for (auto _ : state) benchmark::DoNotOptimize(Crt_Rand());
}
BENCHMARK(BM_CrtRand);
