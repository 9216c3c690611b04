#pragma once
// A rendering engine started on the Direct3D 8 driver over the reference
// device, in a window of its own, for plug-in tests that need the driver:
// the plug-ins are attached in AttachPlugins, between init and open, and
// changes to the device's profile go in Profile, before the device is made.
#include <gtest/gtest.h>

#include "os/d3d8/testhooks.h"
#include "os/win32/message.h"
#include "os/win32/window.h"
#include "renderlib/driver/d3d8/d3d8device.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "support/offscreen_video.h"

class D3D8Engine : public ::testing::Test {
protected:
    void SetUp() override {
        D3DRef_ResetProfile();
        Profile();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = ClassName;
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        window = CreateWindowA(ClassName, "plug-in", WS_POPUP, 0, 0, Width(), Height(), nullptr, nullptr, nullptr,
                               nullptr);
        EngineSetDriver(D3D8GetDevice, D3D8RasterPluginAttach);
        ASSERT_EQ(EngineInit(nullptr, 0, 0x300000), 1);
        AttachPlugins();
        const EngineOpenParams params{window};
        ASSERT_EQ(EngineOpen(&params), 1);
        ASSERT_EQ(EngineStart(), 1);
    }
    void TearDown() override {
        BeforeStop();
        if (engineInstance->engineStatus == EngineStateStarted) EngineStop();
        if (engineInstance->engineStatus == EngineStateOpened) EngineClose();
        EngineTerm();
        ErrorRecord error;
        ErrorGet(&error);
        DestroyWindow(window);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        UnregisterClassA(ClassName, nullptr);
        EngineSetDriver(nullptr, nullptr);
        D3DRef_ResetProfile();
    }

    virtual void Profile() {}
    virtual void AttachPlugins() {}
    // Objects the test made go before the engine stops.
    virtual void BeforeStop() {}
    virtual int Width() const { return 160; }
    virtual int Height() const { return 120; }

    HWND window = nullptr;

private:
    static constexpr const char* ClassName = "PluginTestClass";
};
