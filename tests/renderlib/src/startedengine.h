#pragma once
// A started engine on the fake device for tests of the core modules. Plug-ins
// are registered in RegisterPlugins, between init and open.
#include <gtest/gtest.h>

#include <ostream>

#include "fakedevice.h"
#include "renderlib/src/plcore/error.h"

// Fetches (and so clears) the pending error.
inline ErrorRecord TakeError() {
    ErrorRecord error;
    ErrorGet(&error);
    return error;
}

class StartedEngine : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDeviceInstall();
        ASSERT_EQ(EngineInit(nullptr, 0, ArenaSize()), 1);
        RegisterPlugins();
        static int window;
        const EngineOpenParams params{&window};
        ASSERT_EQ(EngineOpen(&params), 1);
        ASSERT_EQ(EngineStart(), 1);
        TakeError();
    }
    void TearDown() override { EngineUnwind(); }

    virtual u32 ArenaSize() const { return 0; }
    virtual void RegisterPlugins() {}
};

inline bool operator==(const ErrorRecord& a, const ErrorRecord& b) {
    return a.pluginID == b.pluginID && a.errorCode == b.errorCode;
}

inline void PrintTo(const ErrorRecord& e, std::ostream* os) {
    *os << "{module " << e.pluginID << ", code 0x" << std::hex << static_cast<u32>(e.errorCode) << std::dec << "}";
}

constexpr ErrorRecord NoError{0, ErrNoError};

// What a report of the code by the core leaves pending.
inline ErrorRecord CoreError(i32 code) { return ErrorRecord{code < 0 ? 0 : CoreModuleId, code}; }
