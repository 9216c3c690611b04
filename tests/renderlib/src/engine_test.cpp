/*
 * Takes the engine through init, open, start, stop, close and term on a fake device, and checks
 * that each step is refused in the wrong state and undone when it fails. Two logs carry the
 * evidence: the fake device lists the requests it received, and small test modules, registered
 * between init and open, list their opens and closes. The modules also fill their globals with
 * their own letter, which shows up any overlap. engineInstance is watched throughout, as it moves
 * from a static block to an allocated instance on open and back on close.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fakedevice.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/color.h"
#include "renderlib/src/plcore/error.h"

namespace {

// Test modules registered between init and open; each writes its globals
// when opened and logs open and close.
std::vector<std::string> moduleLog;
// Letter of the module whose open is to fail; an empty string lets them all succeed.
std::string failingModule;
std::vector<i32> moduleOffsets;

// The letter is a template argument so that each module gets its own function to register, as the
// callbacks receive no name. The call is logged before the failure check, so a module that fails
// to open still appears in the log.
template <char Name>
void* TestModuleOpen(void* instance, i32 offset, i32 size) {
    moduleLog.push_back(std::string("open ") + Name);
    if (failingModule == std::string(1, Name)) return nullptr;
    std::memset(static_cast<u8*>(instance) + offset, Name, static_cast<std::size_t>(size));
    return instance;
}

// Each byte must still hold the letter written at open, so a neighbour or the engine writing into
// this module's range fails the test here.
template <char Name>
void* TestModuleClose(void* instance, i32 offset, i32 size) {
    moduleLog.push_back(std::string("close ") + Name);
    const u8* globals = static_cast<u8*>(instance) + offset;
    for (i32 i = 0; i < size; ++i) EXPECT_EQ(globals[i], Name);
    return instance;
}

ErrorRecord TakeError() {
    ErrorRecord error;
    ErrorGet(&error);
    return error;
}

// Only the address matters: it stands in for a window handle and is compared with what the device
// received.
int windowHandle;
const EngineOpenParams openParams{&windowHandle};

class Engine : public ::testing::Test {
protected:
    // The engine is left uninitialised, because each test chooses its own init arguments. The fake
    // driver must already be in place by then, since init calls the driver's attach function.
    void SetUp() override {
        FakeDeviceInstall();
        moduleLog.clear();
        failingModule.clear();
        moduleOffsets.clear();
    }
    // Tests end in different states, from terminated to still started, and leave the rest of the
    // shutdown to this call.
    void TearDown() override { EngineUnwind(); }

    // Registers three modules of 12, 5 and 64 bytes. It must be called before EngineOpen; the
    // offsets it collects lie past the fixed EngineInstance, where the plugin globals begin.
    void InitWithTestModules() {
        ASSERT_EQ(EngineInit(nullptr, 0, 0x300000), 1);
        moduleOffsets.push_back(EngineRegisterPlugin(12, 0x7001, TestModuleOpen<'A'>, TestModuleClose<'A'>));
        moduleOffsets.push_back(EngineRegisterPlugin(5, 0x7002, TestModuleOpen<'B'>, TestModuleClose<'B'>));
        moduleOffsets.push_back(EngineRegisterPlugin(64, 0x7003, TestModuleOpen<'C'>, TestModuleClose<'C'>));
        for (i32 offset : moduleOffsets) ASSERT_GE(offset, static_cast<i32>(sizeof(EngineInstance)));
    }
};

TEST_F(Engine, RunsTheLifeCycleInOrder) {
    EXPECT_EQ(engineInstance->engineStatus, EngineStateNone);
    InitWithTestModules();
    EXPECT_EQ(engineInstance->engineStatus, EngineStateInitialised);
    EXPECT_EQ(engineInstance->resArenaInitSize, 0x300000u);
    // Kept to show that open switches to another instance and that close returns to this very
    // block.
    EngineInstance* staticBlock = engineInstance;

    ASSERT_EQ(EngineOpen(&openParams), 1);
    EXPECT_EQ(engineInstance->engineStatus, EngineStateOpened);
    EXPECT_NE(engineInstance, staticBlock);
    EXPECT_EQ(EngineGetOpenCount(), 1);
    EXPECT_EQ(Fake().window, &windowHandle);
    EXPECT_EQ(engineInstance->device.system, Fake().record.system);
    EXPECT_EQ(engineInstance->device.zBufferFar, 1.0f);
    EXPECT_NE(engineInstance->stdFunc.function[StdFuncRasterCreate], nullptr);
    // Opening the engine does not open the modules; that waits for EngineStart.
    EXPECT_TRUE(moduleLog.empty());

    ASSERT_EQ(EngineStart(), 1);
    EXPECT_EQ(engineInstance->engineStatus, EngineStateStarted);
    EXPECT_EQ(ColorModuleOpenCount(), 1);
    EXPECT_EQ(moduleLog, (std::vector<std::string>{"open A", "open B", "open C"}));

    moduleLog.clear();
    ASSERT_EQ(EngineStop(), 1);
    EXPECT_EQ(engineInstance->engineStatus, EngineStateOpened);
    EXPECT_EQ(ColorModuleOpenCount(), 0);
    // Modules close in the reverse of their opening order, so a later one can still rely on an
    // earlier one while it shuts down.
    EXPECT_EQ(moduleLog, (std::vector<std::string>{"close C", "close B", "close A"}));

    ASSERT_EQ(EngineClose(), 1);
    EXPECT_EQ(engineInstance, staticBlock);
    EXPECT_EQ(engineInstance->engineStatus, EngineStateInitialised);
    EXPECT_EQ(EngineGetOpenCount(), 0);
    // The fixed part came back into the static block.
    EXPECT_EQ(engineInstance->device.system, Fake().record.system);

    ASSERT_EQ(EngineTerm(), 1);
    EXPECT_EQ(engineInstance->engineStatus, EngineStateNone);
    // Terminating also drops the registrations, so the id is no longer found.
    EXPECT_EQ(EngineGetPluginOffset(0x7001), -1);

    using R = std::vector<i32>;
    // The whole conversation with the device. Init and term add nothing to it, and each of open
    // and start takes several requests.
    EXPECT_EQ(Fake().requests, (R{DeviceRequestRegister, DeviceRequestOpen, DeviceRequestStandardFunctions,
                                   DeviceRequestStart, DeviceRequestFinishStart, DeviceRequestInitiateStop,
                                   DeviceRequestStop, DeviceRequestClose}));
}

TEST_F(Engine, GivesModulesSeparateGlobalsAndFindsThemById) {
    InitWithTestModules();
    EXPECT_EQ(EngineGetPluginOffset(0x7002), moduleOffsets[1]);
    EXPECT_EQ(EngineGetPluginOffset(0x7099), -1);
    // The 12 bytes of the first module end at its offset + 12, so the second may start there at
    // the earliest, and the third at least 5 bytes after the second. Larger gaps are accepted.
    EXPECT_GE(moduleOffsets[1], moduleOffsets[0] + 12);
    EXPECT_GE(moduleOffsets[2], moduleOffsets[1] + 5);
    EXPECT_GE(EngineGetPluginOffset(ErrorModuleId), static_cast<i32>(sizeof(EngineInstance)));
    // Each module checks at close that nobody wrote over its globals.
    ASSERT_EQ(EngineOpen(&openParams), 1);
    ASSERT_EQ(EngineStart(), 1);
    ASSERT_EQ(EngineStop(), 1);
}

// One way for open to fail: the request the device refuses and the full list of requests expected
// up to and including the clean-up.
struct OpenFailure {
    i32 failingRequest;
    std::vector<i32> requests;
};

class EngineOpenFailure : public Engine, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(EngineOpenFailure, LeavesTheEngineInitialised) {
    ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
    EngineInstance* staticBlock = engineInstance;
    Fake().failing = {GetParam().failingRequest};
    EXPECT_EQ(EngineOpen(&openParams), 0);
    // A close request is expected only when the device had already been opened, that is, when
    // fetching the standard functions fails. If register or open is refused, there is nothing to
    // close.
    EXPECT_EQ(Fake().requests, GetParam().requests);
    EXPECT_EQ(engineInstance, staticBlock);
    EXPECT_EQ(engineInstance->engineStatus, EngineStateInitialised);
    EXPECT_EQ(EngineGetOpenCount(), 0);

    // A second try must succeed, which shows that the failed one left nothing behind that blocks
    // opening.
    Fake().failing.clear();
    EXPECT_EQ(EngineOpen(&openParams), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, EngineOpenFailure,
    ::testing::Values(OpenFailure{DeviceRequestRegister, {DeviceRequestRegister}},
                      OpenFailure{DeviceRequestOpen, {DeviceRequestRegister, DeviceRequestOpen}},
                      OpenFailure{DeviceRequestStandardFunctions,
                                  {DeviceRequestRegister, DeviceRequestOpen, DeviceRequestStandardFunctions,
                                   DeviceRequestClose}}));

TEST_F(Engine, FailedOpenAllocationRecordsOutOfMemory) {
    const MemoryFunctions memory = CountingMemory::Functions();
    ASSERT_EQ(EngineInit(&memory, 0, 0), 1);
    // Set after init so that init can still allocate; the first allocation made by open then
    // fails. The -1 below switches the failure off again.
    Counting().failAfter = 0;
    EXPECT_EQ(EngineOpen(&openParams), 0);
    Counting().failAfter = -1;
    const ErrorRecord error = TakeError();
    EXPECT_EQ(error.pluginID, 0);
    EXPECT_EQ(error.errorCode, ErrOutOfMemory);
    // The allocation comes before any contact with the device, so there is no request to undo.
    EXPECT_TRUE(Fake().requests.empty());
    EXPECT_EQ(engineInstance->engineStatus, EngineStateInitialised);
}

TEST_F(Engine, StartFailuresUndoWhatWasDone) {
    InitWithTestModules();
    ASSERT_EQ(EngineOpen(&openParams), 1);

    Fake().failing = {DeviceRequestStart};
    EXPECT_EQ(EngineStart(), 0);
    // The device starts before the modules, so when it refuses, no module has been opened.
    EXPECT_TRUE(moduleLog.empty());
    EXPECT_EQ(engineInstance->engineStatus, EngineStateOpened);

    Fake().failing.clear();
    Fake().requests.clear();
    failingModule = "B";
    EXPECT_EQ(EngineStart(), 0);
    // B is logged as opening but not as closing, because it never finished opening; A is closed
    // again and C is never reached.
    EXPECT_EQ(moduleLog, (std::vector<std::string>{"open A", "open B", "close A"}));
    EXPECT_EQ(ColorModuleOpenCount(), 0);  // the core modules were closed again too
    // The device had started, so it is stopped again, and the finish-start request, which follows
    // the modules, is not sent.
    EXPECT_EQ(Fake().requests, (std::vector<i32>{DeviceRequestStart, DeviceRequestStop}));
    EXPECT_EQ(engineInstance->engineStatus, EngineStateOpened);

    failingModule.clear();
    moduleLog.clear();
    EXPECT_EQ(EngineStart(), 1);
    EXPECT_EQ(moduleLog, (std::vector<std::string>{"open A", "open B", "open C"}));
}

TEST_F(Engine, FailedDeviceStopStillLeavesTheModulesClosedOnce) {
    InitWithTestModules();
    ASSERT_EQ(EngineOpen(&openParams), 1);
    ASSERT_EQ(EngineStart(), 1);
    moduleLog.clear();
    Fake().failing = {DeviceRequestStop};
    EXPECT_EQ(EngineStop(), 0);
    // The modules are closed even though the device refuses to stop. The second stop must not
    // close them again, hence the log stays at three entries.
    EXPECT_EQ(moduleLog, (std::vector<std::string>{"close C", "close B", "close A"}));
    EXPECT_EQ(EngineStop(), 0);  // nothing left to stop
    EXPECT_EQ(moduleLog.size(), 3u);
    Fake().failing.clear();
    // Closing still works after the failed stop, so the engine is not stuck in the started state.
    EXPECT_EQ(EngineClose(), 1);
}

TEST_F(Engine, FailedCloseKeepsTheInstanceOpen) {
    ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
    ASSERT_EQ(EngineOpen(&openParams), 1);
    EngineInstance* opened = engineInstance;
    Fake().failing = {DeviceRequestClose};
    EXPECT_EQ(EngineClose(), 0);
    // The instance stays current and counted after a refused close, which is why the terminate
    // below is refused as well.
    EXPECT_EQ(engineInstance, opened);
    EXPECT_EQ(EngineGetOpenCount(), 1);
    EXPECT_EQ(EngineTerm(), 0);  // an instance is still open: nothing changes
    EXPECT_EQ(engineInstance->engineStatus, EngineStateOpened);
}

TEST_F(Engine, RefusesOperationsInTheWrongState) {
    EXPECT_EQ(EngineOpen(&openParams), 0);
    EXPECT_EQ(TakeError().errorCode, ErrWrongEngineState);
    EXPECT_EQ(EngineStart(), 0);
    EXPECT_EQ(TakeError().errorCode, ErrWrongEngineState);

    ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
    EXPECT_EQ(EngineInit(nullptr, 0, 0), 0);
    EXPECT_EQ(EngineOpen(nullptr), 0);
    EXPECT_EQ(TakeError().errorCode, ErrNullArgument);
    const EngineOpenParams noWindow{nullptr};
    EXPECT_EQ(EngineOpen(&noWindow), 0);
    EXPECT_EQ(TakeError().errorCode, ErrNullArgument);
    // Missing parameters and a missing window are both caught before the device receives a
    // request.
    EXPECT_TRUE(Fake().requests.empty());

    ASSERT_EQ(EngineOpen(&openParams), 1);
    EngineInstance* opened = engineInstance;
    EXPECT_EQ(EngineOpen(&openParams), 0);
    EXPECT_EQ(TakeError().errorCode, ErrWrongEngineState);
    EXPECT_EQ(EngineInit(nullptr, 0, 0), 0);
    // Neither a second open nor a second init may replace the instance in use.
    EXPECT_EQ(engineInstance, opened);
    EXPECT_EQ(EngineStop(), 0);
    EXPECT_EQ(EngineTerm(), 0);
    EXPECT_EQ(engineInstance->engineStatus, EngineStateOpened);

    ASSERT_EQ(EngineStart(), 1);
    EXPECT_EQ(EngineClose(), 0);
    EXPECT_EQ(engineInstance->engineStatus, EngineStateStarted);
}

TEST_F(Engine, OpenWithoutADriverFails) {
    EngineSetDriver(nullptr, nullptr);
    ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
    EXPECT_EQ(EngineOpen(&openParams), 0);
    EXPECT_EQ(TakeError().errorCode, ErrDeviceRequest);
    EXPECT_EQ(engineInstance->engineStatus, EngineStateInitialised);
}

// Lets a test choose the result of the driver's attach function and count its calls; the test sets
// both before use.
int driverAttachCalls;
i32 driverAttachResult;
i32 DriverAttach() {
    ++driverAttachCalls;
    return driverAttachResult;
}

TEST_F(Engine, InitRegistersTheDriverPluginsAndUndoesAFailure) {
    FakeDeviceInstall(DriverAttach);
    driverAttachCalls = 0;
    driverAttachResult = 0;
    EXPECT_EQ(EngineInit(nullptr, 0, 0), 0);
    EXPECT_EQ(driverAttachCalls, 1);
    EXPECT_EQ(engineInstance->engineStatus, EngineStateNone);
    // The failed init also takes back the core modules' registrations, so the retry starts from a
    // clean state and calls the attach function again.
    EXPECT_EQ(EngineGetPluginOffset(ErrorModuleId), -1);

    driverAttachResult = 1;
    EXPECT_EQ(EngineInit(nullptr, 0, 0), 1);
    EXPECT_EQ(driverAttachCalls, 2);
    EXPECT_GE(EngineGetPluginOffset(ErrorModuleId), 0);
}

TEST_F(Engine, PlainMemoryModeRunsTheSameLifeCycle) {
    ASSERT_EQ(EngineInit(nullptr, EngineInitPlainMemory, 0), 1);
    EXPECT_EQ(engineInstance->freeListAlloc, FreeListAllocPlain);
    EXPECT_EQ(engineInstance->freeListFree, FreeListFreePlain);
    EXPECT_GE(EngineRegisterPlugin(8, 0x7001, TestModuleOpen<'A'>, TestModuleClose<'A'>), 0);
    ASSERT_EQ(EngineOpen(&openParams), 1);
    ASSERT_EQ(EngineStart(), 1);
    ASSERT_EQ(EngineStop(), 1);
    ASSERT_EQ(EngineClose(), 1);
    ASSERT_EQ(EngineTerm(), 1);
    EXPECT_EQ(EngineGetPluginOffset(0x7001), -1);

    // The plain memory flag belongs to one init: after a terminate, initialising without it brings
    // the normal free list functions back.
    ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
    EXPECT_EQ(engineInstance->freeListAlloc, FreeListAlloc);
}

TEST_F(Engine, InstallsTheStringFunctions) {
    ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
    const StringFunctions& s = engineInstance->stringFuncs;
    char buffer[32];
    s.copy(buffer, "Kart");
    s.append(buffer, "Race");
    EXPECT_STREQ(buffer, "KartRace");
    EXPECT_EQ(s.length(buffer), 8u);
    EXPECT_EQ(s.compareNoCase(buffer, "KARTRACE"), 0);
    EXPECT_NE(s.compare(buffer, "KARTRACE"), 0);
    // The conversion happens in place, so the searches below run on KARTRACE: R is at 2 and again
    // at 4, and TR starts at 3.
    EXPECT_STREQ(s.toUpper(buffer), "KARTRACE");
    EXPECT_EQ(s.findChar(buffer, 'R'), buffer + 2);
    EXPECT_EQ(s.findLastChar(buffer, 'R'), buffer + 4);
    EXPECT_EQ(s.findString(buffer, "TR"), buffer + 3);
    int value = 0;
    EXPECT_EQ(s.scan("42", "%d", &value), 1);
    EXPECT_EQ(value, 42);
    // The result is the number of characters written without the terminator, 3 for 7-x.
    EXPECT_EQ(s.format(buffer, sizeof buffer, "%d-%s", 7, "x"), 3);
    EXPECT_STREQ(buffer, "7-x");
}

}  // namespace
