#pragma once
// Scripted keys for the race's menus: the input layer opened on a key script
// (lines "frame keyboard KEY value"), read once so that the script's frame n
// is seen by the nth Input_UpdateDevices after it. Escape is Start, Return
// accepts, the arrows move.
#include <string>

#include "app/appframe.h"
#include "engine/platform/input.h"
#include "game/frontend/padmap.h"
#include "os/dinput/script_fixture.h"

class ScriptedKeys {
public:
    explicit ScriptedKeys(const std::string& script) : script_(script) {
        App_GetRecord()->window = reinterpret_cast<HWND>(0x1000);  // any window will do for the input layer
        Input_Init();
        PadMap_Init();
        Input_UpdateDevices(0.0f);
    }
    ~ScriptedKeys() { Input_Shutdown(); }
    ScriptedKeys(const ScriptedKeys&) = delete;
    ScriptedKeys& operator=(const ScriptedKeys&) = delete;

    // KEY pressed on frame f and released on the next.
    static std::string Tap(int f, const char* key) {
        return std::to_string(f) + " keyboard " + key + " 1\n" + std::to_string(f + 1) + " keyboard " + key + " 0\n";
    }

private:
    ScriptedInput script_;
};
