#pragma once
// A device for the engine's life cycle: it records every request and answers
// the ones it is told to fail (or not to handle) with 0.
#include <map>
#include <set>
#include <vector>

#include "renderlib/src/engine.h"

struct FakeDevice {
    std::vector<i32> requests;
    std::set<i32> failing;
    std::map<i32, i32> answers;  // value written to out for requests 5, 12, 13, 15, 19
    void* window = nullptr;
    Device record{};
};

FakeDevice& Fake();
// Resets the fake and plugs it in as the engine's driver.
void FakeDeviceInstall(DriverPluginAttachFunction attachPlugins = nullptr);
// Takes the engine back to state 0 from wherever a test left it.
void EngineUnwind();

// Allocation hooks around the C runtime, for tests that count or fail
// allocations.
struct CountingMemory {
    int allocs = 0;
    int frees = 0;
    int failAfter = -1;  // allocations that still succeed; -1: all
    static MemoryFunctions Functions();
};
CountingMemory& Counting();
