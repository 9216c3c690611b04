/*
 * Draws help text wrapped to a width and centred vertically on a given height, at a scale raised
 * where needed to stay readable.
 */
#include "game/frontend/helpline.h"

#include "engine/draw/font.h"
#include "engine/draw/fontbox.h"
#include "game/frontend/gamestate.h"

namespace {

constexpr f32 kLeastLineHeight = 19.0f;

}  // namespace

void HelpLine_Draw(BitmapFont* font, f32 scale, f32 left, f32 width, f32 middle, const char* text) {
    if (!font || !text) return;
    BitmapFont* main = Game_GetMainFont();
    if (main) {
        const f32 mainScale = main->scale;
        Font_SetScale(main, 1.0f);
        const f32 height = Font_GetLineHeight(main);
        main->scale = mainScale;
        // With a main line height of 10, scale 1.5 gives 15, under 19, so the scale becomes 1.9.
        if (height * scale < kLeastLineHeight && height > 0.0f) scale = kLeastLineHeight / height;
    }
    Game_ScaleLikeMainFont(font, scale);
    u32 lines = 0;
    FontBox_Layout(font, width, 0.0f, text, [](const char*, f32, void* count) { ++*static_cast<u32*>(count); }, &lines);
    // A line is drawn up from its y.
    const f32 step = Font_GetLineHeight(font) * font->lineSpacing;
    // Three lines with step 20 start at middle - 10 and span middle - 30 to middle + 30.
    FontBox_Draw(font, left, middle + step * (1.0f - static_cast<f32>(lines) / 2.0f), width, 0.0f, 0, text);
}
