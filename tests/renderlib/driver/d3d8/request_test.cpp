/*
 * Sends device requests to the Direct3D 8 driver and checks the returned 1 or 0, the value written
 * through the pointer, and the state kept in d3d8Driver. Each test calls Open() itself, because
 * the requests need an opened driver, and goes on to start, stop or close only where the case
 * calls for it. Several tests make the same request on both sides of the start, since a mode can
 * be chosen only before it and focus works only after it.
 */
#include <cstring>
#include <string>

#include "driverfixture.h"
#include "renderlib/driver/d3d8/d3d8device.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"

namespace {

// The reference adapter: the windowed desktop mode (1024 x 768 off-screen),
// then 640 x 480, 800 x 600 and 1024 x 768 in X8R8G8B8 and R5G6B5, each at
// 60 and 75 Hz.
constexpr i32 ModeCount = 7;

using Requests = DriverTest;

// One row: the request and its integer argument, then the expected return value and the expected
// content of the out variable. An expected out of -7 means the request must not write to it.
struct NumberCase {
    const char* name;
    i32 request;
    i32 integer;
    i32 result;
    i32 out;
};

TEST_F(Requests, NumberAnswersBeforeAndAfterStart) {
    Open();
    const NumberCase cases[] = {
        {"video mode count", DeviceRequestGetNumModes, 0, 1, ModeCount},
        {"current video mode", DeviceRequestGetMode, 0, 1, 0},
        {"sub-system count", DeviceRequestGetNumSubSystems, 0, 1, 1},
        {"current sub-system", DeviceRequestGetCurrentSubSystem, 0, 1, 0},
        {"max texture size", DeviceRequestGetMaxTextureSize, 0, 1, 2048},
        {"not handled 9", 9, 0, 0, -7},
        {"not handled 12", DeviceRequestQuery12, 0, 0, -7},
        {"not handled 18", DeviceRequestInitiateStop, 0, 0, -7},
        {"unknown 20", 20, 0, 0, -7},
        {"unknown -1", -1, 0, 0, -7},
        {"finish start", DeviceRequestFinishStart, 0, 1, -7},
    };
    // The unstarted pass has to come first, as the engine is started once and not stopped between
    // passes.
    for (bool started : {false, true}) {
        if (started) {
            ASSERT_EQ(EngineStart(), 1);
        }
        for (const NumberCase& c : cases) {
            // Set again for each row, so a value left by the row before cannot pass as an answer.
            // No real answer in the table is -7.
            i32 out = -7;
            EXPECT_EQ(Request(c.request, &out, nullptr, c.integer), c.result) << c.name << " started " << started;
            EXPECT_EQ(out, c.out) << c.name << " started " << started;
        }
    }
}

TEST_F(Requests, RegisterCopiesTheDeviceRecord) {
    Open();
    // Zeroed first, so the 1.0 values and the function pointers can only come from the request.
    Device record{};
    ASSERT_EQ(Request(DeviceRequestRegister, &record, nullptr, 0), 1);
    EXPECT_EQ(record.gammaCorrection, 1.0f);
    EXPECT_EQ(record.zBufferNear, 0.0f);
    EXPECT_EQ(record.zBufferFar, 1.0f);
    EXPECT_EQ(record.system, D3D8GetDevice()->system);
    EXPECT_EQ(record.setRenderState, &D3D8RenderStateSetEngine);
    EXPECT_EQ(record.getRenderState, &D3D8RenderStateGetEngine);
    EXPECT_NE(record.im2DRenderPrimitive, nullptr);
    for (void* word : record.reserved) EXPECT_EQ(word, nullptr);
}

TEST_F(Requests, OpenKeepsTheWindowAndReadsTheDesktop) {
    Open();
    EXPECT_EQ(d3d8Driver.window, window);
    EXPECT_NE(d3d8Driver.d3d, nullptr);
    EXPECT_EQ(d3d8Driver.currentMode.width, 1024);
    EXPECT_EQ(d3d8Driver.currentMode.height, 768);
    EXPECT_EQ(d3d8Driver.currentMode.format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d3d8Driver.currentMode.depth, 32);
    // Mode 0 is the windowed one and has flags 0; the full-screen mode 4 tested further down has
    // flags 1.
    EXPECT_EQ(d3d8Driver.currentMode.flags, 0);
    EXPECT_EQ(D3D8GetMaxMultiSamplingLevels(), 1);
}

TEST_F(Requests, StartCreatesTheDeviceAndStopReleasesIt) {
    Open();
    EXPECT_EQ(d3d8Driver.device, nullptr);
    ASSERT_EQ(Request(DeviceRequestStart, nullptr, nullptr, 0), 1);
    EXPECT_NE(d3d8Driver.device, nullptr);
    EXPECT_TRUE(d3d8Driver.started);
    // The windowed device has the window's client size.
    EXPECT_EQ(d3d8Driver.currentMode.width, 160);
    EXPECT_EQ(d3d8Driver.currentMode.height, 120);
    EXPECT_NE(d3d8Driver.renderTarget, nullptr);
    EXPECT_NE(d3d8Driver.depthStencil, nullptr);
    // Refused because the device already exists; the stop below must still succeed after this
    // failed start.
    EXPECT_EQ(Request(DeviceRequestStart, nullptr, nullptr, 0), 0) << "a second start";
    ASSERT_EQ(Request(DeviceRequestStop, nullptr, nullptr, 0), 1);
    EXPECT_EQ(d3d8Driver.device, nullptr);
    EXPECT_FALSE(d3d8Driver.started);
}

TEST_F(Requests, CloseFreesTheModesAndTheObject) {
    Open();
    i32 count = 0;
    // Asking for the count first means the check on the list does not depend on whether Open()
    // alone has built it.
    ASSERT_EQ(Request(DeviceRequestGetNumModes, &count, nullptr, 0), 1);
    EXPECT_NE(d3d8Driver.modes, nullptr);
    ASSERT_EQ(EngineClose(), 1);
    EXPECT_EQ(d3d8Driver.modes, nullptr);
    EXPECT_EQ(d3d8Driver.numModes, 0);
    EXPECT_EQ(d3d8Driver.d3d, nullptr);
}

TEST_F(Requests, UseVideoModeOnlyBeforeStartAndInRange) {
    Open();
    // Valid indexes run from 0 to 6, so 7 and -1 are the nearest values outside each end.
    EXPECT_EQ(Request(DeviceRequestUseMode, nullptr, nullptr, ModeCount), 0);
    EXPECT_EQ(Request(DeviceRequestUseMode, nullptr, nullptr, -1), 0);
    // The two refresh rates share one entry, giving 1 + 3 sizes * 2 formats = 7 modes. Index 0 is
    // the window, 1 to 3 are X8R8G8B8, and 4 is therefore 640 x 480 in R5G6B5.
    ASSERT_EQ(Request(DeviceRequestUseMode, nullptr, nullptr, 4), 1);
    i32 current = -1;
    Request(DeviceRequestGetMode, &current, nullptr, 0);
    EXPECT_EQ(current, 4);
    EXPECT_EQ(d3d8Driver.currentMode.width, 640);
    EXPECT_EQ(d3d8Driver.currentMode.format, D3DFMT_R5G6B5);
    EXPECT_EQ(d3d8Driver.currentMode.depth, 16);
    EXPECT_EQ(d3d8Driver.currentMode.flags, 1);
    // Back to the windowed mode, so that the start does not go full-screen.
    ASSERT_EQ(Request(DeviceRequestUseMode, nullptr, nullptr, 0), 1);
    ASSERT_EQ(EngineStart(), 1);
    // Mode 1 is in range, so only the running device can be the reason for the refusal.
    EXPECT_EQ(Request(DeviceRequestUseMode, nullptr, nullptr, 1), 0);
    Request(DeviceRequestGetMode, &current, nullptr, 0);
    EXPECT_EQ(current, 0);
}

TEST_F(Requests, FocusNeedsADeviceAndLeavesAWindowAlone) {
    Open();
    EXPECT_EQ(Request(DeviceRequestFocus, nullptr, nullptr, 1), 0);
    ASSERT_EQ(EngineStart(), 1);
    // Makes WS_VISIBLE certain before focus is taken away; otherwise the style check would say
    // nothing about the request.
    ShowWindow(window, SW_SHOW);
    EXPECT_EQ(Request(DeviceRequestFocus, nullptr, nullptr, 0), 1);
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE, 0) << "windowed: not hidden";
}

TEST_F(Requests, StandardFunctionsFillTheCameraAndShowSlots) {
    Open();
    DeviceStandardFunctions table;
    std::memset(&table, 0, sizeof(table));
    ASSERT_EQ(Request(DeviceRequestStandardFunctions, &table, nullptr, DeviceNumStandardFunctions), 1);
    for (i32 slot = 0; slot < DeviceNumStandardFunctions; ++slot) {
        ASSERT_NE(table.function[slot], nullptr) << slot;
        // Slots 0, 22, 25, 26 and 27 still get a callable function, one that returns 0 even for
        // null arguments.
        const bool unused = slot == 0 || slot == 22 || (slot >= 25 && slot <= 27);
        if (unused) {
            EXPECT_EQ(table.function[slot](nullptr, nullptr, 0), 0) << slot;
        }
    }
    // Slots 0 and 22 are unused ones, so differing from them shows that the camera slots hold
    // functions of their own.
    EXPECT_NE(table.function[StdFuncCameraBeginUpdate], table.function[0]);
    EXPECT_NE(table.function[StdFuncCameraClear], table.function[22]);

    DeviceStandardFunctions small;
    std::memset(&small, 0, sizeof(small));
    // With a size of 1 only slot 0 may be written, and slot 1 keeps the null from the memset.
    ASSERT_EQ(Request(DeviceRequestStandardFunctions, &small, nullptr, 1), 1);
    EXPECT_EQ(small.function[0], table.function[0]);
    EXPECT_EQ(small.function[1], nullptr) << "the table's size bounds the fill";
}

TEST_F(Requests, SubSystemInfoAndSelection) {
    Open();
    SubSystemInfo info;
    // Leaves no terminator in the buffer, so the string comparison holds only if the request
    // writes its own.
    std::memset(info.name, 'x', sizeof(info.name));
    ASSERT_EQ(Request(DeviceRequestGetSubSystemInfo, &info, nullptr, 0), 1);
    EXPECT_EQ(std::string(info.name), "orx software Direct3D 8 device");
    EXPECT_EQ(Request(DeviceRequestGetSubSystemInfo, &info, nullptr, 1), 0);

    i32 count = 0;
    Request(DeviceRequestGetNumModes, &count, nullptr, 0);
    ASSERT_EQ(Request(DeviceRequestSetSubSystem, nullptr, nullptr, 0), 1);
    EXPECT_EQ(d3d8Driver.numModes, ModeCount) << "the list is built again";
    EXPECT_EQ(Request(DeviceRequestSetSubSystem, nullptr, nullptr, 1), 0);
    EXPECT_EQ(Request(DeviceRequestSetSubSystem, nullptr, nullptr, -1), 0);
    EXPECT_EQ(d3d8Driver.adapter, 0u);
}

TEST_F(Requests, MaxTextureSizeFollowsTheCaps) {
    // Changed before Open(), so the driver meets 512 whenever it reads the caps. The usual answer
    // is 2048, which rules out a fixed value.
    D3DRef_Profile().maxTextureSize = 512;
    Open();
    EXPECT_EQ(EngineGetMaxTextureSize(), 512);
}

}  // namespace
