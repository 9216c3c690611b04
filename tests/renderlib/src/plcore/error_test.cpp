/*
 * Checks the error record, which holds one error until it is fetched and is emptied by the fetch.
 * The parameterized tests run once without an engine and once with it started, as reporting has to
 * behave alike in both. Further tests cover the passage from one state to the other and the layout
 * of the codes.
 */
#include <gtest/gtest.h>

#include "../fakedevice.h"
#include "renderlib/src/plcore/error.h"

namespace {

// Fetching also clears, so a second call in a row returns the empty record.
ErrorRecord TakeError() {
    ErrorRecord error;
    ErrorGet(&error);
    return error;
}

// Runs the checks both outside the engine and with the error module open.
class Errors : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        FakeDeviceInstall();
        if (GetParam()) {
            // Static, so that the address given to the engine stays valid after SetUp returns.
            static int window;
            const EngineOpenParams params{&window};
            ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
            ASSERT_EQ(EngineOpen(&params), 1);
            ASSERT_EQ(EngineStart(), 1);
            ASSERT_EQ(ErrorModuleOpenCount(), 1);
        }
        // Drops an error left by an earlier test or by the start.
        TakeError();
    }
    // Runs for both parameters, so also when the engine was never started.
    void TearDown() override { EngineUnwind(); }
};

TEST_P(Errors, KeepsTheFirstErrorUntilFetched) {
    EXPECT_EQ(TakeError().errorCode, ErrNoError);
    ErrorReport(CoreModuleId, ErrEndOfStream);
    // The second report is dropped: the first error is the one fetched below.
    ErrorReport(CoreModuleId, ErrResourceArena);
    const ErrorRecord first = TakeError();
    EXPECT_EQ(first.pluginID, CoreModuleId);
    EXPECT_EQ(first.errorCode, ErrEndOfStream);
    const ErrorRecord none = TakeError();
    EXPECT_EQ(none.pluginID, 0);
    // The empty record's code is 0x80000000, not zero.
    EXPECT_EQ(none.errorCode, static_cast<i32>(0x80000000u));
}

TEST_P(Errors, StoresLibraryWideCodesWithModuleZero) {
    struct Case {
        i32 module;
        i32 code;
        i32 storedModule;
    };
    // Codes with the top bit set belong to the whole library and are stored under module 0,
    // whoever reports them. Code 3 lacks that bit and keeps module 0x120.
    const Case cases[] = {
        {0x120, ErrOutOfMemory, 0}, {0x120, 3, 0x120},          {CoreModuleId, ErrRead, 0},
        {0x11D, ErrBadVersion, 0},  {CoreModuleId, ErrDeviceRequest, CoreModuleId},
    };
    for (const Case& c : cases) {
        const ErrorRecord error{c.module, c.code};
        EXPECT_EQ(ErrorSet(&error), &error);
        const ErrorRecord stored = TakeError();
        EXPECT_EQ(stored.pluginID, c.storedModule) << std::hex << c.code;
        EXPECT_EQ(stored.errorCode, c.code);
    }
}

TEST(ErrorLifetime, AnErrorFromBeforeTheStartIsGoneAfterTheStop) {
    FakeDeviceInstall();
    TakeError();
    ErrorReport(CoreModuleId, ErrEndOfStream);
    static int window;
    const EngineOpenParams params{&window};
    ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
    ASSERT_EQ(EngineOpen(&params), 1);
    ASSERT_EQ(EngineStart(), 1);
    // The earlier error must neither show up inside the engine nor return after the stop.
    EXPECT_EQ(TakeError().errorCode, ErrNoError);
    ASSERT_EQ(EngineStop(), 1);
    EXPECT_EQ(TakeError().errorCode, ErrNoError);
    EngineUnwind();
}

INSTANTIATE_TEST_SUITE_P(OutsideAndInsideTheEngine, Errors, ::testing::Bool());

TEST(ErrorCodes, LibraryWideCodesHaveTheTopBitSet) {
    const i32 codes[] = {ErrWrongEngineState, ErrFileOpen, ErrInvalidEnum, ErrBadVersion, ErrNotGammaImage,
                         ErrImageDepth,       ErrImageSizes, ErrOutOfMemory, ErrNullArgument, ErrPluginRefused,
                         ErrRead,             ErrWrite,      ErrStringTooLong};
    // The upper half must be exactly 0x8000; the lower half carries the number, such as 0x13 for
    // out of memory.
    for (i32 code : codes) EXPECT_EQ(static_cast<u32>(code) & 0xFFFF0000u, 0x80000000u) << std::hex << code;
    EXPECT_EQ(static_cast<u32>(ErrOutOfMemory), 0x80000013u);
    EXPECT_EQ(static_cast<u32>(ErrPluginRefused), 0x80000017u);
}

// The first argument comes back unchanged whatever the number and types of those after it.
TEST(ErrorCodes, ReturnArgumentDropsTheContext) {
    EXPECT_EQ(ReturnArgument(ErrOutOfMemory, static_cast<std::size_t>(4096)), ErrOutOfMemory);
    EXPECT_EQ(ReturnArgument(22, "texture name", 7), 22);
    EXPECT_EQ(ReturnArgument(5), 5);
}

}  // namespace
