/*
 * Reads a text script of lines in the form frame, device, channel and value, and replays it as
 * keyboard, mouse and pad states. Loading parses the lines into one list sorted by frame. Each
 * advance of the frame counter then applies the events that have come due to the state held in
 * g_script, and the read functions copy that state out. Window activation and the first three
 * mouse buttons are also injected as SDL events, so message-driven code sees them too. Unloading
 * puts every field back to its default.
 */
#include "os/dinput/script.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "os/dinput/keymap.h"
#include "os/win32/cursor.h"
#include "os/win32/eventhook.h"
#include "os/win32/window.h"

namespace {

// Pads must stay last: pad n is stored as kPad0 + n, so "pad2" becomes 5.
enum Device : u32 { kWindow, kKeyboard, kMouse, kPad0 };

// Mouse channels.
enum : u32 { kMouseX, kMouseY, kMouseWheel, kMouseButton1 };
// Pad channels.
enum : u32 { kPadAxis0 = 0, kPadPov0 = 8, kPadButton1 = 12, kPadForceFeedback = 44 };

struct Event {
    u32 frame;
    u32 device;
    u32 channel;
    // For keys, buttons and activation, any value but 0 means on.
    f32 value;
};

struct Script {
    bool active = false;
    u32 frame = 0;
    std::vector<Event> events;  // sorted by frame, file order kept within a frame
    size_t next = 0;            // first event not applied yet
    // Indexed by scan code; 0x80 is down, 0 is up.
    u8 keys[256] = {};
    // mouseX and mouseY are absolute positions, while wheel sums notches until the next read.
    i32 mouseX = 0, mouseY = 0, wheel = 0;
    u8 mouseButtons[8] = {};
    // The highest pad number named plus one: a script that names only pad2 yields three pads.
    u32 padCount = 0;
    bool forceFeedback[kScriptMaxPads] = {};
    JoystickState pads[kScriptMaxPads] = {};
    HWND deactivated = nullptr;  // the window that lost the activation
};
Script g_script;

// Folds only a to lower case, so b must already be lower case.
bool Equal(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char ca = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a + 32) : *a;
        if (ca != *b) return false;
    }
    // Both strings must end together; otherwise a mere prefix would match.
    return *a == *b;
}

// "prefixN" with N in [first, last]: N, else -1.
int Numbered(const char* text, const char* prefix, int first, int last) {
    size_t n = std::strlen(prefix);
    // A bare prefix is refused here, since strtol would turn the missing digits into a valid 0.
    // Unlike in Equal, case matters.
    if (std::strncmp(text, prefix, n) != 0 || text[n] == '\0') return -1;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text + n, &end, 10);
    if (*end != '\0' || errno != 0 || v < first || v > last) return -1;
    return static_cast<int>(v);
}

bool ParseDevice(const char* text, u32* device) {
    if (Equal(text, "window")) *device = kWindow;
    else if (Equal(text, "keyboard")) *device = kKeyboard;
    else if (Equal(text, "mouse")) *device = kMouse;
    else if (int pad = Numbered(text, "pad", 0, kScriptMaxPads - 1); pad >= 0) *device = kPad0 + pad;
    else return false;
    return true;
}

// The channel's meaning depends on the device, so ParseDevice has to run first.
bool ParseChannel(u32 device, const char* text, u32* channel) {
    static const char* const kAxes[8] = {"x", "y", "z", "rx", "ry", "rz", "slider0", "slider1"};
    int n;
    switch (device) {
    case kWindow:
        *channel = 0;
        return Equal(text, "active");
    case kKeyboard: {
        // Names are tried before numbers, so a word that is both counts as the name.
        int code = Key_ScanCodeFromName(text);
        if (code < 0) {
            char* end = nullptr;
            errno = 0;
            // Base 0 also takes hexadecimal: "0x1C" gives 28.
            long v = std::strtol(text, &end, 0);
            if (end == text || *end != '\0' || errno != 0 || v < 0 || v > 255) return false;
            code = static_cast<int>(v);
        }
        *channel = static_cast<u32>(code);
        return true;
    }
    // "left" and "button1" share channel 3, and "button8" is 3 + 8 - 1 = 10.
    case kMouse:
        if (Equal(text, "x")) *channel = kMouseX;
        else if (Equal(text, "y")) *channel = kMouseY;
        else if (Equal(text, "wheel")) *channel = kMouseWheel;
        else if (Equal(text, "left")) *channel = kMouseButton1;
        else if (Equal(text, "right")) *channel = kMouseButton1 + 1;
        else if (Equal(text, "middle")) *channel = kMouseButton1 + 2;
        else if ((n = Numbered(text, "button", 1, 8)) >= 0) *channel = kMouseButton1 + n - 1;
        else return false;
        return true;
    // Each kind of channel has its own range: "pov3" is 8 + 3 = 11, and "button32" is 12 + 31 =
    // 43, just below kPadForceFeedback.
    default:
        for (u32 i = 0; i < 8; ++i)
            if (Equal(text, kAxes[i])) {
                *channel = kPadAxis0 + i;
                return true;
            }
        if ((n = Numbered(text, "pov", 0, 3)) >= 0) *channel = kPadPov0 + n;
        else if ((n = Numbered(text, "button", 1, 32)) >= 0) *channel = kPadButton1 + n - 1;
        else if (Equal(text, "forcefeedback")) *channel = kPadForceFeedback;
        else return false;
        return true;
    }
}

bool ParseLine(char* line, Event* e) {
    // The fifth slot exists to catch a surplus word, so that a line with too many fields fails the
    // count.
    char* fields[5] = {};
    int count = 0;
    for (char* tok = std::strtok(line, " \t\r\n"); tok && count < 5; tok = std::strtok(nullptr, " \t\r\n"))
        fields[count++] = tok;
    if (count != 4) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long frame = std::strtoul(fields[0], &end, 10);
    // strtoul accepts a minus sign and wraps the number round, so the sign is checked by hand.
    if (*end != '\0' || errno != 0 || fields[0][0] == '-' || frame > 0xFFFFFFFFul) return false;
    e->frame = static_cast<u32>(frame);
    if (!ParseDevice(fields[1], &e->device) || !ParseChannel(e->device, fields[2], &e->channel)) return false;
    e->value = std::strtof(fields[3], &end);
    // Only NaN differs from itself. Infinities pass and are limited later by Round or the axis
    // clamp.
    return end != fields[3] && *end == '\0' && e->value == e->value;
}

// The window sees the scripted activation and mouse buttons as the system
// would report them.
void InjectActivation(bool active) {
    Script& s = g_script;
    // Focus returns to the window that lost it by script; without such a loss nothing is injected.
    HWND window = active ? s.deactivated : GetForegroundWindow();
    if (!window) return;
    s.deactivated = active ? nullptr : window;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = active ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    Os_InjectEvent(window, e);
}

// Buttons past the third change only the polled state. The click carries the current mouse
// position, so x and y lines must stand before the button line of the same frame.
void InjectButton(u32 button, bool down) {
    static const Uint8 kSdlButtons[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    HWND window = GetForegroundWindow();
    if (button >= 3 || !window) return;
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = kSdlButtons[button];
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = g_script.mouseX;
    e.button.y = g_script.mouseY;
    Os_InjectEvent(window, e);
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The limits are tested before the
// cast because converting an out-of-range float is undefined.
i32 Round(f32 v) {
    f32 r = v < 0 ? v - 0.5f : v + 0.5f;
    if (r >= 2147483647.0f) return 2147483647;
    if (r <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<i32>(r);
}

void Apply(const Event& e) {
    Script& s = g_script;
    bool on = e.value != 0.0f;
    switch (e.device) {
    case kWindow:
        // Compared with the old state before it is overwritten, so repeating a value injects
        // nothing.
        if (on != Source_IsAppActive()) InjectActivation(on);
        Source_SetAppActive(on);
        return;
    case kKeyboard:
        s.keys[e.channel] = on ? 0x80 : 0;
        return;
    case kMouse:
        if (e.channel == kMouseX) s.mouseX = Round(e.value);
        else if (e.channel == kMouseY) s.mouseY = Round(e.value);
        else if (e.channel == kMouseWheel) s.wheel += Round(e.value);
        else {
            u8& state = s.mouseButtons[e.channel - kMouseButton1];
            // Only a change is injected: two "left 1" lines in a row send one press.
            if ((state != 0) != on) InjectButton(e.channel - kMouseButton1, on);
            state = on ? 0x80 : 0;
        }
        Cursor_SetScripted(TRUE, s.mouseX, s.mouseY);
        return;
    default: {
        // Axes are clamped, and a hat angle wraps at a full turn: 45000 becomes 9000, any negative
        // value -1. The force feedback channel changes nothing here, as Script_Load has already
        // dealt with it.
        JoystickState& pad = s.pads[e.device - kPad0];
        if (e.channel < kPadPov0) pad.axes[e.channel] = std::clamp(e.value, -1.0f, 1.0f);
        else if (e.channel < kPadButton1) pad.pov[e.channel - kPadPov0] = e.value < 0 ? -1 : Round(e.value) % 36000;
        else if (e.channel < kPadForceFeedback) pad.buttons[e.channel - kPadButton1] = on ? 0x80 : 0;
        return;
    }
    }
}

// Moves next forward only, so each event is applied once.
void ApplyCurrentFrame() {
    Script& s = g_script;
    while (s.next < s.events.size() && s.events[s.next].frame <= s.frame) Apply(s.events[s.next++]);
}

}  // namespace

bool Script_Load(const char* path) {
    // Done before the file is opened, so a failed load leaves no script active.
    Script_Unload();
    std::FILE* f = std::fopen(path, "r");
    if (!f) {
        std::fprintf(stderr, "input script %s: cannot be read\n", path);
        return false;
    }
    Script& s = g_script;
    char line[512];
    u32 number = 0;
    while (std::fgets(line, sizeof line, f)) {
        ++number;
        size_t len = std::strlen(line);
        if (len == sizeof line - 1 && line[len - 1] != '\n') {
            std::fprintf(stderr, "input script %s:%u: line too long\n", path, number);
            int c;
            // Discards the rest of the long line, which the next fgets would otherwise return as a
            // line of its own.
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
            continue;
        }
        if (char* hash = std::strchr(line, '#')) *hash = '\0';
        if (line[std::strspn(line, " \t\r\n")] == '\0') continue;
        Event e;
        if (!ParseLine(line, &e)) {
            std::fprintf(stderr, "input script %s:%u: not understood\n", path, number);
            // A bad line is reported and skipped; the load still succeeds.
            continue;
        }
        s.events.push_back(e);
        if (e.device >= kPad0) {
            u32 pad = e.device - kPad0;
            s.padCount = std::max(s.padCount, pad + 1);
            // Taken at load whatever the event's frame, because Source_Open lists the pads right
            // afterwards.
            if (e.channel == kPadForceFeedback && e.value != 0.0f) s.forceFeedback[pad] = true;
        }
    }
    std::fclose(f);
    // Stable, so that a press and release within one frame keep their file order.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    // A zeroed hat would read as pushed up, since 0 is a direction.
    for (JoystickState& pad : s.pads)
        for (i32& pov : pad.pov) pov = -1;
    s.active = true;
    Cursor_SetScripted(TRUE, 0, 0);
    // Frame 0 takes effect now, before the first Script_AdvanceFrame.
    ApplyCurrentFrame();
    return true;
}

void Script_Unload() {
    if (g_script.active) Cursor_SetScripted(FALSE, 0, 0);
    g_script = Script();
}

bool Script_IsActive() { return g_script.active; }

void Script_AdvanceFrame() {
    if (!g_script.active) return;
    ++g_script.frame;
    ApplyCurrentFrame();
}

u32 Script_GetFrame() { return g_script.frame; }

void Script_ReadKeyboard(u8 keys[256]) { std::memcpy(keys, g_script.keys, 256); }

void Script_ReadMouse(i32* x, i32* y, i32* wheelNotches, u8 buttons[8]) {
    *x = g_script.mouseX;
    *y = g_script.mouseY;
    *wheelNotches = g_script.wheel;
    // Reading uses up the wheel: a second read before the next wheel event gets 0.
    g_script.wheel = 0;
    std::memcpy(buttons, g_script.mouseButtons, 8);
}

u32 Script_GetPadCount() { return g_script.padCount; }

bool Script_IsPadForceFeedback(u32 pad) { return pad < kScriptMaxPads && g_script.forceFeedback[pad]; }

// Leaves out untouched for a pad number out of range.
void Script_ReadPad(u32 pad, JoystickState* out) {
    if (pad < kScriptMaxPads) *out = g_script.pads[pad];
}
