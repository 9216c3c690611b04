/*
 * Supplies keyboard, mouse and joystick states from one of two origins, a script or SDL. The first
 * Source_Open makes the choice and lists the joysticks, and it holds until the matching last
 * Source_Close. With SDL, an event watch gathers focus changes and wheel turns as they happen,
 * while keys, motion, buttons and axes are polled on each read. With a script, the reads are
 * passed on and converted to the same units. Everything is kept in g_src, including the activation
 * state that both origins update.
 */
#include "os/dinput/source.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/format.h"
#include "os/dinput/keymap.h"
#include "os/dinput/script.h"

namespace {

constexpr i32 kWheelDelta = 120;
constexpr u16 kJoystickTag = 0x4A53;

// controller is null for a device SDL has no game controller mapping for. When it is set, joystick
// belongs to it and must not be closed separately.
struct LiveJoystick {
    SDL_GameController* controller;
    SDL_Joystick* joystick;
};

struct Sources {
    // Opens not yet closed; only the first and the last do any work.
    u32 opens = 0;
    bool scripted = false;
    bool active = true;
    u32 losses = 0;
    std::vector<JoystickInfo> joysticks;
    // Runs parallel to joysticks, the same index meaning the same device; empty under a script.
    std::vector<LiveJoystick> live;
    i32 wheel = 0;                   // live wheel turned since the last read
    i32 lastX = 0, lastY = 0;        // scripted cursor at the last read
};
Sources g_src;

int WatchEvents(void*, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT) {
        if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) Source_SetAppActive(false);
        else if (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Source_SetAppActive(true);
    } else if (e->type == SDL_MOUSEWHEEL) {
        // A flipped wheel reports the opposite sign, so it is turned back. Two notches then add
        // 240.
        i32 y = e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e->wheel.y : e->wheel.y;
        g_src.wheel += y * kWheelDelta;
    }
    return 0;
}

// The same arguments give the same bytes, which lets Source_FindJoystick compare whole GUIDs. The
// text fills Data4 exactly, without its terminating zero.
GUID MakeGuid(u32 data1, u16 tag) {
    GUID g{};
    g.Data1 = data1;
    g.Data2 = tag;
    std::memcpy(g.Data4, "orxinput", 8);
    return g;
}

void OpenScriptedJoysticks() {
    for (u32 i = 0; i < Script_GetPadCount(); ++i) {
        JoystickInfo info{};
        // Instances differ by pad number, while the scripted pads share one product.
        info.instance = MakeGuid(i, kJoystickTag);
        info.product = MakeGuid(0, kJoystickTag);
        Fmt_Print(info.name, sizeof info.name, "Scripted pad %u", i);
        info.forceFeedback = Script_IsPadForceFeedback(i);
        g_src.joysticks.push_back(info);
    }
}

void OpenLiveJoysticks() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        LiveJoystick live{};
        if (SDL_IsGameController(i)) {
            live.controller = SDL_GameControllerOpen(i);
            if (live.controller) live.joystick = SDL_GameControllerGetJoystick(live.controller);
        } else {
            live.joystick = SDL_JoystickOpen(i);
        }
        // A device that fails to open is left out, so an index here can differ from SDL's device
        // index.
        if (!live.joystick) continue;
        JoystickInfo info{};
        info.instance = MakeGuid(static_cast<u32>(SDL_JoystickInstanceID(live.joystick)), kJoystickTag);
        SDL_JoystickGUID product = SDL_JoystickGetGUID(live.joystick);
        // Product bytes 0 to 3 and 8 to 15 are kept; Data2 and Data3 stay zero.
        std::memcpy(&info.product.Data1, product.data, 4);
        std::memcpy(info.product.Data4, product.data + 8, 8);
        const char* name = SDL_JoystickName(live.joystick);
        Fmt_Copy(info.name, name ? name : "Game controller");
        info.forceFeedback = SDL_JoystickHasRumble(live.joystick) == SDL_TRUE;
        g_src.joysticks.push_back(info);
        g_src.live.push_back(live);
    }
}

// Must run before the subsystem is shut down, while the handles are still valid.
void CloseLiveJoysticks() {
    for (LiveJoystick& live : g_src.live) {
        if (live.controller) SDL_GameControllerClose(live.controller);
        else SDL_JoystickClose(live.joystick);
    }
}

f32 AxisFraction(Sint16 v) {
    // The negative side reaches one step further: -32768 / 32767 is just under -1, hence the
    // limit.
    f32 f = static_cast<f32>(v) / 32767.0f;
    return f < -1.0f ? -1.0f : f;
}

// Opposite directions cancel out. Up with right picks row 0, column 2, which is 4500; up with both
// left and right gives 0, and nothing pressed gives -1.
i32 PovFromDirections(bool up, bool right, bool down, bool left) {
    static const i32 kPov[3][3] = {{31500, 0, 4500}, {27000, -1, 9000}, {22500, 18000, 13500}};
    int row = up && !down ? 0 : down && !up ? 2 : 1;
    int col = left && !right ? 0 : right && !left ? 2 : 1;
    return kPov[row][col];
}

// Lays a controller out as a fixed set of six axes, thirteen buttons and one hat. The remaining
// entries keep what the caller put there.
void ReadController(SDL_GameController* c, JoystickState* out) {
    static const SDL_GameControllerAxis kAxes[6] = {
        SDL_CONTROLLER_AXIS_LEFTX,       SDL_CONTROLLER_AXIS_LEFTY,        SDL_CONTROLLER_AXIS_RIGHTX,
        SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_CONTROLLER_AXIS_RIGHTY};
    static const SDL_GameControllerButton kButtons[] = {
        SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,
        SDL_CONTROLLER_BUTTON_RIGHTSTICK};
    for (int i = 0; i < 6; ++i) {
        Sint16 v = SDL_GameControllerGetAxis(c, kAxes[i]);
        bool trigger = i == 3 || i == 4;
        // Triggers run from 0 to 32767 and are stretched over the full range: released is -1,
        // fully pulled is 1.
        out->axes[i] = trigger ? 2.0f * (static_cast<f32>(v) / 32767.0f) - 1.0f : AxisFraction(v);
    }
    u32 b = 0;
    for (SDL_GameControllerButton button : kButtons)
        out->buttons[b++] = SDL_GameControllerGetButton(c, button) ? 0x80 : 0;
    // The triggers also count as buttons 10 and 11 once pulled past about half way; the guide
    // button follows as 12.
    out->buttons[b++] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384 ? 0x80 : 0;
    out->buttons[b++] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384 ? 0x80 : 0;
    out->buttons[b++] = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_GUIDE) ? 0x80 : 0;
    out->pov[0] = PovFromDirections(SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP),
                                    SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                                    SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                                    SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
}

// Takes axes, hats and buttons in SDL's own order and ignores those beyond the arrays' sizes.
void ReadJoystick(SDL_Joystick* j, JoystickState* out) {
    int axes = SDL_JoystickNumAxes(j);
    for (int i = 0; i < axes && i < 8; ++i) out->axes[i] = AxisFraction(SDL_JoystickGetAxis(j, i));
    int hats = SDL_JoystickNumHats(j);
    for (int i = 0; i < hats && i < 4; ++i) {
        Uint8 h = SDL_JoystickGetHat(j, i);
        out->pov[i] = PovFromDirections(h & SDL_HAT_UP, h & SDL_HAT_RIGHT, h & SDL_HAT_DOWN, h & SDL_HAT_LEFT);
    }
    int buttons = SDL_JoystickNumButtons(j);
    for (int i = 0; i < buttons && i < 32; ++i) out->buttons[i] = SDL_JoystickGetButton(j, i) ? 0x80 : 0;
}

}  // namespace

bool Source_Open() {
    if (g_src.opens++ > 0) return true;
    const char* script = std::getenv("ORX_INPUT");
    if (script && *script) {
        if (!Script_Load(script)) {
            // Takes back the count, so that a later open tries the script again instead of
            // reporting success.
            g_src.opens = 0;
            return false;
        }
        g_src.scripted = true;
        // Needs the loaded script, which determines the number of pads.
        OpenScriptedJoysticks();
    } else {
        // Keep the default signal actions: SDL would turn SIGINT and SIGTERM
        // into quit events that an off-screen run never reads.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // If the subsystem can't start, the joystick list stays empty but the open succeeds:
        // keyboard and mouse don't depend on it.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) OpenLiveJoysticks();
        SDL_AddEventWatch(WatchEvents, nullptr);
    }
    return true;
}

void Source_Close() {
    // A close without an open is ignored.
    if (g_src.opens == 0 || --g_src.opens > 0) return;
    if (g_src.scripted) {
        Script_Unload();
    } else {
        // The watch goes first, so no event can alter g_src during the teardown.
        SDL_DelEventWatch(WatchEvents, nullptr);
        CloseLiveJoysticks();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    // Also sets the application active again and the loss count back to 0.
    g_src = Sources();
}

bool Source_IsAppActive() { return g_src.active; }
u32 Source_GetLossCount() { return g_src.losses; }

void Source_SetAppActive(bool active) {
    // Counts only the step from active to inactive; a repeated false adds nothing.
    if (g_src.active && !active) ++g_src.losses;
    g_src.active = active;
}

u32 Source_GetJoystickCount() { return static_cast<u32>(g_src.joysticks.size()); }

// The pointer stays valid until the last close, as the list is filled only during the first open.
const JoystickInfo* Source_GetJoystick(u32 index) {
    return index < g_src.joysticks.size() ? &g_src.joysticks[index] : nullptr;
}

int Source_FindJoystick(const GUID& instance) {
    for (size_t i = 0; i < g_src.joysticks.size(); ++i)
        if (std::memcmp(&g_src.joysticks[i].instance, &instance, sizeof(GUID)) == 0) return static_cast<int>(i);
    return -1;
}

void Source_ReadKeyboard(u8 keys[256]) {
    if (g_src.scripted) {
        Script_ReadKeyboard(keys);
        return;
    }
    std::memset(keys, 0, 256);
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // Keys without a scan code are skipped, so they never mark entry 0.
    for (int i = 0; i < count; ++i)
        if (state[i])
            if (u8 dik = Key_ScanCodeFromSdl(i)) keys[dik] = 0x80;
}

void Source_ReadMouse(i32* dx, i32* dy, i32* wheel, u8 buttons[8]) {
    if (g_src.scripted) {
        i32 x, y, notches;
        Script_ReadMouse(&x, &y, &notches, buttons);
        *dx = x - g_src.lastX;
        *dy = y - g_src.lastY;
        // The script holds positions but the caller wants motion: with x at 100 and then 130, two
        // reads give 100 and 30. The first read measures from 0.
        g_src.lastX = x;
        g_src.lastY = y;
        *wheel = notches * kWheelDelta;
        return;
    }
    std::memset(buttons, 0, 8);
    *dx = *dy = 0;
    *wheel = g_src.wheel;
    g_src.wheel = 0;
    // Without SDL video there is no mouse to poll; the gathered wheel has already been handed
    // over.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    int x = 0, y = 0;
    SDL_GetRelativeMouseState(&x, &y);
    *dx = x;
    *dy = y;
    Uint32 mask = SDL_GetMouseState(nullptr, nullptr);
    // Puts right before middle, where SDL numbers middle first. Entries 5 to 7 stay 0.
    static const int kOrder[5] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2};
    for (int i = 0; i < 5; ++i) buttons[i] = (mask & SDL_BUTTON(kOrder[i])) ? 0x80 : 0;
}

bool Source_ReadJoystick(u32 index, JoystickState* out) {
    if (index >= g_src.joysticks.size()) return false;
    *out = JoystickState{};
    // Hats the device lacks must read as centred, and 0 would mean up.
    for (i32& pov : out->pov) pov = -1;
    if (g_src.scripted) {
        Script_ReadPad(index, out);
        return true;
    }
    LiveJoystick& live = g_src.live[index];
    SDL_JoystickUpdate();
    // A detached device keeps its place in the list, so the other indices don't shift.
    if (!SDL_JoystickGetAttached(live.joystick)) return false;
    if (live.controller) ReadController(live.controller, out);
    else ReadJoystick(live.joystick, out);
    return true;
}
