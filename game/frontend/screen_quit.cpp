// The quit screen: quit at once, or open the game's web page first.
#include "app/appframe.h"
#include "engine/core/text.h"
#include "engine/draw/font.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padquery.h"
#include "game/frontend/screens.h"
#include "os/win32/shell.h"

namespace {

// Lets the player quit directly or open the web page first, and ends the program either way.
// QuitGame_Update keeps the choice in the screen's focus, 0 for the page and 1 for quitting, and
// QuitGame_Overlay draws the two matching items in demo mode only.
constexpr u8 kWhite[4] = {255, 255, 255, 255};
constexpr u8 kChoice[4] = {220, 220, 255, 255};

FrontEndScreen& Screen() { return Game_GetContext()->screens[SCREEN_QUIT]; }

void OpenWebPage() {
    char address[1024];
    Text_Get("LS_FRONTEND_QUIT_WEBURL", 0, address, sizeof address);
    // The result is not looked at, so quitting goes ahead whether or not the page could be opened.
    ShellExecuteA(App_GetWindow(), "open", address, "", "", SW_SHOWNORMAL);
}

// The item's fade drives both opacity and size: a fade of 0.5 gives alpha 0.5 and scale 0.80, and
// a full fade gives 1.0 and 0.85. An item beyond itemCount counts as fade 0.
void PrintChoice(BitmapFont* font, const FrontEndScreen& screen, i32 item, f32 y, const char* key) {
    const f32 highlight = item < screen.itemCount ? screen.items[item].fade : 0.0f;
    char text[256];
    Text_Get(key, 0, text, sizeof text);
    Font_SetColour(font, kChoice);
    Font_SetAlpha(font, highlight);
    Font_SetScale(font, 0.75f + 0.1f * highlight);
    Font_PrintfCentred(font, y, "%s", text);
}

}  // namespace

void QuitGame_Update(void*) {
    GameContext* context = Game_GetContext();
    FrontEndScreen& screen = Screen();
    // The direction is read before Accept, so pressing both in one frame acts on the newly focused
    // choice. Up wins over Down.
    if (Pad_UpPressed(PAD_ANY)) screen.focus = 0;
    else if (Pad_DownPressed(PAD_ANY)) screen.focus = 1;
    if (!Pad_AcceptPressed(PAD_ANY)) return;
    if (screen.focus == 0) OpenWebPage();
    // The program ends through its shutdown list, as when the window closes.
    Game_SetNextProcess(NEXT_PROCESS_QUIT);
    context->updateResult = nullptr;
}

void QuitGame_Overlay(void*) {
    GameContext* context = Game_GetContext();
    BitmapFont* font = context->textFonts[1];
    if (!GameData_IsDemo() || !font) return;
    const FrontEndScreen& screen = Screen();
    char text[512];
    Font_SetColour(font, kWhite);
    Font_SetScale(font, 0.8f);
    Text_Get("LS_FRONTEND_QUIT_TEXT1", 0, text, sizeof text);
    Font_PrintfBox(font, 55.0f, 200.0f, 535.0f, 32.0f, 0, "%s", text);
    Font_SetScale(font, 0.75f);
    Text_Get("LS_FRONTEND_QUIT_TEXT2", 0, text, sizeof text);
    Font_PrintfCentred(font, 250.0f, "%s", text);
    PrintChoice(font, screen, 0, 330.0f, "LS_FRONTEND_QUIT_VISITWEB");
    PrintChoice(font, screen, 1, 380.0f, "LS_FRONTEND_QUIT_QUITGAME");
    // PrintChoice leaves the last item's fade as the font's alpha, so it is reset for whatever is
    // printed next.
    Font_SetAlpha(font, 1.0f);
    Font_SetColour(font, kWhite);
}
