// Drawing the pause screens, the darkener and the info line.
#include "app/process.h"
#include "engine/core/text.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padmap.h"
#include "game/race/world/pausemenu.h"
#include "game/race/world/pausemenu_internal.h"

namespace {

// kDim is kLit at about half strength, so a line keeps its hue and only brightens when it has the
// focus.
constexpr u8 kLit[4] = {255, 255, 0, 255};
constexpr u8 kDim[4] = {128, 128, 0, 255};
constexpr u8 kWhite[4] = {255, 255, 255, 255};
constexpr u8 kPadName[4] = {255, 155, 100, 255};
constexpr u32 TEXT_CHARS = 512;

void DrawImage(ImageQuad* image, f32 x, f32 y, f32 width, f32 height) {
    const f32 rect[4] = {x, y, width, height};
    Image_Draw(image, 0, rect, 0);
}

// Taking the array by reference fixes its size at compile time, so the length given to Text_Get is
// the real one. The result is the caller's buffer and lasts only as long as that does.
const char* Localised(const char* key, char (&out)[TEXT_CHARS]) {
    Text_Get(key, 0, out, TEXT_CHARS);
    return out;
}

void Line(BitmapFont* font, f32 x, f32 y, const char* key, const u8* colour) {
    char text[TEXT_CHARS];
    Font_SetColour(font, colour);
    Font_DrawText(font, x, y, Localised(key, text), 0);
}

void Centred(BitmapFont* font, f32 y, const char* key, const u8* colour) {
    char text[TEXT_CHARS];
    Font_SetColour(font, colour);
    // The text goes through "%s" so that a percent sign in a translation is printed and not read
    // as a format.
    Font_PrintfCentred(font, y, "%s", Localised(key, text));
}

// The darkener has to come first, or it would dim the surround as well. 64 + 512 = 576 leaves the
// same 64 at the right of a 640-wide screen.
void Frame(const PauseRecord* pause) {
    Pause_DimScreen();
    DrawImage(pause->surround, 64.0f, 48.0f, 512.0f, 384.0f);
}

void DrawMenu(const PauseRecord* pause) {
    // In the order of PauseSelection, which counts from 1: entry i is lit when selection is i + 1.
    static constexpr const char* kLines[] = {
        "LS_KART_INGAME_PAUSE_CONTINUE",     "LS_KART_INGAME_PAUSE_RESTART_LEVEL",
        "LS_KART_INGAME_PAUSE_MUSIC_VOLUME", "LS_KART_INGAME_PAUSE_SFX_VOLUME",
        "LS_KART_INGAME_PAUSE_QUIT_TO_FRONTEND",
    };
    Frame(pause);
    BitmapFont* font = Game_GetMainFont();
    Font_SetAlpha(font, 1.0f);
    Font_SetScale(font, 0.85f);
    Line(font, 150.0f, 150.0f, "LS_KART_INGAME_PAUSE_GAME_PAUSED", kLit);
    for (u32 i = 0; i < 5; ++i)
        Line(font, 150.0f, 200.0f + 25.0f * static_cast<f32>(i), kLines[i], pause->selection == i + 1 ? kLit : kDim);
    const GameContext* context = Game_GetContext();
    const f32 music = context ? context->musicVolume : 0.0f, effects = context ? context->effectsVolume : 0.0f;
    // The music and effects lines stand at 250 and 275; their bars start 28 higher, the same
    // offset the info line uses for its band.
    DrawImage(pause->sliderBackground, 350.0f, 222.0f, 150.0f, 23.0f);
    DrawImage(pause->sliderBackground, 350.0f, 247.0f, 150.0f, 23.0f);
    // A volume from 0 to 1 moves the knob from 360 to 470, so 0.5 puts it at 415. At 1 its right
    // edge reaches 493, inside the bar's 500. The volume is not clamped here.
    DrawImage(pause->slider, 360.0f + music * 110.0f, 222.0f, 23.0f, 23.0f);
    DrawImage(pause->slider, 360.0f + effects * 110.0f, 247.0f, 23.0f, 23.0f);
    // The other screens draw with this font too, so its scale goes back to 1.0.
    Font_SetColour(font, kLit);
    Font_SetScale(font, 1.0f);
    Pause_DrawInfoText(nullptr, 1, nullptr);
}

void DrawQuestion(const PauseRecord* pause, const char* question) {
    Frame(pause);
    BitmapFont* font = Game_GetMainFont();
    Font_SetAlpha(font, 1.0f);
    Font_SetScale(font, 1.0f);
    Centred(font, 200.0f, question, kLit);
    Centred(font, 250.0f, "LS_YES", pause->choice ? kLit : kDim);
    Centred(font, 300.0f, "LS_NO", pause->choice ? kDim : kLit);
    Font_SetColour(font, kLit);
    Pause_DrawInfoText(nullptr, 1, nullptr);
}

// There is no choice to show here, and the info line uses text 0 where the other screens use 1.
void DrawLapTooLong(const PauseRecord* pause) {
    Frame(pause);
    BitmapFont* font = Game_GetMainFont();
    Font_SetAlpha(font, 1.0f);
    Font_SetScale(font, 1.0f);
    Centred(font, 210.0f, "LS_KART_INGAME_PAUSE_TIMETRIALTOOKTOOLONG1", kLit);
    Centred(font, 260.0f, "LS_KART_INGAME_PAUSE_TIMETRIALTOOKTOOLONG2", kLit);
    Pause_DrawInfoText(nullptr, 0, nullptr);
}

}  // namespace

void Pause_Render() {
    const PauseRecord* pause = Pause_GetRecord();
    if (pause == nullptr) return;
    switch (pause->state) {
        case PAUSE_MENU: DrawMenu(pause); break;
        case PAUSE_ARE_YOU_SURE: DrawQuestion(pause, "LS_KART_INGAME_PAUSE_AREYOUSURE"); break;
        case PAUSE_REPLAY_LEVEL: DrawQuestion(pause, "LS_KART_INGAME_PAUSE_DOYOUWISHTOREPLAYTHELEVEL"); break;
        case PAUSE_LAP_TOO_LONG: DrawLapTooLong(pause); break;
        // PAUSE_HIDDEN ends up here, which also skips the controller name.
        default: return;
    }
    Pause_DrawControllerName();
}

void Pause_DimScreen() {
    const PauseRecord* pause = Pause_GetRecord();
    if (pause != nullptr) Image_Draw(pause->darkener, 0, nullptr, 0);
}

void Pause_DrawInfoText(const f32* position, u32 which, const u8* colour) {
    static constexpr const char* kTexts[] = {"LS_INFOTEXT_INFO06", "LS_INFOTEXT_INFO02", "LS_INFOTEXT_INFO03"};
    const PauseRecord* pause = Pause_GetRecord();
    // The font changes every tenth of a second: the line shimmers.
    BitmapFont* font = Game_GetFont(static_cast<u32>(Process_GetTime() * 10.0f) & 3);
    const f32 x = position ? position[0] : 64.0f, y = position ? position[1] : 440.0f;
    // With the default y of 440 the band covers 412 to 444. It is drawn before the checks below,
    // so it appears even when there is no font or text to write.
    if (pause != nullptr) DrawImage(pause->darkener, 0.0f, y - 28.0f, 640.0f, 32.0f);
    if (font == nullptr || which >= 3) return;
    Font_SetAlpha(font, 1.0f);
    Game_ScaleLikeMainFont(font, 0.65f);
    Line(font, x, y, kTexts[which], colour ? colour : kWhite);
    Font_SetAlpha(font, 1.0f);
    Font_SetScale(font, 1.0f);
}

void Pause_DrawControllerName() {
    const PauseRecord* pause = Pause_GetRecord();
    BitmapFont* font = Game_GetMainFont();
    if (pause == nullptr || font == nullptr) return;
    char name[TEXT_CHARS];
    if (PadMap_GetControllerName(pause->pad, name, sizeof name) == nullptr) return;
    Font_SetColour(font, kPadName);
    Font_SetScale(font, 0.6f);
    // Right-aligned at 550: a name 100 wide starts at 450. The scale is set before the width is
    // measured.
    Font_DrawText(font, 550.0f - Font_GetTextWidth(font, "%s", name), 440.0f, name, 0);
    Font_SetColour(font, kWhite);
    Font_SetScale(font, 1.0f);
}
