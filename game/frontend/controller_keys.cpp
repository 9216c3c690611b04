/*
 * Turns the pad actions listed for a menu item into the names of the keyboard keys bound to them,
 * and draws those names as one centred line. ControllerKeys_Draw gets the text from
 * ControllerKeys_Describe, which asks the pad map for a scan code per action and has Key_GetName
 * look it up in a fixed table. The text goes into buffers the callers own, so nothing is kept
 * between calls.
 */
#include "game/frontend/controller_keys.h"

#include <cstdlib>

#include "base/format.h"
#include "engine/core/text.h"
#include "engine/draw/font.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padmap.h"
#include "game/frontend/screens.h"

namespace {

// A row has a text, a suffix or both: 16 gives "Q", 28 a localised name alone, and 71 a localised
// name, a space and "7".
struct KeyName {
    u16 code;
    const char* text;    // the text-table key of a named key's localised name
    const char* suffix;  // the key's own letter or sign, after the name
};

// The keys of the game's keyboard layouts, by scan code.
constexpr KeyName kKeys[] = {
    {1, "LS_KEY_ESC", nullptr},       {14, "LS_KEY_BACKSPACE", nullptr}, {15, "LS_KEY_TAB", nullptr},
    {16, nullptr, "Q"},               {17, nullptr, "W"},                {18, nullptr, "E"},
    {22, nullptr, "U"},               {23, nullptr, "I"},                {24, nullptr, "O"},
    {28, "LS_KEY_ENTER", nullptr},    {29, "LS_KEY_LCTRL", nullptr},     {30, nullptr, "A"},
    {31, nullptr, "S"},               {32, nullptr, "D"},                {36, nullptr, "J"},
    {37, nullptr, "K"},               {38, nullptr, "L"},                {42, "LS_KEY_LSHIFT", nullptr},
    {44, nullptr, "Z"},               {46, nullptr, "C"},                {48, nullptr, "B"},
    {49, nullptr, "N"},               {50, nullptr, "M"},                {51, nullptr, ","},
    {52, nullptr, "."},               {53, nullptr, "/"},                {54, "LS_KEY_RSHIFT", nullptr},
    {55, "LS_KEY_KEYPAD", "*"},       {57, "LS_KEY_SPACE", nullptr},     {58, "LS_KEY_CAPSLOCK", nullptr},
    {59, nullptr, "F1"},              {71, "LS_KEY_KEYPAD", "7"},        {72, "LS_KEY_KEYPAD", "8"},
    {73, "LS_KEY_KEYPAD", "9"},       {74, "LS_KEY_KEYPAD", "-"},        {75, "LS_KEY_KEYPAD", "4"},
    {76, "LS_KEY_KEYPAD", "5"},       {77, "LS_KEY_KEYPAD", "6"},        {78, "LS_KEY_KEYPAD", "+"},
    {82, "LS_KEY_KEYPAD", "0"},       {156, "LS_KEY_KEYPADENTER", nullptr}, {157, "LS_KEY_RCTRL", nullptr},
    {181, "LS_KEY_KEYPAD", "/"},      {184, nullptr, "Alt Gr"},          {200, "LS_KEY_UP", nullptr},
    {201, "LS_KEY_PAGEUP", nullptr},  {203, "LS_KEY_LEFT", nullptr},     {205, "LS_KEY_RIGHT", nullptr},
    {207, "LS_KEY_END", nullptr},     {208, "LS_KEY_DOWN", nullptr},     {209, "LS_KEY_PAGEDOWN", nullptr},
    {211, "LS_KEY_DELETE", nullptr},
};

}  // namespace

char* Key_GetName(u16 scanCode, char* out, u32 capacity) {
    if (!out || capacity == 0) return nullptr;
    for (const KeyName& key : kKeys) {
        if (key.code != scanCode) continue;
        // The buffer is emptied first because a row without a text goes straight to appending. The
        // space is added only after a name, so "F1" gets none in front.
        out[0] = '\0';
        if (key.text) Text_Get(key.text, 0, out, capacity);
        if (key.suffix && out[0]) Fmt_Append(out, capacity, " ");
        if (key.suffix) Fmt_Append(out, capacity, key.suffix);
        return out;
    }
    // An unknown code leaves out untouched, so callers must test the result and not the text.
    return nullptr;
}

char* ControllerKeys_Describe(const FrontEndItem* item, u32 pad, u8 type, char* out, u32 capacity) {
    if (!out || capacity == 0) return out;
    out[0] = '\0';
    const char* actions = Item_GetUserData(item, 0);
    while (actions && *actions) {
        char* end = nullptr;
        const long action = std::strtol(actions, &end, 10);
        // No number could be read, so the list ends here; going on would stay at the same
        // character for ever.
        if (end == actions) break;
        char name[64];
        // A negative action would turn into a huge index in the cast, so it is skipped. A key
        // without a name is skipped too, and neither leaves a stray comma.
        if (action >= 0 && Key_GetName(PadMap_GetKeyboardKey(pad, static_cast<u32>(action), type), name, sizeof name)) {
            if (out[0]) Fmt_Append(out, capacity, ", ");
            Fmt_Append(out, capacity, name);
        }
        actions = *end == ',' ? end + 1 : end;
    }
    return out;
}

void ControllerKeys_Draw(const FrontEndItem* item, u32 pad, u8 type, f32 x, f32 y) {
    BitmapFont* font = Game_GetMainFont();
    char keys[128], label[128], line[256];
    if (!font || !ControllerKeys_Describe(item, pad, type, keys, sizeof keys)[0]) return;
    Text_Get("LS_FE_CTRL_KEYBOARD", 0, label, sizeof label);
    Fmt_Print(line, sizeof line, "%s %s", label, keys);
    static constexpr u8 kColour[4] = {255, 230, 140, 255};
    Font_SetColour(font, kColour);
    Font_SetAlpha(font, 1.0f);
    // The longest lines (the numeric pad's keys in Spanish) are drawn
    // smaller to stay on the screen round x.
    constexpr f32 kScale = 0.7f, kMargin = 8.0f;
    Font_SetScale(font, kScale);
    // Twice the distance from x to the nearer margin: 624 for x = 320, but 184 for x = 100.
    const f32 room = 2.0f * (x - kMargin < 640.0f - kMargin - x ? x - kMargin : 640.0f - kMargin - x);
    const f32 width = Font_GetTextWidth(font, "%s", line);
    if (width > room && room > 0.0f) Font_SetScale(font, kScale * room / width);
    // The width is measured again because the scale may just have changed.
    Font_Printf(font, x - Font_GetTextWidth(font, "%s", line) / 2.0f, y, "%s", line);
    Font_SetScale(font, 1.0f);
}
