#pragma once
// Test doubles of the modules the application frame calls. The test program
// is linked with --wrap for each of them (app/CMakeLists.txt): a call is
// recorded in Calls() and then goes to the real module, unless Forward() is
// off or a hook answers it. A fake device stands in for the Direct3D 8 driver.
#include <functional>
#include <string>
#include <vector>

#include "base/types.h"
#include "renderlib/src/device.h"

struct Doubles {
    bool forward = true;  // call the real module after recording
    bool fakeDevice = true;  // the engine opens the fake device
    std::vector<std::string> calls;
    std::vector<f32> inputSteps;  // the time steps handed to the input update
    // Answers in place of the real module when set.
    std::function<void()> startGame;
    std::function<void*(const char* name)> imageLoad;
    std::function<u32(u16 channel)> keyPressed;  // keyboard 0 only
    std::function<void()> waitMessage;
    std::function<i32(const char* name)> attach;  // plug-in attach results by name
    std::function<void()> showMain;
};

Doubles& Double();
// Empties the record and the hooks; calls go to the real modules. The
// frame gets the game's hooks, with the start routine recorded.
void ResetDoubles();
// The recorded calls whose text starts with prefix.
std::vector<std::string> CallsStartingWith(const std::string& prefix);

// The fake device's video modes and sub-systems, and what it was asked.
struct FakeDevice {
    std::vector<VideoMode> modes;
    i32 subSystems = 1;
    std::vector<i32> requests;
    std::vector<i32> usedModes;  // integers of request 7
    std::vector<i32> subSystemsSet;  // integers of request 16
    std::vector<i32> failing;   // requests answered with 0
    i32 presents = 0;
};

FakeDevice& Fake();
// Resets the fake with modes: 0 windowed 640 x 480 x 32, then full-screen ones.
void ResetFake(std::vector<VideoMode> fullScreenModes = {});
VideoMode FullScreen(i32 width, i32 height, i32 depth);

// The environment every test of the frame needs: video off-screen, the
// single-instance lock in a folder of its own, and no scripts.
void PrepareAppEnvironment();
