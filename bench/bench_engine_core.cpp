/*
 * Times one string hash and two uses of a block pool: filling and emptying it, and walking its
 * live blocks with a callback. The pool is made before the timed loop and released after it, so
 * only the pool's own work is measured.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/blockpool.h"
#include "engine/core/hash.h"

static void BM_HashStringKeyPath(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Hash_String("VHRaycastVehicle::Steering::MaxSteeringAngle", 1, 1));
}
BENCHMARK(BM_HashStringKeyPath);

static void BM_BlockPoolAllocFree(benchmark::State& state) {
    BlockPool* pool = BlockPool_Create(128, 16);
    std::vector<void*> blocks(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // The whole batch is held before the first block goes back, so Arg(4096) needs 4,096
        // blocks live at once instead of one block reused.
        for (void*& b : blocks) b = BlockPool_Alloc(pool);
        for (void* b : blocks) BlockPool_Free(pool, b);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    BlockPool_Release(pool);
}
BENCHMARK(BM_BlockPoolAllocFree)->Arg(64)->Arg(4096);

static u32 CountBlock(void*, void* arg) {
    ++*static_cast<u32*>(arg);
    return 0;
}

static void BM_BlockPoolIterate(benchmark::State& state) {
    BlockPool* pool = BlockPool_Create(128, 16);
    // The pointers are dropped on purpose: these blocks stay live for the walk until the pool is
    // released.
    for (int64_t i = 0; i < state.range(0); ++i) BlockPool_Alloc(pool);
    for (auto _ : state) {
        u32 count = 0;
        BlockPool_Iterate(pool, CountBlock, &count);
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    BlockPool_Release(pool);
}
BENCHMARK(BM_BlockPoolIterate)->Arg(1000);
