#include "game/frontend/controller_keys.h"

#include <cstdlib>

#include "base/format.h"
#include "engine/core/text.h"
#include "engine/draw/font.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padmap.h"
#include "game/frontend/screens.h"

namespace {

struct KeyName {
    u16 code;
    const char* name;
};

// The keys of the game's keyboard layouts, by scan code.
constexpr KeyName kKeys[] = {
    {1, "Esc"},          {14, "Backspace"},     {15, "Tab"},          {16, "Q"},           {17, "W"},
    {18, "E"},           {22, "U"},             {23, "I"},            {24, "O"},           {28, "Enter"},
    {29, "Left Ctrl"},   {30, "A"},             {31, "S"},            {32, "D"},           {36, "J"},
    {37, "K"},           {38, "L"},             {42, "Left Shift"},   {44, "Z"},           {46, "C"},
    {48, "B"},           {49, "N"},             {50, "M"},            {51, ","},           {52, "."},
    {53, "/"},           {54, "Right Shift"},   {55, "Keypad *"},     {57, "Space"},       {58, "Caps Lock"},
    {59, "F1"},          {71, "Keypad 7"},      {72, "Keypad 8"},     {73, "Keypad 9"},    {74, "Keypad -"},
    {75, "Keypad 4"},    {76, "Keypad 5"},      {77, "Keypad 6"},     {78, "Keypad +"},    {82, "Keypad 0"},
    {156, "Keypad Enter"}, {157, "Right Ctrl"}, {181, "Keypad /"},    {184, "Alt Gr"},     {200, "Up"},
    {201, "Page Up"},    {203, "Left"},         {205, "Right"},       {207, "End"},        {208, "Down"},
    {209, "Page Down"},  {211, "Delete"},
};

}  // namespace

const char* Key_GetName(u16 scanCode) {
    for (const KeyName& key : kKeys) {
        if (key.code == scanCode) return key.name;
    }
    return nullptr;
}

char* ControllerKeys_Describe(const FrontEndItem* item, u32 pad, u8 type, char* out, u32 capacity) {
    if (!out || capacity == 0) return out;
    out[0] = '\0';
    const char* actions = Item_GetUserData(item, 0);
    while (actions && *actions) {
        char* end = nullptr;
        const long action = std::strtol(actions, &end, 10);
        if (end == actions) break;
        const char* name =
            action >= 0 ? Key_GetName(PadMap_GetKeyboardKey(pad, static_cast<u32>(action), type)) : nullptr;
        if (name) {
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
    Font_SetScale(font, 0.7f);
    Font_Printf(font, x - Font_GetTextWidth(font, "%s", line) / 2.0f, y, "%s", line);
    Font_SetScale(font, 1.0f);
}
