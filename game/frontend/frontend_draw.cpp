/*
 * Draws one frame of the front end and moves its 3D scene on. FrontEnd_Render drives it: the scene
 * is chosen and advanced, the view cleared and rendered, and the current screen's flat layers laid
 * over it, from item pictures through star count and texts to the fade. The helpers share the
 * context's fonts, whose scale, colour and letter gap stay set between calls, so the order of
 * setting, measuring and printing matters. The star count is laid out once to draw it and again to
 * find where the title must end.
 */
#include <cctype>

#include "app/process.h"
#include "base/format.h"
#include "engine/core/text.h"
#include "engine/draw/camera.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_view.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/helpline.h"
#include "game/frontend/memcard.h"

namespace {

constexpr f32 kScreenCentre = 320.0f;
constexpr f32 kScreenWidth = 640.0f;
constexpr f32 kTitleGap = 16.0f;  // between a title and the star count
constexpr f32 kLockedAlpha = 0.45f;
constexpr u8 kWhite[4] = {255, 255, 255, 255};

bool Has(const FrontEndItem& item, u32 style) { return (item.style & (1u << style)) != 0; }

// Takes the earlier frame off before hanging the new one under the camera frame, so one scene at a
// time is attached. The frame alone decides: a call with the same frame leaves attachedScene as it
// is.
void Attach(GameContext* context, FrameNode* frame, LwsScene* scene) {
    if (context->attachedFrame == frame) return;
    if (context->attachedFrame) FrameNode_Attach(context->attachedFrame, nullptr);
    FrameNode_Attach(frame, context->cameraFrame);
    context->attachedFrame = frame;
    context->attachedScene = scene;
}

// An item's text, however long in the language and however large while
// focused, stays inside the screen's margins and on its button: a text
// wider than the room its alignment leaves it is drawn smaller. (A right-aligned text enlarged
// past the left edge would otherwise be read as placed from the right.)
void FitOnScreen(BitmapFont* font, bool likeMain, f32 scale, const FrontEndItem& item, const char* text) {
    constexpr f32 kMargin = 6.0f, kButtonPadding = 14.0f;
    const f32 x = item.pos[0];
    // The room for a left-aligned text, replaced for the other alignments. Centred at x = 100, the
    // nearer side leaves 94 and the text may be 188 wide; right-aligned at 600 it may be 594.
    f32 room = kScreenWidth - kMargin - x;
    if (Has(item, ITEMSTYLE_TEXTRIGHT)) room = x - kMargin;
    else if (Has(item, ITEMSTYLE_TEXTCENTRE)) room = 2.0f * (x - kMargin < room ? x - kMargin : room);
    // A text centred on its button stays on the button.
    if (Has(item, ITEMSTYLE_TEXTCENTRE) && item.image) {
        // A picture 128 wide leaves 100 for the text. One narrower than its padding gives a
        // negative value and is not counted.
        const f32 button = static_cast<f32>(Image_GetWidth(item.image)) - 2.0f * kButtonPadding;
        if (button > 0.0f && button < room) room = button;
    }
    // Measured at the scale the caller has already set, which a fitting text keeps.
    const f32 width = Font_GetTextWidth(font, "%s", text);
    if (room <= 0.0f || width <= room) return;
    // A width of 400 in a room of 300 gives three quarters of the scale. likeMain must match the
    // way the caller scaled the font, or the measured width does not belong to it.
    if (likeMain) Game_ScaleLikeMainFont(font, scale * room / width);
    else Font_SetScale(font, scale * room / width);
}

bool ShowsStarCount(const GameContext* context, i32 id) {
    return id != SCREEN_NONE && id != SCREEN_LAUNCH && id != SCREEN_TITLE && id < SCREEN_TUTORIAL &&
           (context->starGraphic || GameData_IsDemo());
}

// The star count's text, with the title font set to its size, and its left
// edge and top; the star's picture stands at its own place.
struct StarCount {
    char text[64];
    f32 x, y;
};

// Returns the title font, or null without one, and then x and y are not filled in. The font comes
// back with the count's scale and a letter gap of -0.1, which the caller has to put back to 0.
BitmapFont* LayOutStarCount(GameContext* context, StarCount* count) {
    // Written into the context, so it stays until a screen change empties infoOverride.
    if (GameData_IsDemo() && !context->infoOverride[0]) Fmt_Copy(context->infoOverride, sizeof context->infoOverride, "DEMO");
    if (context->infoOverride[0]) Fmt_Copy(count->text, sizeof count->text, context->infoOverride);
    else Fmt_Print(count->text, sizeof count->text, "%d", static_cast<i32>(Progress_GetStars()));
    // Placed from the star's middle: a star 64 wide at x = 500 gives 532. A given count position
    // replaces both coordinates.
    f32 x = context->starPos[0], y = context->starPos[1];
    if (context->starGraphic) {
        x += static_cast<f32>(Image_GetWidth(context->starGraphic)) / 2.0f;
        y += static_cast<f32>(Image_GetHeight(context->starGraphic)) / 2.0f;
    }
    if (context->starCountPosGiven) {
        x = context->starCountPos[0];
        y = context->starCountPos[1];
    }
    BitmapFont* font = context->titleFont;
    if (!font) return nullptr;
    Font_SetScale(font, context->starCountScale);
    Font_SetCharGap(font, -0.1f);
    const f32 width = Font_GetTextWidth(font, "%s", count->text);
    // With x = 600 and a text 40 wide, justify 2 starts it at 560, 1 at 600 and other values at
    // 580.
    if (context->starCountJustify == 2) x -= width;
    else if (context->starCountJustify != 1) x -= width / 2.0f;
    count->x = x;
    count->y = y - Font_GetLineHeight(font) / 2.0f;
    return font;
}

void DrawStarCount(GameContext* context) {
    if (context->starGraphic) {
        const f32 rect[4] = {context->starPos[0], context->starPos[1],
                             static_cast<f32>(Image_GetWidth(context->starGraphic)),
                             static_cast<f32>(Image_GetHeight(context->starGraphic))};
        Image_Draw(context->starGraphic, 0, rect, 0);
    }
    StarCount count;
    BitmapFont* font = LayOutStarCount(context, &count);
    if (!font) return;
    Font_SetColour(font, kWhite);
    Font_Printf(font, count.x, count.y, "%s", count.text);
    // Item texts use the title font too and set no gap of their own, so they would be squeezed by
    // one left here.
    Font_SetCharGap(font, 0.0f);
}

// Where a title must end to stand clear of the star count beside it, which
// with four digits or a translated title would otherwise run into it.
f32 TitleRightLimit(GameContext* context) {
    if (!ShowsStarCount(context, context->currentScreen)) return kScreenWidth;
    StarCount count;
    const BitmapFont* font = LayOutStarCount(context, &count);
    // Only the gap is put back. The scale stays at the count's, so DrawTitle must set its own
    // after this call.
    if (context->titleFont) Font_SetCharGap(context->titleFont, 0.0f);
    f32 left = font ? count.x : kScreenWidth;
    // The one further left decides: a number at 560 beside a star at 540 makes the title end at
    // 524.
    if (context->starGraphic && context->starPos[0] < left) left = context->starPos[0];
    return left - kTitleGap;
}

// The text in capitals, the translations' accented letters too: in UTF-8 a
// small letter of U+00E0..U+00FE (not U+00F7) has its capital 0x20 below,
// and U+0153 has U+0152.
void ToCapitals(char* text) {
    // Works in place, since a capital takes as many bytes as its small letter: C3 A9 becomes C3
    // 89. Reading c[1] stays inside the string, because at worst it is the terminating zero.
    for (auto* c = reinterpret_cast<unsigned char*>(text); *c; ++c) {
        if (*c == 0xC3 && c[1] >= 0xA0 && c[1] <= 0xBE && c[1] != 0xB7) {
            c[1] = static_cast<unsigned char>(c[1] - 0x20);
            ++c;
        } else if (*c == 0xC5 && c[1] == 0x93) {
            c[1] = 0x92;
            ++c;
        } else if (*c < 0x80) {
            *c = static_cast<unsigned char>(std::toupper(*c));
        }
    }
}

void DrawTitle(GameContext* context, const FrontEndScreen& screen) {
    BitmapFont* font = context->titleFont;
    if (!screen.titleText || !font) return;
    char text[FONT_TEXT_CHARS + 1];
    Text_GetByHash(screen.titleText, 0, text, sizeof text);
    ToCapitals(text);
    const f32 limit = TitleRightLimit(context);  // sets the font for the count: first
    Font_SetCharGap(font, -0.06f);
    Font_SetColour(font, kWhite);
    // A title too wide for the room left of the star count is drawn smaller,
    // on the same middle line.
    const bool fromLeft = screen.titleUseXPos == 1;
    // A centred title grows to both sides, so it has twice the distance from the centre to the
    // limit: a limit of 524 gives 408.
    const f32 room = fromLeft ? limit - screen.titlePos[0] : 2.0f * (limit - kScreenCentre);
    Font_SetScale(font, screen.titleScale);
    const f32 width = Font_GetTextWidth(font, "%s", text), height = Font_GetLineHeight(font);
    if (width > room && room > 0.0f) Font_SetScale(font, screen.titleScale * room / width);
    const f32 x = fromLeft ? screen.titlePos[0] : kScreenCentre - Font_GetTextWidth(font, "%s", text) / 2.0f;
    Font_Printf(font, x, screen.titlePos[1] - (height - Font_GetLineHeight(font)) / 2.0f, "%s", text);
    Font_SetCharGap(font, 0.0f);
}

}  // namespace

// The screen's own scene goes before the shared background, and a screen with neither keeps what
// was attached before. A context must exist; FrontEnd_Render has checked that.
void FrontEnd_UpdateScene(f32 dt) {
    GameContext* context = Game_GetContext();
    FrontEndScreen& screen = context->screens[context->currentScreen];
    if (screen.noScene == 1) {
        if (context->attachedFrame && FrameNode_GetParent(context->attachedFrame)) {
            FrameNode_Attach(context->attachedFrame, nullptr);
        }
        // Cleared even if the frame was already detached, or a later Attach would take it for
        // attached and do nothing.
        context->attachedFrame = nullptr;
        context->attachedScene = nullptr;
    } else if (screen.scene) {
        Attach(context, screen.sceneFrame, screen.scene);
    } else if (context->backgroundScene) {
        Attach(context, context->backgroundFrame, context->backgroundScene);
    }
    if (!context->attachedScene) return;
    Scene_SetTime(context->attachedScene, Scene_GetTime(context->attachedScene) + dt);
    if (context->backgroundScene) FrontEnd_FollowSceneCamera(context->backgroundScene);
}

void FrontEnd_DrawItemImages() {
    GameContext* context = Game_GetContext();
    FrontEndScreen& screen = context->screens[context->currentScreen];
    for (i32 i = 0; i < screen.itemCount; ++i) {
        FrontEndItem& item = screen.items[i];
        if (item.image) {
            const f32 w = static_cast<f32>(Image_GetWidth(item.image)), h = static_cast<f32>(Image_GetHeight(item.image));
            const f32 s = Has(item, ITEMSTYLE_SCALEICON) ? item.imageScale : 1.0f;
            // Grows about the picture's middle: scale 1.2 on a width of 100 moves the left edge
            // back by 10 and makes it 120 wide.
            const f32 rect[4] = {item.imagePos[0] - (s - 1.0f) * w / 2.0f, item.imagePos[1] - (s - 1.0f) * h / 2.0f, w * s,
                                 h * s};
            // The colour stays on the image object, so it is set back after drawing, or the next
            // use of the same image would come out dull or half transparent.
            Image_SetColour(item.image, item.iconDull, item.iconDull, item.iconDull, item.locked ? kLockedAlpha : 1.0f);
            Image_Draw(item.image, 0, rect, 0);
            Image_SetColour(item.image, 1, 1, 1, 1);
            if (item.locked && context->lockGraphic) Image_Draw(context->lockGraphic, 0, rect, 0);
        }
        if (i != screen.focus) continue;
        for (u32 k = 0; k < FRONTEND_SECONDARY; ++k) {
            ImageQuad* image = item.secondaryImage[k];
            if (!image) continue;
            // Only 0 by 0 stands for the picture's own size; with a single zero the given size is
            // used as it is.
            const bool ownSize = item.secondarySize[k][0] == 0.0f && item.secondarySize[k][1] == 0.0f;
            const f32 rect[4] = {item.secondaryPos[k][0], item.secondaryPos[k][1],
                                 ownSize ? static_cast<f32>(Image_GetWidth(image)) : item.secondarySize[k][0],
                                 ownSize ? static_cast<f32>(Image_GetHeight(image)) : item.secondarySize[k][1]};
            Image_SetColour(image, 1, 1, 1, 1);
            Image_Draw(image, 0, rect, 0);
            if (item.locked && context->unknownGraphic) Image_Draw(context->unknownGraphic, 0, rect, 0);
        }
    }
}

void FrontEnd_DrawTexts(f32) {
    GameContext* context = Game_GetContext();
    FrontEndScreen& screen = context->screens[context->currentScreen];
    // The whole part of the process time picks one of four fonts: 6.7 gives 6 and so font 2.
    // Secondary items and the help line change font together.
    const u32 cycle = static_cast<u32>(Process_GetTime()) & 3;
    BitmapFont* cycling = context->textFonts[cycle];
    for (i32 i = 0; i < screen.itemCount; ++i) {
        FrontEndItem& item = screen.items[i];
        BitmapFont* font = Has(item, ITEMSTYLE_SECONDARY) ? cycling : context->titleFont;
        if (!item.text || !font) continue;
        char text[FONT_TEXT_CHARS + 1];
        Text_GetByHash(item.text, 0, text, sizeof text);
        // Texts fade in until the screen's time reaches 0.5: at 0.25 the factor is 0.5.
        // EnterScreen sets the time back to 0, which starts it again.
        const f32 appear = 2.0f * screen.time < 1.0f ? 2.0f * screen.time : 1.0f;
        const f32 grey = item.dull * 255.0f;
        const u8 colour[4] = {static_cast<u8>(grey), static_cast<u8>(grey), static_cast<u8>(grey),
                              static_cast<u8>(appear * item.fade * 255.0f)};
        Font_SetColour(font, colour);
        const f32 scale = item.textScale * (Has(item, ITEMSTYLE_TEXTSMALL) ? 2.0f / 3.0f : 1.0f);
        if (font == cycling) Game_ScaleLikeMainFont(font, scale);
        else Font_SetScale(font, scale);
        // Must come before the offset below, which needs the width at the final scale.
        FitOnScreen(font, font == cycling, scale, item, text);
        f32 offset = 0.0f;
        if (Has(item, ITEMSTYLE_TEXTRIGHT)) offset = -Font_GetTextWidth(font, "%s", text);
        else if (Has(item, ITEMSTYLE_TEXTCENTRE)) offset = -Font_GetTextWidth(font, "%s", text) / 2.0f;
        Font_Printf(font, item.pos[0] + offset + item.bobOffset[0],
                    item.pos[1] + Font_GetLineHeight(font) / 2.0f + item.bobOffset[1], "%s", text);
        Font_SetColour(font, kWhite);
    }
    DrawTitle(context, screen);
    // Under the save and load dialogue the dialogue's own help line stands:
    // the screen's keys do nothing while it is open.
    if (screen.infoText && cycling && !MemCardUI_IsRunning()) {
        char text[FONT_TEXT_CHARS + 1];
        Text_GetByHash(screen.infoText, 0, text, sizeof text);
        Font_SetColour(cycling, kWhite);
        // The documented help line is drawn at scale 0.55 from (55, 433):
        // 10 px tall at 640 x 480, and too long for the screen in some
        // languages. Here it reads, and it is wrapped and centred on the bar.
        HelpLine_Draw(cycling, 0.55f, 40.0f, 560.0f, 420.0f, text);
    }
}

// Draws from back to front, so the order of calls is the layering: a call moved up ends under the
// ones it passed.
void FrontEnd_Render(Process* process) {
    GameContext* context = Game_GetContext();
    if (!context) return;
    const f32 dt = process ? process->frameTime : Process_GetDeltaTime();
    FrontEnd_UpdateScene(dt);
    const i32 id = context->currentScreen;
    FrontEndScreen& screen = context->screens[id];
    Camera_Clear(context->mainCamera, 1, 1);
    FrontEnd_RenderView(context->mainCamera, context->cameraChild, context->cameraFrame, nullptr, nullptr);
    if (FrontEnd_GetCallbacks(id).draw) FrontEnd_GetCallbacks(id).draw(nullptr);
    SlideList_Draw(&screen.slides, 0, 1);
    FrontEnd_DrawItemImages();
    if (id != SCREEN_NONE && id != SCREEN_LAUNCH) {
        if (context->infoBar) {
            const f32 rect[4] = {0.0f, 400.0f, 640.0f, 48.0f};
            Image_Draw(context->infoBar, 0, rect, 0);
        }
        if (ShowsStarCount(context, id)) DrawStarCount(context);
    }
    FrontEnd_DrawTexts(dt);
    SlideList_Draw(&screen.slides, 1, 0);
    f32 step = dt;
    if (FrontEnd_GetCallbacks(id).overlay) FrontEnd_GetCallbacks(id).overlay(&step);
    // The update lets the fade run up to 1.25, past full cover, so the alpha is held at 1. Drawn
    // last, it covers texts and overlay too.
    if (screen.fade > 0.0f && context->fadeImage) {
        Image_SetColour(context->fadeImage, 1, 1, 1, screen.fade < 1.0f ? screen.fade : 1.0f);
        Image_Draw(context->fadeImage, 0, nullptr, 0);
    }
}
