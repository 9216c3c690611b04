#pragma once
// A test of the application frame: off-screen video, doubles reset, the fake
// device with a 640 x 480 window mode, and a fresh temporary current folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/appframe.h"
#include "engine/core/engineflags.h"
#include "app/process.h"
#include "app/resources.h"
#include "app/winmain.h"
#include "doubles.h"
#include "engine/platform/input.h"
#include "os/win32/clock.h"
#include "os/win32/dialog.h"
#include "renderlib/src/engine.h"
#include "support/temp_folder.h"

// The process that the game's start routine makes in a test: step is called
// with the frame number (from 1) and returns false to end the process.
using ProcessStep = std::function<bool(int frame)>;

class AppTest : public ::testing::Test, protected TempFolder {
protected:
    void SetUp() override {
        PrepareAppEnvironment();
        ResetDoubles();
        ResetFake();
        EngineFlags_Set(0xFFFFFFFFu, 0);
        Input_SetPadLimit(8);
        ASSERT_TRUE(EnterTempFolder("orx-app"));
    }

    void TearDown() override {
        if (engineInstance->engineStatus == EngineStateStarted) EngineStop();
        if (engineInstance->engineStatus == EngineStateOpened) EngineClose();
        EngineTerm();
        Input_Shutdown();
        ResetDoubles();
        unsetenv("ORX_DIALOG");
        unsetenv("ORX_INPUT");
        Os_ClockSetFixedStep(0);
        LeaveTempFolder();
    }

    static int RunWinMain(const std::string& commandLine) {
        std::string text = commandLine;
        return WinMain(Os_ModuleInstance(App_GetResources()), nullptr, text.data(), SW_SHOWNORMAL);
    }

    // The game's start routine makes one process that runs step each frame.
    static void StartProcess(ProcessStep step) {
        Step() = std::move(step);
        Frames() = 0;
        Double().startGame = [] {
            Process* p = Process_Create();
            Process_SetUpdate(p, [](Process* self, f32) -> Process* { return Step()(++Frames()) ? self : nullptr; });
        };
    }

    static int& Frames() {
        static int frames = 0;
        return frames;
    }

    static ProcessStep& Step() {
        static ProcessStep step;
        return step;
    }

    // Writes a dialog script and names it in ORX_DIALOG.
    void Script(const std::string& text) {
        const std::string path = (root_ / ("dialog" + std::to_string(++scripts_) + ".txt")).string();
        std::ofstream(path) << text;
        setenv("ORX_DIALOG", path.c_str(), 1);
    }

    void WriteFile(const std::string& name, const std::string& text) { std::ofstream(root_ / name) << text; }

    int scripts_ = 0;
};
