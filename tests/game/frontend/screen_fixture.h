#pragma once
// A front end of screens built in memory on a context of the test's own;
// scripted keys drive the pads (keyboard: pad 0 arrows and Return, pad 1
// W A S D and Space).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/appframe.h"
#include "context_fixture.h"
#include "engine/platform/input.h"
#include "game/frontend/frontend.h"
#include "game/frontend/padmap.h"
#include "os/dinput/script_fixture.h"

class FrontEndTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        Context().currentScreen = Context().nextScreen = SCREEN_MAIN;
    }
    void TearDown() override {
        Input_Shutdown();
        script_.reset();
        for (auto& screen : Context().screens) screen.items = nullptr;
        ContextTest::TearDown();
    }
    void Keys(const std::string& script) {
        script_ = std::make_unique<ScriptedInput>(script);
        App_GetRecord()->window = reinterpret_cast<HWND>(0x1000);  // any window will do for the input layer
        Input_Init();
        PadMap_Init();
    }
    FrontEndScreen& Screen(i32 id) { return Context().screens[id]; }
    void Items(i32 id, std::vector<FrontEndItem>& items) {
        Screen(id).items = items.data();
        Screen(id).itemCount = static_cast<i32>(items.size());
    }
    static FrontEndItem Item(u32 style, i32 link = -1) {
        FrontEndItem item{};
        item.style = style;
        item.link = link;
        item.returnValue = -1;
        return item;
    }
    void Frame(f32 dt = 0.05f) {
        Input_UpdateDevices(dt);
        FrontEnd_Update(nullptr, dt);
    }
    // Lines "frame keyboard KEY 1" and "frame+1 keyboard KEY 0" for each key,
    // one key every other frame from the given one (frame 0: the first update).
    static std::string Presses(std::vector<std::string> keys, int from = 0) {
        std::string script;
        for (const std::string& key : keys) {
            script += std::to_string(from) + " keyboard " + key + " 1\n";
            script += std::to_string(from + 1) + " keyboard " + key + " 0\n";
            from += 2;
        }
        return script;
    }
    std::unique_ptr<ScriptedInput> script_;
};
