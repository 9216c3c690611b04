// The HUD's text and images in a player's view, and its number formats.
#include <cmath>
#include <cstdio>

#include "engine/core/text.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "game/race/world/hud_internal.h"

namespace {

// A HUD with no view origin yet is placed from 0, and its own offset is added in either case.
f32 OriginX(const HudData* hud) { return (hud->viewOrigin ? hud->viewOrigin[0] : 0.0f) + hud->hudOffset[0]; }
f32 OriginY(const HudData* hud) { return (hud->viewOrigin ? hud->viewOrigin[1] : 0.0f) + hud->hudOffset[1]; }

}  // namespace

void Hud_DrawText(HudData* hud, const char* text, f32 x, f32 y, u32 centred, u32 rightAligned) {
    BitmapFont* font = Hud_GetFont();
    if (font == nullptr || text == nullptr) return;
    // Set before anything is measured, because the width and height used for the placing have to
    // match the scaled text.
    Font_SetScale(font, hud->textScale);
    x += OriginX(hud);
    y += OriginY(hud);
    // The font's y is the foot of the line.
    const f32 height = Font_GetLineHeight(font);
    // Centring works on both axes: text 100 wide and 20 high at (320, 80) starts at x 270 with its
    // foot at y 90. Otherwise y is the top of the line.
    if (centred) {
        x -= Font_GetTextWidth(font, "%s", text) * 0.5f;
        y += height * 0.5f;
    } else {
        y += height;
    }
    if (rightAligned) x -= Font_GetTextWidth(font, "%s", text);
    // The text is drawn as it stands: a '%' in a name or a translation is
    // just a character.
    Font_DrawText(font, x, y, text, 0);
    // The font is shared, so the scale goes back to 1 for whoever draws next.
    Font_SetScale(font, 1.0f);
}

void Hud_DrawTextCentredInView(HudData* hud, const char* text, f32 y) {
    // The third viewport value is the view's share of the screen width. Half of 640 is 320, so a
    // full-width view centres at 320 and a half-width one at 160.
    const f32 width = hud->viewport ? hud->viewport[2] : 1.0f;
    Hud_DrawText(hud, text, width * 320.0f, y, 1, 0);
}

void Hud_DrawImage(HudData* hud, ImageQuad* image, f32 x, f32 y, f32 scale) {
    if (image == nullptr) return;
    const f32 w = static_cast<f32>(Image_GetWidth(image)) * scale;
    const f32 h = static_cast<f32>(Image_GetHeight(image)) * scale;
    // x and y name the image's centre, not its corner.
    const f32 rect[4] = {OriginX(hud) + x - w * 0.5f, OriginY(hud) + y - h * 0.5f, w, h};
    Image_Draw(image, 0, rect, 0);
}

const char* Hud_Text(const char* key) {
    // One buffer serves all calls: the text has to be used or copied before the next call
    // overwrites it.
    static char text[TEXT_LINE_CAPACITY];
    Text_Get(key, 0, text, sizeof(text));
    return text;
}

void Hud_FormatTime(char* out, u32 capacity, f32 seconds) {
    // The parts are taken from the absolute value and the sign is printed apart: -75.25 becomes
    // "-01:15:25".
    const f32 a = std::fabs(seconds);
    const i32 minutes = static_cast<i32>(a / 60.0f);
    const i32 whole = static_cast<i32>(a) % 60;
    const i32 hundredths = static_cast<i32>((a - std::floor(a)) * 100.0f);
    std::snprintf(out, capacity, "%s%02d:%02d:%02d", seconds < 0.0f ? "-" : "", minutes, whole, hundredths);
}

u32 Hud_LapShown(u32 completedLaps, u32 laps) {
    // Counts the lap being driven: 0 completed of 3 shows 1, and 3 of 3 stays at 3. With laps at 0
    // there is no upper limit.
    return laps > 0 && completedLaps >= laps ? laps : completedLaps + 1;
}

f32 Hud_StepGauge(f32 current, f32 target, f32 dt) {
    f32 next = current;
    if (target > current) {
        // The last step lands on the target itself, so a gauge does not swing to and fro around
        // it.
        next = current + dt > target ? target : current + dt;
    } else if (target < current) {
        next = current - dt < target ? target : current - dt;
    }
    return next < 0.0f ? 0.0f : next;
}
