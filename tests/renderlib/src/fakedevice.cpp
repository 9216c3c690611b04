/*
 * Stands in for the rendering device and the C heap so that engine tests can script what fails.
 * FakeDeviceInstall resets one file-wide fake and hands the engine a getter for its record;
 * requests sent through that record reach FakeRequest, which logs them and answers from the tables
 * a test fills in. The allocation hooks share a second file-wide object in the same way.
 */
#include "fakedevice.h"

#include <cstdlib>

#include "renderlib/src/plcore/error.h"

namespace {

FakeDevice fake;
CountingMemory counting;

i32 StandardFunctionStub(void*, void*, i32) { return 1; }

i32 FakeRequest(i32 request, void* out, void* inOut, i32 integer) {
    fake.requests.push_back(request);
    // Logged first, so a request told to fail still shows in the list; this check also beats the
    // built-in answers below.
    if (fake.failing.count(request)) return 0;
    switch (request) {
    case DeviceRequestOpen:
        fake.window = *static_cast<void**>(inOut);
        return 1;
    case DeviceRequestClose:
    case DeviceRequestStart:
    case DeviceRequestStop:
        return 1;
    case DeviceRequestRegister:
        *static_cast<Device*>(out) = fake.record;
        return 1;
    case DeviceRequestStandardFunctions: {
        auto* table = static_cast<DeviceStandardFunctions*>(out);
        for (i32 i = 0; i < integer; ++i) table->function[i] = StandardFunctionStub;
        return 1;
    }
    default:
        break;
    }
    auto answer = fake.answers.find(request);
    if (answer == fake.answers.end()) return 0;
    *static_cast<i32*>(out) = answer->second;
    return 1;
}

Device* FakeGetDevice() { return &fake.record; }

void* CountingAlloc(std::size_t size) {
    // A countdown: at 2, two calls succeed and the third gives null. At -1 it is left alone.
    // Realloc and calloc refuse at 0 but never count down.
    if (counting.failAfter == 0) return nullptr;
    if (counting.failAfter > 0) --counting.failAfter;
    ++counting.allocs;
    return std::malloc(size);
}

void CountingFree(void* memory) {
    if (memory) ++counting.frees;
    std::free(memory);
}

void* CountingRealloc(void* memory, std::size_t size) {
    if (counting.failAfter == 0) return nullptr;
    if (!memory) ++counting.allocs;
    return std::realloc(memory, size);
}

void* CountingCalloc(std::size_t count, std::size_t size) {
    if (counting.failAfter == 0) return nullptr;
    ++counting.allocs;
    return std::calloc(count, size);
}

}  // namespace

FakeDevice& Fake() { return fake; }

void FakeDeviceInstall(DriverPluginAttachFunction attachPlugins) {
    fake = FakeDevice{};
    fake.record.gammaCorrection = 1.0f;
    fake.record.system = FakeRequest;
    fake.record.zBufferFar = 1.0f;
    EngineSetDriver(FakeGetDevice, attachPlugins);
}

void EngineUnwind() {
    // Must come first, or a stop or close request told to fail would still get 0.
    fake.failing.clear();
    if (engineInstance->engineStatus == EngineStateStarted) EngineStop();
    if (engineInstance->engineStatus == EngineStateOpened) EngineClose();
    EngineTerm();
    ErrorRecord error;
    ErrorGet(&error);
}

CountingMemory& Counting() { return counting; }

MemoryFunctions CountingMemory::Functions() {
    counting = CountingMemory{};
    return MemoryFunctions{CountingAlloc, CountingFree, CountingRealloc, CountingCalloc};
}
