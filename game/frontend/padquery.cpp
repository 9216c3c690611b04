/*
 * Answers the front end's menu questions, such as whether accept went down on a pad. Most public
 * functions only pair an action with a test; Query runs that test on one pad, or on the four in
 * turn for PAD_ANY, once the game context's gates let the pad through. A query that succeeds also
 * writes the pad into the context's lastPad, so asking is not free of side effects.
 * Pad_AnyKeyPressed goes round Query and reads the devices directly.
 */
#include "game/frontend/padquery.h"

#include "engine/platform/input.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/padmap.h"

namespace {

constexpr f32 kStickLevel = 0.75f;
constexpr u16 kStartButton = 24;
constexpr u16 kEscapeKey = 1;
constexpr u16 kFirstPadButton = 16;
constexpr u16 kPadButtons = 10;

using PadTest = bool (*)(u32 pad, InputDevice* device, u32 action);

// The code comes from the default layout and not from the pad's current map, so a changed map or
// controller type leaves the menu buttons where they were.
bool Pressed(u32 pad, InputDevice* device, u32 action) {
    return Input_IsPressed(device, PadMap_GetDefaultButton(pad, action)) != 0;
}

// Looks at the current value instead of the press, so it can stay true over many calls while a
// stick is held. A value of exactly 0.75 does not count.
bool Held(u32 pad, InputDevice* device, u32 action) {
    return Input_GetValue(device, PadMap_GetDefaultButton(pad, action)) > kStickLevel;
}

// The second back code is asked for only when the pad is bound to the keyboard.
bool BackTest(u32 pad, InputDevice* device, u32) {
    return Pressed(pad, device, PAD_ACTION_BACK) ||
           (Input_GetDeviceType(device) == INPUT_KEYBOARD && Pressed(pad, device, PAD_ACTION_KEYBOARD_BACK));
}

// Ignores the device Query hands over: it takes the joystick with the pad's own number and then
// the keyboard, so Escape counts for whichever pad is asked. Query still wants a device bound to
// that pad first.
bool StartTest(u32 pad, InputDevice*, u32) {
    InputDevice* joystick = Input_GetDevice(INPUT_PAD, pad);
    if (joystick && Input_IsPressed(joystick, kStartButton)) return true;
    InputDevice* keyboard = Input_GetDevice(INPUT_KEYBOARD, 0);
    return keyboard && Input_IsPressed(keyboard, kEscapeKey);
}

// The query loop: the gates, then the test on each pad in turn.
u32 Query(u8 pad, u32 action, PadTest test) {
    GameContext* context = Game_GetContext();
    if (context && context->inputBlocked) return 0;
    // Pads 4 to 254 answer 0, which also keeps padLocks within range below.
    if (pad != PAD_ANY && pad >= PAD_COUNT) return 0;
    const u32 first = pad == PAD_ANY ? 0 : pad;
    const u32 last = pad == PAD_ANY ? PAD_COUNT - 1 : pad;
    for (u32 p = first; p <= last; ++p) {
        InputDevice* device = Pad_GetDevice(static_cast<i32>(p));
        if (!device) continue;
        if (context && context->lockOut && context->padLocks[p]) continue;
        // An onlyPad of -1 lets every pad through; otherwise just the pad of that number is heard.
        if (context && context->onlyPad != -1 && context->onlyPad != static_cast<i8>(p)) continue;
        if (!test(p, device, action)) continue;
        if (context) context->lastPad = static_cast<u8>(p);
        return 1;
    }
    return 0;
}

}  // namespace

u32 Pad_AcceptPressed(u8 pad) { return Query(pad, PAD_ACTION_ACCEPT, Pressed); }
u32 Pad_Action5Pressed(u8 pad) { return Query(pad, PAD_ACTION_5, Pressed); }
u32 Pad_Action6Pressed(u8 pad) { return Query(pad, PAD_ACTION_6, Pressed); }
u32 Pad_BackPressed(u8 pad) { return Query(pad, PAD_ACTION_BACK, BackTest); }
u32 Pad_UpPressed(u8 pad) { return Query(pad, PAD_ACTION_UP, Pressed); }
u32 Pad_DownPressed(u8 pad) { return Query(pad, PAD_ACTION_DOWN, Pressed); }
u32 Pad_LeftPressed(u8 pad) { return Query(pad, PAD_ACTION_LEFT, Pressed); }
u32 Pad_RightPressed(u8 pad) { return Query(pad, PAD_ACTION_RIGHT, Pressed); }
u32 Pad_StickLeft(u8 pad) { return Query(pad, PAD_ACTION_LEFT, Held); }
u32 Pad_StickRight(u8 pad) { return Query(pad, PAD_ACTION_RIGHT, Held); }
u32 Pad_StickUp(u8 pad) { return Query(pad, PAD_ACTION_UP, Held); }
u32 Pad_StickDown(u8 pad) { return Query(pad, PAD_ACTION_DOWN, Held); }
u32 Pad_StartPressed(u8 pad) { return Query(pad, 0, StartTest); }

u32 Pad_AnyPadAccept() {
    for (u8 p = 0; p < PAD_COUNT; ++p) {
        if (Pad_AcceptPressed(p)) return 1;
    }
    return 0;
}

u32 Pad_PauseRequestCount(u8) { return 0; }
u32 Pad_AnyPauseRequest() { return Pad_PauseRequestCount(PAD_ANY) > 0; }

u32 Pad_AnyKeyPressed() {
    if (InputDevice* keyboard = Input_GetDevice(INPUT_KEYBOARD, 0)) {
        for (u16 key = 0; key < INPUT_CHANNELS; ++key)
            if (Input_IsPressed(keyboard, key)) return 1;
    }
    for (u32 pad = 0; pad < Input_GetDeviceCount(INPUT_PAD); ++pad) {
        InputDevice* device = Input_GetDevice(INPUT_PAD, pad);
        // Looks at buttons 16 to 25; a null device ends the loop before its first read.
        for (u16 button = kFirstPadButton; device && button < kFirstPadButton + kPadButtons; ++button)
            if (Input_IsPressed(device, button)) return 1;
    }
    return 0;
}
