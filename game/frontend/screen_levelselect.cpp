// The level select screen: a list of levels and, under it, option rows for
// the level's variant and the number of laps, edited in turn with Accept
// and Left/Right before the same Accept goes on to the race.
#include <cmath>
#include <cstdio>

#include "app/process.h"
#include "base/format.h"
#include "engine/core/text.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padquery.h"
#include "game/frontend/racesetup.h"
#include "game/frontend/screens.h"

namespace {

enum : u32 { ROW_LEVEL = 0, ROW_MODE1 = 1, ROW_MODE2 = 2, ROW_LAPS = 3, ROW_DONE = 4 };

struct LevelOptions {
    u32 row;
    u32 enabled[ROW_DONE];
    u32 value[ROW_DONE];
};

LevelOptions g_options;

constexpr u8 kHighlight[4] = {255, 240, 100, 255};
constexpr u8 kPlain[4] = {255, 255, 255, 255};
// A row still locked: readable, plainly off. The documented locked Day and
// Night words are drawn at alpha 0.25; here 0.45, because at 0.25 they can
// hardly be read, and the player is to see what the stars beside them open.
constexpr f32 kLockedAlpha = 0.45f;
constexpr f32 kStarSize = 24.0f;

u32 NextLaps(u32 laps, i32 dir) {
    if (dir < 0) return laps == 10 ? 5 : 3;
    return laps == 3 ? 5 : 10;
}

void Print(BitmapFont* font, const char* text, f32 x, f32 y, const u8 colour[4], f32 scale, f32 alpha) {
    Font_SetColour(font, colour);
    Font_SetScale(font, scale);
    Font_SetAlpha(font, alpha);
    Font_Printf(font, x, y, "%s", text);
}

// Texts of one row stand on a common middle line whatever their scale.
f32 TopFor(BitmapFont* font, f32 middle, f32 scale) {
    Font_SetScale(font, scale);
    return middle - Font_GetLineHeight(font) / 2.0f;
}

void PrintCentred(BitmapFont* font, const char* text, f32 x, f32 middle, const u8 colour[4], f32 scale, f32 alpha) {
    const f32 top = TopFor(font, middle, scale);
    Print(font, text, x - Font_GetTextWidth(font, "%s", text) / 2.0f, top, colour, scale, alpha);
}

// The middle line of the Day and Night row.
f32 ModeRowMiddle(BitmapFont* font) {
    Font_SetScale(font, 1.0f);
    return 350.0f + Font_GetLineHeight(font) / 2.0f;
}

// While night is still locked both words are at scale 0.8, and its star
// stands after the word Night, level with the words' letters (which stand a
// little above the point they are printed at).
void NightStarRect(BitmapFont* font, f32 rect[4]) {
    char second[FONT_TEXT_CHARS + 1];
    Text_Get("LS_FRONTEND_ITEMS_LEVELMODE2", 0, second, sizeof second);
    const f32 middle = ModeRowMiddle(font);
    Font_SetScale(font, 0.8f);
    rect[0] = 475.0f + Font_GetTextWidth(font, "%s", second) + 8.0f;
    rect[1] = TopFor(font, middle, 0.8f) - 3.0f - kStarSize / 2.0f;
    rect[2] = rect[3] = kStarSize;
}

// Day and Night, and while night is still locked the stars it needs after
// its star (which the screen's draw puts there), clear of both words.
void DrawModeRow(BitmapFont* font, f32 t) {
    char first[FONT_TEXT_CHARS + 1], second[FONT_TEXT_CHARS + 1];
    Text_Get("LS_FRONTEND_ITEMS_LEVELMODE1", 0, first, sizeof first);
    Text_Get("LS_FRONTEND_ITEMS_LEVELMODE2", 0, second, sizeof second);
    const f32 middle = ModeRowMiddle(font);
    const bool open = Progress_IsNightModeOpen() != 0;
    const bool firstChosen = g_options.value[ROW_MODE1] == 1;
    const f32 pulse = g_options.row == ROW_MODE1 ? std::sin(10.0f * t) / 15.0f : 0.0f;
    const f32 chosenScale = open ? 0.9f + pulse : 0.8f, otherScale = 0.8f;
    const f32 chosenAlpha = open ? 1.0f : kLockedAlpha, otherAlpha = open ? 0.6f : kLockedAlpha;
    const u8* firstColour = open && firstChosen ? kHighlight : kPlain;
    const u8* secondColour = open && !firstChosen ? kHighlight : kPlain;
    const f32 firstScale = firstChosen ? chosenScale : otherScale, secondScale = firstChosen ? otherScale : chosenScale;
    f32 top = TopFor(font, middle, firstScale);
    Print(font, first, 445.0f - Font_GetTextWidth(font, "%s", first), top, firstColour, firstScale,
          firstChosen ? chosenAlpha : otherAlpha);
    top = TopFor(font, middle, secondScale);
    Print(font, second, 475.0f, top, secondColour, secondScale, firstChosen ? otherAlpha : chosenAlpha);
    if (open) return;
    f32 star[4];
    NightStarRect(font, star);
    char needed[16];
    Fmt_Print(needed, sizeof needed, "%d", Progress_GetNightModeStars());
    Print(font, needed, star[0] + kStarSize + 2.0f, TopFor(font, middle, 0.85f), kPlain, 0.85f, 1.0f);
}

void DrawLapRow(BitmapFont* font, f32 t) {
    char laps[FONT_TEXT_CHARS + 1];
    Text_Get("LS_KART_INGAME_LAPS", 0, laps, sizeof laps);
    Font_SetScale(font, 1.0f);
    const f32 middle = 385.0f + Font_GetLineHeight(font);
    Print(font, laps, 380.0f, TopFor(font, middle, 1.0f), kPlain, 1.0f, 1.0f);
    static constexpr struct {
        u32 laps;
        const char* text;
        f32 x;
    } kChoices[] = {{3, "3", 450.0f}, {5, "5", 475.0f}, {10, "10", 504.0f}};
    for (const auto& choice : kChoices) {
        if (choice.laps == g_options.value[ROW_LAPS]) {
            const f32 pulse = g_options.row == ROW_LAPS ? std::sin(10.0f * t) / 4.0f : 0.0f;
            PrintCentred(font, choice.text, choice.x, middle, kHighlight, 1.0f + pulse, 1.0f);
        } else {
            PrintCentred(font, choice.text, choice.x, middle, kPlain, 0.8f, 0.6f);
        }
    }
}

}  // namespace

void LevelSelect_Enter(void*) {
    GameContext* context = Game_GetContext();
    FrontEndScreen* screen = Screen_Current();
    context->lockOut = 1;
    g_options = {};
    g_options.enabled[ROW_MODE1] = Progress_IsNightModeOpen();
    g_options.value[ROW_MODE1] = 1;
    g_options.enabled[ROW_MODE2] = 0;
    g_options.value[ROW_MODE2] = 1;
    g_options.enabled[ROW_LAPS] = GameData_GetLapChoice() && Screen_GetResult(SCREEN_PLAYGAME) != 1;
    g_options.value[ROW_LAPS] = 3;
    screen->isStatic = 0;
    if (GameData_IsDemo()) {
        for (i32 i = 1; i < screen->itemCount; ++i) screen->items[i].locked = 1;
    }
}

void LevelSelect_Update(void*) {
    FrontEndScreen* screen = Screen_Current();
    SlideList_SetSection(&screen->slides, screen->focus);
    screen->override = 1;
    if (Pad_AcceptPressed(PAD_ANY) && g_options.row < ROW_DONE) {
        u32 row = g_options.row + 1;
        while (row < ROW_DONE && !g_options.enabled[row]) ++row;
        if (row < ROW_DONE) FrontEnd_PlaySound(FESOUND_SCREENCHANGE);
        g_options.row = row;
        // The focus stays on the level while its rows are edited.
        screen->isStatic = 1;
    }
    if (g_options.row >= ROW_DONE) {
        screen->override = 0;
        return;
    }
    const u32 row = g_options.row;
    if (row == ROW_LEVEL) return;
    const bool left = Pad_LeftPressed(PAD_ANY), right = !left && Pad_RightPressed(PAD_ANY);
    if (!left && !right) return;
    const u32 before = g_options.value[row];
    if (row == ROW_LAPS) {
        g_options.value[row] = NextLaps(before, left ? -1 : 1);
        Game_SetLapCount(g_options.value[row]);
    } else {
        g_options.value[row] = left ? 1 : 0;
    }
    if (g_options.value[row] != before) FrontEnd_PlaySound(FESOUND_MOVEFOCUS);
}

// The documented draw puts a 40 x 40 star at (441, 330), where it covers
// the ends of the words Day and Night; here the star is the size of the
// words and stands after Night, where it reads with the stars night needs.
void LevelSelect_Draw(void*) {
    const GameContext* context = Game_GetContext();
    BitmapFont* font = Game_GetMainFont();
    if (!context || !context->starGraphic || !font) return;
    if (Progress_GetNightModeStars() < 0 || Progress_IsNightModeOpen()) return;
    const f32 kept = font->scale;
    f32 rect[4];
    NightStarRect(font, rect);
    font->scale = kept;
    Image_Draw(context->starGraphic, 0, rect, 0);
}

void LevelSelect_Overlay(void*) {
    BitmapFont* font = Game_GetMainFont();
    if (!font) return;
    const f32 t = Process_GetTime();
    if (Progress_GetNightModeStars() >= 0) DrawModeRow(font, t);
    if (g_options.enabled[ROW_LAPS]) DrawLapRow(font, t);
    Font_SetAlpha(font, 1.0f);
    Font_SetScale(font, 1.0f);
    Font_SetColour(font, kPlain);
}

void LevelSelect_Leave(void*) {
    const GameContext* context = Game_GetContext();
    if (context->nextScreen != SCREEN_LAUNCH) return;
    // The race runs the laps the row shows, even when they were never changed.
    if (g_options.enabled[ROW_LAPS]) Game_SetLapCount(g_options.value[ROW_LAPS]);
    const FrontEndItem* item = FrontEnd_GetFocusedItem();
    const u32 first = g_options.value[ROW_MODE1], second = g_options.value[ROW_MODE2];
    const char* track = nullptr;
    if (first == 1) track = Item_GetUserData(item, second == 1 ? 0 : 2);
    else if (second == 1) track = Item_GetUserData(item, 1);
    if (first == 1 || second == 1) {
        if (!track) std::fprintf(stderr, "orx: level %d names no track for its variant\n", Screen_Current()->focus);
        RaceSetup_SetTrackConfig(track ? track : "NONE", 0);
    }
    RaceSetup_SetTrackConfig("NONE", 1);
}
