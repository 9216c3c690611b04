/*
 * Plays a slide show read from a configuration file. SlideList_Load reads the sections with their
 * items into one block, SlideList_Update picks the current section, works out its alpha and fills
 * the list's shown images, and SlideList_Draw puts text and images on screen from that state.
 * Images therefore need an update before they can be drawn. A shown image is either borrowed from
 * its item or, in a section with deferLoad, loaded for the time it is shown and released when the
 * section is left.
 */
#include "game/frontend/slidelist.h"

#include <cstdlib>
#include <cstring>

#include "base/format.h"
#include "engine/core/config.h"
#include "engine/core/memory.h"
#include "engine/core/strparse.h"
#include "engine/core/tokenize.h"
#include "engine/core/text.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"

namespace {

// The count test also protects the modulo and the indexing in Update, since a loaded list may have
// no sections.
bool Loaded(const SlideList* list) { return list && list->loaded && list->count > 0 && list->sections; }

void ReadItem(ConfigFile* cfg, const char* section, u32 n, SlideSection* s) {
    SlideItem& item = s->items[n];
    char key[32];
    Fmt_Print(key, sizeof key, "Item%u", n);
    char value[256];
    Cfg_GetString(cfg, Cfg_MakeKey(section, key, nullptr), value, sizeof value);
    char* parts[32];
    // The value must have exactly three parts: "100,50,0.5" gives x 100, y 50 and scale 0.5.
    // Otherwise the item stays zeroed but still counts in its section, and with neither text nor
    // image nothing is drawn for it.
    if (Str_Tokenize(value, parts, 32, ",", 0) != 3) return;
    item.x = static_cast<f32>(std::atof(parts[0]));
    item.y = static_cast<f32>(std::atof(parts[1]));
    item.scale = static_cast<f32>(std::atof(parts[2]));

    char name[64];
    Fmt_Print(name, sizeof name, "%sImage", key);
    item.imageName = Cfg_GetStringAlloc(cfg, Cfg_MakeKey(section, name, nullptr));
    Fmt_Print(name, sizeof name, "%sText", key);
    if (const char* text = Cfg_GetValue(cfg, Cfg_MakeKey(section, name, nullptr))) item.text = SlideText_Set(text);
    Fmt_Print(name, sizeof name, "%sBox", key);
    // A missing box leaves both sizes at 0, which DrawText takes as unboxed text and
    // SlideList_Draw as the image's own size.
    f32 box[2] = {0, 0};
    if (Cfg_GetVector2(cfg, Cfg_MakeKey(section, name, nullptr), box)) {
        item.boxWidth = box[0];
        item.boxHeight = box[1];
    }
    Fmt_Print(name, sizeof name, "%sColour", key);
    f32 rgb[3] = {1, 1, 1};
    Cfg_GetColourRGB(cfg, Cfg_MakeKey(section, name, nullptr), &rgb[0], &rgb[1], &rgb[2]);
    // Adding a half rounds to the nearest byte: 0.5 becomes 128.
    for (u32 c = 0; c < 3; ++c) item.colour[c] = static_cast<u8>(rgb[c] * 255.0f + 0.5f);
    Fmt_Print(name, sizeof name, "%sAlpha", key);
    i32 alpha = 255;
    Cfg_GetInt(cfg, Cfg_MakeKey(section, name, nullptr), &alpha);
    item.alpha = static_cast<u8>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
    Fmt_Print(name, sizeof name, "%sFont", key);
    // The default is font 1, or 2 in a secondary section, and the item's own key can override it.
    // ItemFont uses the first text font for 2 and the title font for any other number.
    item.font = 1 + static_cast<i32>(s->secondary != 0);
    Cfg_GetInt(cfg, Cfg_MakeKey(section, name, nullptr), &item.font);
    Fmt_Print(name, sizeof name, "%sSpacing", key);
    item.spacing = 1.0f;
    Cfg_GetFloat(cfg, Cfg_MakeKey(section, name, nullptr), &item.spacing);

    if (item.imageName && (Game_GetWadProcess() || Game_GetTestProcess())) {
        Image_Destroy(Image_Load(item.imageName, 0));  // records the file in a WAD-building run
    }
    // In a deferred section the item keeps only the name, and SlideList_Update loads the image
    // when the section is shown.
    if (item.imageName && !s->deferLoad) item.image = Image_Load(item.imageName, 1);
}

void ReadSection(ConfigFile* cfg, i32 index, SlideSection* s) {
    char section[32];
    Fmt_Print(section, sizeof section, "Section%d", index);
    // The section's settings must be read before its items, because ReadItem looks at secondary
    // and deferLoad.
    Cfg_GetFloat(cfg, Cfg_MakeKey(section, "DisplayTime", nullptr), &s->displayTime);
    Cfg_GetFloat(cfg, Cfg_MakeKey(section, "FadeTime", nullptr), &s->fadeTime);
    Cfg_GetBool(cfg, Cfg_MakeKey(section, "DeferLoad", nullptr), &s->deferLoad);
    Cfg_GetBool(cfg, Cfg_MakeKey(section, "Secondary", nullptr), &s->secondary);
    Cfg_GetBool(cfg, Cfg_MakeKey(section, "Centre", nullptr), &s->centre);
    // A section holds 32 items; keys past them are not read.
    for (u32 n = 0; n < SLIDE_MAX_ITEMS; ++n) {
        char key[32];
        Fmt_Print(key, sizeof key, "Item%u", n);
        // The first missing number ends the section: with Item0, Item1 and Item3 only two items
        // are read.
        if (!Cfg_FindNode(cfg, Cfg_MakeKey(section, key, nullptr))) break;
        ReadItem(cfg, section, n, s);
        s->itemCount = static_cast<i32>(n + 1);
    }
}

// Forgets the shown images, releasing those the section loaded on demand.
void ForgetShown(SlideList* list, const SlideSection* old) {
    for (ImageQuad*& image : list->shown) {
        // Images of other sections still belong to their items and are released in SlideList_Free;
        // destroying them here would leave item.image pointing at a freed image.
        if (image && old && old->deferLoad) Image_Destroy(image);
        image = nullptr;
    }
}

BitmapFont* ItemFont(const SlideItem& item) {
    const GameContext* context = Game_GetContext();
    if (!context) return nullptr;
    return item.font == 2 ? context->textFonts[0] : context->titleFont;
}

void DrawText(const SlideSection& s, const SlideItem& item) {
    BitmapFont* font = ItemFont(item);
    if (!font || !item.text) return;
    // Item and section alpha multiply: an item at 255 in a section faded to 0.5 is drawn at 0.5.
    const f32 alpha = static_cast<f32>(item.alpha) / 255.0f * s.alpha;
    const u8 black[4] = {0, 0, 0, 255};
    const u8 colour[4] = {item.colour[0], item.colour[1], item.colour[2], 255};
    const u8 white[4] = {255, 255, 255, 255};
    Font_SetScale(font, item.scale);
    if (item.boxWidth == 0.0f && item.boxHeight == 0.0f) {
        // Unboxed text is centred on x by moving it left half its width, so a text 200 wide starts
        // at x - 100. Boxed text leaves centring to Font_PrintfBox.
        const f32 offset = s.centre ? -Font_GetTextWidth(font, "%s", item.text) / 2.0f : 0.0f;
        Font_SetColour(font, black);
        Font_SetAlpha(font, alpha);
        // The black copy, two units right and down, is drawn first so that the coloured text lies
        // over its shadow.
        Font_Printf(font, item.x + offset + 2.0f, item.y + 2.0f, "%s", item.text);
        Font_SetColour(font, colour);
        Font_SetAlpha(font, alpha);
        Font_Printf(font, item.x + offset, item.y, "%s", item.text);
    } else {
        Font_SetSpacing(font, item.spacing);
        Font_SetColour(font, black);
        Font_SetAlpha(font, alpha);
        Font_PrintfBox(font, item.x + 2.0f, item.y + 2.0f, item.boxWidth, item.boxHeight, s.centre, "%s", item.text);
        Font_SetColour(font, colour);
        Font_SetAlpha(font, alpha);
        Font_PrintfBox(font, item.x, item.y, item.boxWidth, item.boxHeight, s.centre, "%s", item.text);
        // The font is shared through the game context, so an item's spacing must not reach the
        // next text drawn with it.
        Font_SetSpacing(font, 1.0f);
    }
    Font_SetColour(font, white);
}

}  // namespace

char* SlideText_Set(const char* text) {
    if (!text) return nullptr;
    // A key with no entry takes the table's missing-text marker, so a missing
    // translation shows on screen as one rather than as its raw key.
    if (std::strncmp(text, "LS", 2) == 0) {
        char entry[FONT_TEXT_CHARS + 1];
        // The result is copied before entry goes out of scope. On both paths the caller owns the
        // copy, which SlideList_Free releases for items.
        return Mem_StrDup(Text_Get(text, 0, entry, sizeof entry));
    }
    return Mem_StrDup(text);
}

void SlideList_Load(const char* name, SlideList* list) {
    if (!list) return;
    ConfigFile* cfg = Cfg_Open(name);
    // A file that doesn't open leaves the list as it was. Once open, sections is overwritten, so a
    // list that already holds some must be freed first.
    if (!cfg) return;
    list->current = 0;
    list->count = 0;
    list->alphaFactor = 1.0f;
    for (;;) {
        char section[32];
        Fmt_Print(section, sizeof section, "Section%d", list->count);
        // Sections are counted up to the first gap, so that one block can be allocated for them
        // all.
        if (!Cfg_FindNode(cfg, section)) break;
        ++list->count;
    }
    list->sections = list->count
                         ? static_cast<SlideSection*>(Mem_CallocAligned(sizeof(SlideSection) * static_cast<u32>(list->count), 16))
                         : nullptr;
    // With no block the count goes back to 0, which keeps every loop over the sections from
    // running.
    if (!list->sections) list->count = 0;
    for (i32 i = 0; i < list->count; ++i) ReadSection(cfg, i, &list->sections[i]);
    Cfg_Close(cfg);
    list->loaded = 1;
}

void SlideList_Free(SlideList* list) {
    if (!list) return;
    // This has to come before the sections are freed, because the current section's deferLoad
    // decides whether the shown images are destroyed.
    ForgetShown(list, SlideList_GetSection(list, list->current));
    for (i32 i = 0; i < list->count; ++i) {
        SlideSection& s = list->sections[i];
        for (i32 n = 0; n < s.itemCount; ++n) {
            Mem_FreeAligned(s.items[n].text);
            Mem_FreeAligned(s.items[n].imageName);
            if (s.items[n].image) Image_Destroy(s.items[n].image);
        }
    }
    Mem_FreeAligned(list->sections);
    list->sections = nullptr;
    list->count = 0;
    list->current = 0;
    list->loaded = 0;
}

void SlideList_SetSection(SlideList* list, i32 n) {
    if (!list) return;
    // The upper limit is applied first: in an empty list n becomes -1 and the next test brings it
    // to 0.
    if (n >= list->count) n = list->count - 1;
    if (n < 0) n = 0;
    // The images shown belong to the section left: the next update shows the new one's.
    if (n != list->current) ForgetShown(list, SlideList_GetSection(list, list->current));
    list->current = n;
}

SlideSection* SlideList_GetSection(SlideList* list, i32 n) {
    if (!list || !list->sections || n < 0 || n >= list->count) return nullptr;
    return &list->sections[n];
}

void SlideList_Update(SlideList* list, f32 dt) {
    if (!Loaded(list)) return;
    SlideSection* s = &list->sections[list->current];
    const i32 before = list->current;
    if (list->followFocus) {
        const GameContext* context = Game_GetContext();
        if (context && context->currentScreen >= 0 && context->currentScreen < static_cast<i32>(FRONTEND_SCREENS)) {
            SlideList_SetSection(list, context->screens[context->currentScreen].focus);
        }
        // SlideList_SetSection may have moved current, so the section is fetched again before its
        // alpha is set.
        s = &list->sections[list->current];
        s->alpha = list->fixedAlpha;
    } else if (!list->hold) {
        s->timer += dt;
        // With a display time of 5 and a fade time of 1, the alpha is 0.5 at 0.5, 1 in the middle
        // and 0.25 at 4.75. Past 5 the timer restarts and the next section follows, the last
        // leading back to the first.
        if (s->timer <= s->displayTime) {
            // A fade time of 0 or less means no fade.
            if (s->fadeTime <= 0.0f) s->alpha = 1.0f;
            else if (s->timer < s->fadeTime) s->alpha = s->timer / s->fadeTime;
            else if (s->timer > s->displayTime - s->fadeTime) s->alpha = (s->displayTime - s->timer) / s->fadeTime;
            else s->alpha = 1.0f;  // a step that jumps past the end of the fade-in still shows it whole
        } else {
            s->timer = 0.0f;
            list->current = (list->current + 1) % list->count;
        }
    } else {
        s->alpha = list->fixedAlpha;
    }
    if (s->alpha < 0.0f) s->alpha = 0.0f;
    if (s->alpha > 1.0f) s->alpha = 1.0f;

    // This serves the timed change. When following the focus, SlideList_SetSection has already
    // emptied the shown images, so only nulls are found here.
    if (list->current != before) ForgetShown(list, &list->sections[before]);
    SlideSection& now = list->sections[list->current];
    for (i32 n = 0; n < now.itemCount; ++n) {
        const SlideItem& item = now.items[n];
        // An image already shown is kept, so a deferred one isn't loaded every frame; an entry
        // still null is tried again at the next update.
        if (!item.imageName || list->shown[n]) continue;
        list->shown[n] = now.deferLoad ? Image_Load(item.imageName, 1) : item.image;
    }
}

void SlideList_Draw(SlideList* list, u32 drawText, u32 drawImages) {
    if (!Loaded(list)) return;
    const SlideSection& s = list->sections[list->current];
    for (i32 n = 0; n < s.itemCount; ++n) {
        const SlideItem& item = s.items[n];
        if (drawText) DrawText(s, item);
        ImageQuad* image = list->shown[n];
        if (drawImages && item.imageName && image) {
            // alphaFactor dims the images only; DrawText doesn't use it.
            Image_SetAlpha(image, s.alpha * list->alphaFactor * static_cast<f32>(item.alpha) / 255.0f);
            // Without a box the image keeps its own size.
            const f32 w = item.boxWidth > 0.0f ? item.boxWidth : static_cast<f32>(Image_GetWidth(image));
            const f32 h = item.boxHeight > 0.0f ? item.boxHeight : static_cast<f32>(Image_GetHeight(image));
            const f32 rect[4] = {item.x, item.y, w, h};
            Image_Draw(image, 0, rect, 0);
        }
    }
}
