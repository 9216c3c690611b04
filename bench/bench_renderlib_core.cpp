/*
 * Times two free-list costs: replacing single entries in a filled list, and purging after many
 * frees. Each benchmark starts the engine before creating its list and destroys the list before
 * ending the engine.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "base/crand.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/freelist.h"

// Allocation and free under churn: a list holding `live` frames-sized
// entries in blocks of 50, with a random one replaced each iteration.
static void BM_FreeListChurn(benchmark::State& state) {
    EngineInit(nullptr, 0, 0);
    FreeList* list = FreeListCreate(256, 50, 16);
    std::vector<void*> live(static_cast<std::size_t>(state.range(0)));
    for (void*& entry : live) entry = FreeListAlloc(list);
    // The fixed seed, set once per run, makes the sequence of victims repeatable.
    Crt_Srand(1);
    for (auto _ : state) {
        // Held by reference so the slot receives the new entry; otherwise a later pick would free
        // a stale pointer.
        void*& victim = live[static_cast<std::size_t>(Crt_Rand()) % live.size()];
        FreeListFree(list, victim);
        victim = FreeListAlloc(list);
        benchmark::DoNotOptimize(victim);
    }
    FreeListDestroy(list);
    EngineTerm();
}
BENCHMARK(BM_FreeListChurn)->Arg(50)->Arg(1000)->Arg(10000);

// Purging lists whose blocks are half empty, as between levels.
static void BM_FreeListPurgeAll(benchmark::State& state) {
    EngineInit(nullptr, 0, 0);
    FreeList* list = FreeListCreate(64, 32, 8);
    std::vector<void*> entries;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 32 * 100; ++i) entries.push_back(FreeListAlloc(list));
        // Frees alternate runs of 32, the block capacity, in allocation order: 0 to 31 go, 32 to
        // 63 stay, 64 to 95 go.
        for (std::size_t i = 0; i < entries.size(); i += 64)
            for (std::size_t j = i; j < i + 32 && j < entries.size(); ++j) FreeListFree(list, entries[j]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(FreeListPurgeAll());
        state.PauseTiming();
        // Frees the runs kept above, untimed, so each iteration starts with no entries
        // outstanding.
        for (std::size_t i = 0; i < entries.size(); i += 64)
            for (std::size_t j = i + 32; j < i + 64 && j < entries.size(); ++j) FreeListFree(list, entries[j]);
        entries.clear();
        state.ResumeTiming();
    }
    FreeListDestroy(list);
    EngineTerm();
}
BENCHMARK(BM_FreeListPurgeAll);
