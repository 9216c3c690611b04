#pragma once
// A screen of the front end run on its own: a game folder of the test's own
// (configuration compiled into it, scenes and other raw files written under
// Data/), frame nodes and scenes started, the front end's scene root and
// camera node, and scripted keys on the keyboard pad. Frames run the front
// end's update with the screen current.
#include <memory>
#include <string>

#include "app/appframe.h"
#include "datafolder_fixture.h"
#include "engine/objects/framenode.h"
#include "engine/platform/input.h"
#include "engine/scene/scene.h"
#include "game/frontend/frontend.h"
#include "game/frontend/padmap.h"
#include "os/dinput/script_fixture.h"

class MenuScreenTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NE(FrameNode_Init(), nullptr);
        Scene_Init();
        Context().cameraFrame = FrameNode_Create(nullptr);
        Context().cameraChild = FrameNode_Create(Context().cameraFrame);
        Keys("");
    }
    void TearDown() override {
        // A screen still open is left, as the front end would leave it.
        const i32 current = Context().currentScreen;
        if (opened_ && current > 0 && FrontEnd_GetCallbacks(current).leave) FrontEnd_GetCallbacks(current).leave(nullptr);
        Input_Shutdown();
        script_.reset();
        Scene_Shutdown();
        FrameNode_Shutdown();
        DataFolderTest::TearDown();
    }

    // Keys "frame keyboard KEY value" lines: frame 0 is down for the next
    // Frame, frame n for the one after n Frames.
    void Keys(const std::string& script) {
        Input_Shutdown();
        script_.reset();  // its end clears the variable the new one sets
        script_ = std::make_unique<ScriptedInput>(script);
        App_GetRecord()->window = reinterpret_cast<HWND>(0x1000);  // any window will do for the input layer
        Input_Init();
        PadMap_Init();
    }
    // A press of KEY on script frame n, let go on the next.
    static std::string Press(int n, const char* key) {
        return std::to_string(n) + " keyboard " + key + " 1\n" + std::to_string(n + 1) + " keyboard " + key + " 0\n";
    }
    // The screen becomes current at once, its enter callback run.
    void Open(i32 screen) {
        Context().currentScreen = Context().nextScreen = screen;
        opened_ = true;
        Context().screens[screen].id = screen;
        Context().screens[screen].focus = 0;
        if (FrontEnd_GetCallbacks(screen).enter) FrontEnd_GetCallbacks(screen).enter(nullptr);
    }
    void Frame(f32 dt = 0.05f) {
        Input_UpdateDevices(dt);
        FrontEnd_Update(nullptr, dt);
    }
    FrontEndScreen& Screen(i32 id) { return Context().screens[id]; }

    std::unique_ptr<ScriptedInput> script_;
    bool opened_ = false;
};
