// The memory-card dialogue drawn over the screen underneath: the dimmed
// screen, the panel, the state's title, message and information line, and
// the prompt's widgets.
#include <cmath>

#include "app/process.h"
#include "base/format.h"
#include "engine/core/savegame.h"
#include "engine/core/text.h"
#include "engine/draw/font.h"
#include "engine/draw/fontbox.h"
#include "engine/draw/image.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/helpline.h"
#include "game/frontend/memcard_internal.h"

namespace {

constexpr f32 kCentre = 320.0f;
constexpr f32 kDimmed = 0.35f;
constexpr f32 kRowY[2] = {158.0f, 232.0f};
// Where a prompt over the devices or the slots ends: above the slots' box
// (y 145) and the focused device, grown 8 up from the first row.
constexpr f32 kAboveSlots = 140.0f;

MemCardUI& Ui() { return MemCardUI_State(); }

// The title is font 6 and the texts 7 to 10: the game's title font and its
// four text fonts, or its default font where one is missing.
BitmapFont* Font(u32 index) {
    const GameContext* context = Game_GetContext();
    if (!context) return nullptr;
    BitmapFont* font = index == 6 ? context->titleFont : index <= 10 ? context->textFonts[index - 7] : nullptr;
    return font ? font : context->defaultFont;
}

f32 TextAlpha() {
    const f32 alpha = Ui().panelAlpha + 0.2f;
    return alpha < 1.0f ? alpha : 1.0f;
}

BitmapFont* Prepare(u32 fontIndex, f32 scale) {
    BitmapFont* font = Font(fontIndex);
    if (!font) return nullptr;
    const u8 white[4] = {255, 255, 255, static_cast<u8>(TextAlpha() * 255.0f)};
    Font_SetColour(font, white);
    Font_SetScale(font, scale);
    return font;
}

void CentredText(BitmapFont* font, f32 x, f32 y, const char* text) {
    Font_Printf(font, x - Font_GetTextWidth(font, "%s", text) / 2.0f, y, "%s", text);
}

void DrawImage(ImageQuad* image, f32 x, f32 y, f32 width, f32 height, f32 shade, f32 alpha) {
    if (!image) return;
    const f32 rect[4] = {x, y, width, height};
    Image_SetColour(image, shade, shade, shade, alpha);
    Image_Draw(image, 0, rect, 0);
}

// A damaged save: its icon in red, and a line saying so under the slots.
void DrawDamagedIcon(const f32* rect, f32 alpha) {
    ImageQuad* icon = Ui().fileIcon;
    if (!icon) return;
    Image_SetColour(icon, 1.0f, 0.25f, 0.2f, alpha);
    Image_Draw(icon, 0, rect, 0);
    Image_SetColour(icon, 1.0f, 1.0f, 1.0f, 1.0f);
}

void DrawDamagedInfo() {
    BitmapFont* font = Prepare(7, Ui().messageSize);
    if (!font) return;
    static constexpr u8 kRed[4] = {255, 110, 90, 255};
    Font_SetColour(font, kRed);
    char text[TEXT_LINE_CAPACITY];
    Text_Get("LS_MEMCARD_ERROR_LOADFAILED", 0, text, sizeof text);
    CentredText(font, kCentre, Font_GetLineHeight(font) + 323.0f, text);
}

// Overlay n in its configured colour, its alpha scaled by the fade.
void DrawOverlay(u32 n, const f32* rect, f32 alpha) {
    ImageQuad* image = Ui().overlays[n];
    if (!image) return;
    Image_SetAlpha(image, alpha * Ui().overlayOpacity[n]);
    Image_Draw(image, 0, rect, 0);
}

// Centred on the panel's title line at y 90.
void DrawTitle() {
    MemCardUI& ui = Ui();
    BitmapFont* font = ui.group && ui.title ? Prepare(6, ui.titleSize) : nullptr;
    if (!font) return;
    char text[TEXT_LINE_CAPACITY];
    Text_GetByHash(ui.title, 0, text, sizeof text);
    CentredText(font, kCentre, 90.0f - Font_GetLineHeight(font) / 2.0f, text);
}

void DrawInfoLine() {
    MemCardUI& ui = Ui();
    if (!ui.info) return;
    // The line's font steps through the four text fonts ten times a second.
    BitmapFont* font = Prepare(7 + static_cast<u32>(Process_GetTime() * 10.0f) % 4, ui.infoSize);
    if (!font) return;
    char key[32], text[TEXT_LINE_CAPACITY];
    Fmt_Print(key, sizeof key, "LS_INFOTEXT_INFO%.2d", static_cast<i32>(ui.info));
    Text_Get(key, 0, text, sizeof text);
    // The documented line is drawn at the info size, one line ending half
    // its height below y 399: under 12 px tall at 640 x 480 and wider than
    // the panel in some languages. Here it reads, in two lines where needed,
    // around the same middle.
    HelpLine_Draw(font, ui.infoSize, 84.0f, 472.0f, 399.0f, text);
}

void DrawMessage() {
    MemCardUI& ui = Ui();
    BitmapFont* font = ui.state && ui.message ? Prepare(7, ui.messageSize) : nullptr;
    if (!font) return;
    char text[TEXT_LINE_CAPACITY];
    Text_GetByHash(ui.message, 0, text, sizeof text);
    constexpr f32 kWidth = 465.0f;
    f32 y = Font_GetLineHeight(font) + 115.0f;
    // The documented message always starts one line under y 115; a message
    // of two lines over the devices or the slots then runs into them (a
    // line is drawn up from its y). Here such a message is lifted to end
    // above them.
    if (ui.kind == PROMPT_CARD || ui.kind == PROMPT_FILE) {
        u32 lines = 0;
        FontBox_Layout(font, kWidth, 200.0f, text, [](const char*, f32, void* n) { ++*static_cast<u32*>(n); }, &lines);
        const f32 lifted = kAboveSlots - Font_GetLineHeight(font) * font->lineSpacing * static_cast<f32>(lines - 1);
        if (lines > 1 && lifted < y) y = lifted;
    }
    Font_PrintfBox(font, 87.5f, y, kWidth, 200.0f, 1, "%s", text);
}

// In the larger text font: the choice pulses, the other is small.
void DrawYesNo() {
    const char* keys[2] = {"LS_YES", "LS_NO"};
    const f32 pulse = 1.0f + 0.23076925f * std::sin(6.0f * Process_GetTime());
    for (u32 choice = 0; choice < 2; ++choice) {
        BitmapFont* font = Prepare(8, Ui().cursor == choice ? pulse : 0.6f);
        if (!font) return;
        char text[TEXT_LINE_CAPACITY];
        Text_Get(keys[choice], 0, text, sizeof text);
        CentredText(font, choice == 0 ? 260.0f : 380.0f, 345.0f - Font_GetLineHeight(font) / 2.0f, text);
    }
}

// Two rows of four: entry i's box, grown and moved up-left at the cursor.
void EntryRect(u32 i, f32 size, f32 rect[4]) {
    const bool focused = Ui().cursor == i;
    const f32 grow = focused ? 16.0f : 0.0f;
    rect[0] = 180.0f + 75.0f * static_cast<f32>(i % 4) + (65.0f - size) / 2.0f - grow / 2.0f;
    rect[1] = kRowY[i / 4] + (65.0f - size) / 2.0f - grow / 2.0f;
    rect[2] = rect[3] = size + grow;
}

void DrawCardSelect() {
    MemCardUI& ui = Ui();
    const f32 alpha = TextAlpha();
    for (u32 i = 0; i < ui.cardCount && i < MEMCARD_SLOTS; ++i) {
        f32 rect[4];
        EntryRect(i, 65.0f, rect);
        DrawImage(ui.fileIcons[i], rect[0], rect[1], rect[2], rect[3], 1.0f, alpha);
    }
    // The card under the cursor, which is the selected one from the first
    // update on: its name shows with the cards while the panel fades in.
    const char card = ui.cursor < ui.cardCount ? ui.cards[ui.cursor] : ui.selectedCard;
    BitmapFont* font = card ? Prepare(7, ui.messageSize) : nullptr;
    if (!font) return;
    char name[TEXT_LINE_CAPACITY];
    SaveGame_GetDeviceName(card, name, sizeof name);
    CentredText(font, kCentre, Font_GetLineHeight(font) + 350.0f, name);
}

void DrawFileSelect() {
    MemCardUI& ui = Ui();
    const f32 alpha = TextAlpha();
    const f32 box[4] = {145.0f, 145.0f, 350.0f, 155.0f}, infoBox[4] = {90.0f, 310.0f, 450.0f, 60.0f};
    DrawOverlay(1, box, alpha);
    DrawOverlay(2, infoBox, alpha);
    for (u32 slot = 0; slot < MEMCARD_SLOTS; ++slot) {
        f32 rect[4];
        EntryRect(slot, 55.0f, rect);
        if (ui.slotDamaged[slot]) {
            DrawDamagedIcon(rect, alpha);
            continue;
        }
        DrawImage(ui.fileIcon, rect[0], rect[1], rect[2], rect[3], ui.slotHasFile[slot] ? 1.0f : kDimmed, alpha);
    }
    if (ui.cursor >= MEMCARD_SLOTS) return;
    if (ui.slotHasFile[ui.cursor]) SaveRecord_DrawInfo(ui.slotHeaders[ui.cursor]);
    else if (ui.slotDamaged[ui.cursor]) DrawDamagedInfo();
}

void DrawProgress(u32 steps) {
    MemCardUI& ui = Ui();
    const f32 alpha = TextAlpha();
    const f32 done = static_cast<f32>(ui.cursor < steps ? ui.cursor : steps) / static_cast<f32>(steps);
    DrawImage(ui.progressBack, 100.0f, 270.0f, 440.0f, 35.0f, 1.0f, alpha);
    if (done > 0.0f) DrawImage(ui.progressBar, 112.0f, 287.0f, 416.0f * done, 7.0f, 1.0f, alpha);
}

void DrawPrompt() {
    switch (Ui().kind) {
        case PROMPT_YESNO: DrawYesNo(); break;
        case PROMPT_CARD: DrawCardSelect(); break;
        case PROMPT_FILE: DrawFileSelect(); break;
        case PROMPT_CHECKING: DrawProgress(MEMCARD_SLOTS); break;
        case PROMPT_SAVING:
        case PROMPT_LOADING:
        case PROMPT_DELETING: DrawProgress(2); break;
        default: break;
    }
}

}  // namespace

void MemCardUI_Draw() {
    MemCardUI& ui = Ui();
    // In a race the autosave leaves the picture as it is.
    if (ui.mode != MEMCARD_MODE_INGAME) DrawOverlay(0, nullptr, ui.overlayAlpha);
    const f32* panel = MEMCARD_PANEL_RECT;
    const f32 line[4] = {84.0f, 100.0f, 472.0f, 2.0f};
    // The panel hides the screen underneath once it has faded in: the
    // screen's titles and plates would show through its texts.
    if (ui.panel) DrawImage(ui.panel, panel[0], panel[1], panel[2], panel[3], 1.0f, ui.panelAlpha / MEMCARD_PANEL_ALPHA);
    DrawOverlay(1, line, ui.panelAlpha);
    DrawInfoLine();
    DrawPrompt();
    DrawTitle();
    DrawMessage();
}
