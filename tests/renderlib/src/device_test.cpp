/*
 * Checks the engine's device queries against a fake device, with the engine opened but not
 * started. When the device gives no answer, some queries fall back to a default and others fail
 * and record an error; when it does answer, its values are passed on unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fakedevice.h"
#include "renderlib/src/device.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"

namespace {

int windowHandle;

class DeviceRequests : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDeviceInstall();
        const EngineOpenParams params{&windowHandle};
        ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
        ASSERT_EQ(EngineOpen(&params), 1);
    }
    void TearDown() override { EngineUnwind(); }

    static ErrorRecord TakeError() {
        ErrorRecord error;
        ErrorGet(&error);
        return error;
    }
};

TEST_F(DeviceRequests, DefaultWhenTheDeviceAnswersNothing) {
    EXPECT_EQ(EngineGetNumSubSystems(), 1);
    SubSystemInfo info{};
    // Sub-system 0 has built-in answers, so describing or selecting it works without the device's
    // help; index 1 fails in the next test.
    EXPECT_EQ(EngineGetSubSystemInfo(&info, 0), &info);
    EXPECT_STREQ(info.name, "Only rendering sub system");
    EXPECT_EQ(EngineGetCurrentSubSystem(), 0);
    EXPECT_EQ(EngineSetSubSystem(0), 1);
    EXPECT_EQ(EngineDeviceRequest(DeviceRequestFinishStart, nullptr, nullptr, 0), 1);
    EXPECT_EQ(EngineDeviceRequest(DeviceRequestInitiateStop, nullptr, nullptr, 0), 1);
    EXPECT_EQ(TakeError().errorCode, ErrNoError);
}

TEST_F(DeviceRequests, UnhandledRequestsRecordError24) {
    struct Case {
        const char* name;
        i32 (*call)();
        i32 expected;
    };
    // Each lambda captures nothing, so it converts to a plain function pointer, and calls that
    // return a pointer are reduced to 1 or 0 to fit the shared result type.
    const Case cases[] = {
        {"sub-system info 1", [] { SubSystemInfo info; return EngineGetSubSystemInfo(&info, 1) ? 1 : 0; }, 0},
        {"set sub-system 1", [] { return EngineSetSubSystem(1); }, 0},
        {"video mode count", [] { return EngineGetNumVideoModes(); }, -1},
        {"video mode info", [] { VideoMode mode; return EngineGetVideoModeInfo(&mode, 0) ? 1 : 0; }, 0},
        {"set video mode", [] { return EngineSetVideoMode(0); }, 0},
        {"request 12", [] { return EngineQueryDeviceRequest12(); }, -1},
        {"max texture size", [] { return EngineGetMaxTextureSize(); }, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.name;
        // Taking the error on each pass ties it to the call just made.
        const ErrorRecord error = TakeError();
        EXPECT_EQ(error.pluginID, CoreModuleId) << c.name;
        EXPECT_EQ(error.errorCode, ErrDeviceRequest) << c.name;
    }
}

TEST_F(DeviceRequests, PassesTheDevicesAnswersOn) {
    Fake().answers = {{DeviceRequestGetNumSubSystems, 2},  {DeviceRequestGetCurrentSubSystem, 1},
                      {DeviceRequestGetNumModes, 7},       {DeviceRequestQuery12, 5},
                      {DeviceRequestGetMaxTextureSize, 2048}};
    // Opening the engine in SetUp already sent requests, which must go before the list can be
    // compared with the five calls below, in call order.
    Fake().requests.clear();
    EXPECT_EQ(EngineGetNumSubSystems(), 2);
    EXPECT_EQ(EngineGetCurrentSubSystem(), 1);
    EXPECT_EQ(EngineGetNumVideoModes(), 7);
    EXPECT_EQ(EngineQueryDeviceRequest12(), 5);
    EXPECT_EQ(EngineGetMaxTextureSize(), 2048);
    EXPECT_EQ(Fake().requests, (std::vector<i32>{13, 15, 5, 12, 19}));
    EXPECT_EQ(TakeError().errorCode, ErrNoError);
}

}  // namespace
