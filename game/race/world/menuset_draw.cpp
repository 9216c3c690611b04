// Drawing the current menu of an open menu set.
#include "app/process.h"
#include "engine/core/text.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "game/frontend/gamestate.h"
#include "game/race/world/menuset.h"

namespace {

// value moves toward target by at most step.
f32 Approach(f32 value, f32 target, f32 step) {
    if (value < target) return value + step < target ? value + step : target;
    return value - step > target ? value - step : target;
}

// An item is lit when it holds the focus itself, or when one of its links carries the name hash of
// the focused item. That lets a caption or frame light up together with the entry it belongs to.
// With focus at -1 nothing is lit.
u32 Highlighted(const Menu* menu, const MenuItem& item, u32 index) {
    if (menu->focus == static_cast<i32>(index)) return 1;
    if (menu->focus < 0 || static_cast<u32>(menu->focus) >= menu->itemCount) return 0;
    const u32 focused = menu->items[menu->focus].nameHash;
    for (u32 i = 0; i < item.selectionLinkCount; ++i)
        if (item.selectionLinks[i] == focused) return 1;
    return 0;
}

void DrawImage(MenuImageProps* image, u32 lit, f32 dt) {
    // A negative size on either axis means the picture is drawn at its own pixel size, and the
    // size animation is skipped. ReadImage leaves -1 there when the configuration gives no
    // "ImageSize".
    if (image->size[0] < 0.0f || image->size[1] < 0.0f) {
        const f32 rect[4] = {image->position[0], image->position[1], static_cast<f32>(Image_GetWidth(image->image)),
                             static_cast<f32>(Image_GetHeight(image->image))};
        Image_Draw(image->image, 0, rect, 0);
        return;
    }
    for (u32 axis = 0; axis < 2; ++axis) {
        const f32 target = lit ? image->selSize[axis] : image->size[axis];
        // The first two rates lead to the selected size and the last two lead back, each in units
        // per second. At a rate of 128, a frame of 0.05 s moves the size by at most 6.4 units.
        const f32 rate = lit ? image->rates[axis] : image->rates[2 + axis];
        image->currentSize[axis] = Approach(image->currentSize[axis], target, rate * dt);
    }
    const f32 rect[4] = {image->position[0], image->position[1], image->currentSize[0], image->currentSize[1]};
    Image_Draw(image->image, 0, rect, 0);
}

void DrawText(MenuTextProps* text, u32 lit, f32 dt) {
    // The secondary font changes every tenth of a second: the text shimmers.
    if (MenuProps_TestFlags(text->flags, MENUTEXT_SECONDARY_FONT))
        text->font = Game_GetFont(static_cast<u32>(Process_GetTime() * 10.0f) & 3);
    if (text->font == nullptr) return;
    char buffer[MENU_TEXT_CAPACITY] = "";
    const char* shown = buffer;
    // A text id wins over the item's own text. With neither, the empty buffer is shown, so the
    // font calls below still get a valid string.
    if (text->textId) {
        Text_GetByHash(text->textId, static_cast<u32>(text->occurrence), buffer, sizeof buffer);
    } else if (text->ownText) {
        shown = text->ownText;
    }
    text->currentScale =
        Approach(text->currentScale, lit ? text->selScale : text->scale, (lit ? text->rateToSel : text->rateFromSel) * dt);
    Font_SetColour(text->font, lit ? text->selColour : text->colour);
    if (MenuProps_TestFlags(text->flags, MENUTEXT_SECONDARY_FONT))
        Game_ScaleLikeMainFont(text->font, text->currentScale);
    else Font_SetScale(text->font, text->currentScale);
    f32 x = text->position[0];
    // The width is measured only after the scale has been set. A text 80 wide at x 320 starts at
    // 280.
    if (MenuProps_TestFlags(text->flags, MENUTEXT_CENTRED)) x -= Font_GetTextWidth(text->font, "%s", shown) * 0.5f;
    Font_DrawText(text->font, x, text->position[1], shown, 0);
    // The font comes from the game's getters and does not belong to this text, so the scale goes
    // back to 1 for whoever uses the font next.
    Font_SetScale(text->font, 1.0f);
}

}  // namespace

void MenuSet_Render(MenuSet* set) {
    if (set == nullptr || !set->open) return;
    Menu* menu = MenuSet_GetCurrent(set);
    if (menu == nullptr) return;
    const f32 dt = Game_GetFrameTime();
    for (u32 i = 0; i < menu->itemCount; ++i) {
        MenuItem& item = menu->items[i];
        const u32 lit = Highlighted(menu, item, i);
        if (item.image) DrawImage(item.image, lit, dt);
        if (item.text) DrawText(item.text, lit, dt);
    }
    // The menu's own callback runs after the items, so whatever it draws comes later than they do.
    if (menu->render) menu->render(menu, set, 0);
}
