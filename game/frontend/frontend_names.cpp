/*
 * Turns names into screen, style and sound numbers, and screen keys into places in a list. Each
 * number is the name's position in its table, so a name added in the middle shifts all that
 * follow. Look-ups ignore case and give -1 for anything unknown. A list of styles goes through the
 * same look-up one name at a time and ends as a bit mask.
 */
#include <strings.h>

#include <cstring>

#include "base/format.h"
#include "engine/core/strparse.h"
#include "engine/core/tokenize.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"

namespace {

constexpr const char* kScreens[FRONTEND_SCREENS] = {
    "FrontEnd_None",          "FrontEnd_Launch",           "FrontEnd_Title",         "FrontEnd_Main",
    "FrontEnd_PlayGame",      "FrontEnd_Options",          "FrontEnd_LoadSave",      "FrontEnd_Credits",
    "FrontEnd_Engine",        "FrontEnd_PlayerSelect",     "FrontEnd_PlayerSelect2", "FrontEnd_PlayerSelect3D",
    "FrontEnd_PlayerSelect3D_2", "FrontEnd_CupSelect",     "FrontEnd_LevelSelect",   "FrontEnd_LevelSelect2",
    "FrontEnd_LevelSelect3",  "FrontEnd_ControllerOptions", "FrontEnd_ControllerOptions2", "FrontEnd_GameOptions",
    "FrontEnd_SoundOptions",  "FrontEnd_VehicleSetup",     "Information_Main",       "Information_Sub1",
    "Information_Sub2",       "Information_Sub3",          "Information_Sub4",       "Information_Sub5",
    "Information_Sub6",       "Information_Sub7",          "Information_Sub8",       "Information_Sub9",
    "Tutorial_Main",          "FrontEnd_GameModes",        "FrontEnd_TimeGame",      "FrontEnd_MoneyGame",
    "FrontEnd_QuitGame",      "FrontEnd_Podium",
};

// The position is the bit number in an item's style mask, so a 32-bit mask sets the limit for this
// table.
constexpr const char* kStyles[ITEMSTYLE_COUNT] = {
    "FrontEnd_ItemStyle_Fade",      "FrontEnd_ItemStyle_Dull",      "FrontEnd_ItemStyle_DullIcon",
    "FrontEnd_ItemStyle_BobHi",     "FrontEnd_ItemStyle_BobLo",     "FrontEnd_ItemStyle_Scale",
    "FrontEnd_ItemStyle_ScaleIcon", "FrontEnd_ItemStyle_Secondary", "FrontEnd_ItemStyle_Ignore",
    "FrontEnd_ItemStyle_TextLeft",  "FrontEnd_ItemStyle_TextRight", "FrontEnd_ItemStyle_TextCentre",
    "FrontEnd_ItemStyle_TextSmall",
};

// Place 0 is empty and Find passes over empty entries, so no name yields sound 0, which
// FrontEnd_PlaySound does not play.
constexpr const char* kSounds[FRONTEND_SOUNDS] = {
    "",
    "FrontEnd_Sound_ScreenChange",
    "FrontEnd_Sound_Cheat",
    "FrontEnd_Sound_MoveFocus",
    "FrontEnd_Sound_Invalid",
    "FrontEnd_Sound_Generic",
    "FrontEnd_Sound_Back",
    "FrontEnd_Sound_Announcer_Title",
    "FrontEnd_Sound_Announcer_50cc",
    "FrontEnd_Sound_Announcer_100cc",
    "FrontEnd_Sound_Announcer_150cc",
    "FrontEnd_Sound_Announcer_Char1",
    "FrontEnd_Sound_Announcer_Char2",
    "FrontEnd_Sound_Announcer_Char3",
    "FrontEnd_Sound_Announcer_Char4",
    "FrontEnd_Sound_Announcer_Char5",
    "FrontEnd_Sound_Announcer_Char6",
    "FrontEnd_Sound_Announcer_Char7",
    "FrontEnd_Sound_Announcer_Char8",
    "FrontEnd_Sound_Announcer_ChooseChar",
    "FrontEnd_Sound_Announcer_ChooseCourse",
    "FrontEnd_Sound_Announcer_ChooseCup",
    "FrontEnd_Sound_Announcer_Cup1",
    "FrontEnd_Sound_Announcer_Cup2",
    "FrontEnd_Sound_Announcer_Cup3",
    "FrontEnd_Sound_Announcer_Cup4",
    "FrontEnd_Sound_Announcer_Cup5",
    "FrontEnd_Sound_Announcer_GameType1",
    "FrontEnd_Sound_Announcer_GameType2",
    "FrontEnd_Sound_Announcer_GameType3",
    "FrontEnd_Sound_Announcer_Level1",
    "FrontEnd_Sound_Announcer_Level2",
    "FrontEnd_Sound_Announcer_Level3",
    "FrontEnd_Sound_Announcer_Level4",
};

// Screen keys in the order they are tried, with how many leading characters
// decide ("NoScene" counts its terminating zero: it must match whole).
struct KeyPrefix {
    const char* name;
    u32 length;
};
// The first match wins, so a longer key must stand before a shorter one that begins it: with
// Static ahead, StaticText would be taken for it. Callers get the place in this list, so moving an
// entry changes their result.
constexpr KeyPrefix kScreenKeys[] = {
    {"InfoText", 8},    {"TitlePos", 8},  {"TitleUseXPos", 8}, {"TitleScale", 8}, {"TitleText", 9},
    {"TextFile", 8},    {"StaticText", 10}, {"IndexedText", 5}, {"BackColour", 10}, {"FadeEntry", 8},
    {"NoScene", 8},     {"Horizontal", 8}, {"Scene", 5},       {"Static", 6},      {"Override", 8},
};

constexpr u32 kNameChars = 40;

// N is taken from the array, so the loop fits each table. Names of 40 characters or more are
// refused before any comparison.
template <u32 N>
i32 Find(const char* const (&table)[N], const char* name) {
    if (!name || !name[0] || std::strlen(name) >= kNameChars) return -1;
    for (u32 i = 0; i < N; ++i) {
        if (table[i][0] && Str_EqualNoCase(table[i], name)) return static_cast<i32>(i);
    }
    return -1;
}

}  // namespace

i32 FrontEnd_FindScreen(const char* name) { return Find(kScreens, name); }
i32 FrontEnd_FindStyle(const char* name) { return Find(kStyles, name); }
i32 FrontEnd_FindSound(const char* name) { return Find(kSounds, name); }

const char* FrontEnd_GetScreenName(i32 screen) {
    return screen >= 0 && screen < static_cast<i32>(FRONTEND_SCREENS) ? kScreens[screen] : "";
}

// The short names are separated by bars, and each gets the common prefix before its look-up: Fade
// and TextRight give bits 0 and 10, so 1025. Unknown names add nothing.
u32 FrontEnd_ParseStyles(const char* value) {
    if (!value) return 0;
    char text[512];
    // The tokenizer is given writable text, so it works on a copy of value.
    Fmt_Copy(text, sizeof text, value);
    char* names[ITEMSTYLE_COUNT];
    const u32 count = Str_Tokenize(text, names, ITEMSTYLE_COUNT, "|", 0);
    u32 mask = 0;
    for (u32 i = 0; i < count; ++i) {
        char full[kNameChars + 1];
        // An over-long name is cut and then matches nothing.
        if (Fmt_Print(full, sizeof full, "FrontEnd_ItemStyle_%s", names[i]) >= sizeof full) continue;
        const i32 style = FrontEnd_FindStyle(full);
        if (style >= 0) mask |= 1u << style;
    }
    return mask;
}

i32 FrontEnd_MatchScreenKey(const char* key) {
    if (!key) return -1;
    for (u32 i = 0; i < sizeof kScreenKeys / sizeof kScreenKeys[0]; ++i) {
        // Comparing only the leading characters lets a key carry a suffix: Scene1 matches Scene.
        // NoScene1 differs at the eighth character, where NoScene has its zero, and ends as -1.
        if (strncasecmp(key, kScreenKeys[i].name, kScreenKeys[i].length) == 0) return static_cast<i32>(i);
    }
    return -1;
}
