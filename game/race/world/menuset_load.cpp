// Reading a menu set from its configuration, and destroying it.
#include <cmath>
#include <cstring>

#include "base/format.h"
#include "engine/core/config.h"
#include "engine/core/hash.h"
#include "engine/core/memory.h"
#include "engine/core/text.h"
#include "engine/draw/colour.h"
#include "engine/draw/image.h"
#include "engine/platform/soundbank.h"
#include "game/frontend/gamestate.h"
#include "game/race/world/menuset.h"

namespace {

// Shortest time a change may take, in seconds. It keeps Rate from dividing by zero when no time is
// configured: a scale going from 1.0 to 1.5 then runs at 0.5 / 0.01 = 50 per second, which is over
// within one frame at 60 frames a second.
constexpr f32 MIN_CHANGE_TIME = 0.01f;

// Keys of an item are addressed below the menu as "<item>::<key>".
struct ItemReader {
    ConfigFile* cfg;
    const char* item;
    const char* Key(const char* key) const { return Cfg_MakeKey(item, key, nullptr); }
    u32 Has(const char* key) const { return Cfg_FindNode(cfg, Key(key)) ? 1 : 0; }
    // The getter's result is ignored, so the starting 0 serves as the default for a missing key.
    // Float does the same with its fallback.
    u32 Bool(const char* key) const {
        u32 value = 0;
        Cfg_GetBool(cfg, Key(key), &value);
        return value;
    }
    f32 Float(const char* key, f32 fallback) const {
        f32 value = fallback;
        Cfg_GetFloat(cfg, Key(key), &value);
        return value;
    }
    u32 Pair(const char* key, f32 out[2]) const { return Cfg_GetVector2(cfg, Key(key), out); }
    // A key that is present but empty counts as missing.
    u32 String(const char* key, char* out, u32 capacity) const {
        return Cfg_GetString(cfg, Key(key), out, capacity) && out[0];
    }
};

template <typename T>
T* Zeroed(u32 count = 1) {
    // Callers rely on the zeroed memory for their defaults: null pointers, no flags, counts of 0.
    // The blocks are released with Mem_FreeAligned.
    return static_cast<T*>(Mem_CallocAligned16(count, sizeof(T)));
}

// Speed in units per second, without a sign, because Approach works out the direction from the
// value and its target.
f32 Rate(f32 from, f32 to, f32 time) { return std::fabs(to - from) / (time < MIN_CHANGE_TIME ? MIN_CHANGE_TIME : time); }

// Links are numbered from 0 and counting stops at the first gap: with the keys 0, 1 and 3 present,
// two links are read. The first pass only counts, so that the array can be allocated at its exact
// size.
void ReadLinks(const ItemReader& r, MenuItem* item) {
    char name[CFG_NAME_CAPACITY], key[32];
    u32 count = 0;
    while (Fmt_Print(key, sizeof key, "linkToMenuItemSel%u", count), r.Has(key)) ++count;
    if (count > 0 && (item->selectionLinks = Zeroed<u32>(count)) != nullptr) {
        for (u32 i = 0; i < count; ++i) {
            Fmt_Print(key, sizeof key, "linkToMenuItemSel%u", i);
            r.String(key, name, sizeof name);
            item->selectionLinks[i] = MenuItem_HashName(name);
        }
        // Set only once the array exists. After a failed allocation the count stays 0 and
        // Highlighted never looks at the null pointer.
        item->selectionLinkCount = count;
    }
    if (r.Bool("MenuItemInitSelected")) MenuItem_SetFlags(item, MENUITEM_INIT_SELECTED, 1);
    // An item gets at most one of these actions, in this order of preference: a link to a menu, a
    // selection, then backup. The first two share linkHash, so the flag tells which meaning the
    // hash has.
    if (r.String("MenuLink", name, sizeof name)) {
        MenuItem_SetFlags(item, MENUITEM_LINK, 1);
        item->linkHash = Hash_String(name, 1, 1);
        // A link is added to the history unless the configuration turns that off, hence the
        // default of 1.
        u32 addToHistory = 1;
        Cfg_GetBool(r.cfg, r.Key("MenuLinkAddToHistory"), &addToHistory);
        if (addToHistory) MenuItem_SetFlags(item, MENUITEM_ADD_TO_HISTORY, 1);
    } else if (r.String("MenuSelection", name, sizeof name)) {
        MenuItem_SetFlags(item, MENUITEM_SELECTION, 1);
        item->linkHash = Hash_String(name, 1, 1);
    } else if (r.Bool("MenuItemBackup")) {
        MenuItem_SetFlags(item, MENUITEM_BACKUP, 1);
    }
}

// "TextPosition" decides whether the item has a text at all; without it the other text keys are
// not looked at. The result belongs to the item and is released in FreeItem.
MenuTextProps* ReadText(const ItemReader& r) {
    f32 position[2];
    if (!r.Pair("TextPosition", position)) return nullptr;
    MenuTextProps* text = Zeroed<MenuTextProps>();
    if (text == nullptr) return nullptr;
    text->position[0] = position[0];
    text->position[1] = position[1];
    char name[CFG_NAME_CAPACITY];
    Cfg_GetInt(r.cfg, r.Key("TextLocalOccurrenceNum"), &text->occurrence);
    if (r.String("TextLocalName", name, sizeof name)) {
        text->textId = Text_HashId(name);
    } else {
        // Without a localised name the item gets a blank buffer of its own, which DrawText shows
        // as it stands. It stays empty until something is written into it.
        text->ownText = Zeroed<char>(MENU_TEXT_CAPACITY);
    }
    text->scale = r.Float("TextScale", 1.0f);
    // The selected scale falls back to the normal one. The two are then equal, both rates come out
    // as 0 and the text keeps its size.
    text->selScale = r.Float("TextSelScale", text->scale);
    text->rateToSel = Rate(text->scale, text->selScale, r.Float("TextScaleToSelTime", 0.0f));
    text->rateFromSel = Rate(text->scale, text->selScale, r.Float("TextScaleFromSelTime", 0.0f));
    text->currentScale = text->scale;
    // The name is compared by hash, with the same arguments on both sides. A missing name or a
    // different one gives the kart font.
    if (r.String("TextFontName", name, sizeof name) && Hash_String(name, 1, 1) == Hash_String("SECONDARY", 1, 1)) {
        MenuProps_SetFlags(&text->flags, MENUTEXT_SECONDARY_FONT, 1);
        // Only a starting value: DrawText picks one of four fonts anew each time it draws such a
        // text.
        text->font = Game_GetFont(0);
    } else {
        text->font = Game_GetKartFont();
    }
    static constexpr u8 kWhite[4] = {255, 255, 255, 255};
    std::memcpy(text->colour, kWhite, 4);
    Cfg_GetRGBA8(r.cfg, r.Key("TextColour"), text->colour);
    // The order makes a chain of defaults: white, then "TextColour", then "TextSelColour". Copying
    // before the last read means that a text without a selected colour looks the same when lit.
    std::memcpy(text->selColour, text->colour, 4);
    Cfg_GetRGBA8(r.cfg, r.Key("TextSelColour"), text->selColour);
    if (r.Bool("TextCenter")) MenuProps_SetFlags(&text->flags, MENUTEXT_CENTRED, 1);
    return text;
}

// The item's picture: its file, or a plain rectangle of its colour.
ImageQuad* ReadPicture(const ItemReader& r) {
    u8 rgba[4] = {255, 255, 255, 255};
    const u32 coloured = Cfg_GetRGBA8(r.cfg, r.Key("ImageColour"), rgba);
    // The colour's fourth byte supplies the default alpha and "ImageAlpha" overrides it. A byte of
    // 51 gives 51 / 255 = 0.2 when no "ImageAlpha" is present.
    f32 alpha = static_cast<f32>(rgba[3]) / 255.0f;
    const u32 alphaGiven = Cfg_GetFloat(r.cfg, r.Key("ImageAlpha"), &alpha);
    char name[CFG_NAME_CAPACITY];
    ImageQuad* image = nullptr;
    if (r.String("ImageFile", name, sizeof name)) {
        image = Image_Load(name, 1);
    } else if (coloured || alphaGiven) {
        const Colour colour = Colour_FromFloats(alpha, rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f);
        image = Image_Create(&colour, 1, 1);
    }
    // A picture from a file keeps its own colours unless a colour or an alpha was given.
    if (image != nullptr && (coloured || alphaGiven))
        Image_SetColour(image, rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, alpha);
    return image;
}

// The picture is made first, because an item without one needs no properties. Once stored, it
// belongs to the properties, and FreeItem destroys it along with them; until then a failure here
// has to destroy it.
MenuImageProps* ReadImage(const ItemReader& r) {
    ImageQuad* picture = ReadPicture(r);
    if (picture == nullptr) return nullptr;
    MenuImageProps* image = Zeroed<MenuImageProps>();
    if (image == nullptr) {
        Image_Destroy(picture);
        return nullptr;
    }
    image->image = picture;
    r.Pair("ImagePosition", image->position);
    // -1 marks "no size given", which DrawImage takes as the picture's own size. The selected size
    // is copied from the normal one before its own key is read, so that it defaults to no change.
    image->size[0] = image->size[1] = -1.0f;
    r.Pair("ImageSize", image->size);
    image->selSize[0] = image->size[0];
    image->selSize[1] = image->size[1];
    r.Pair("ImageSelSize", image->selSize);
    f32 to[2] = {0.0f, 0.0f}, from[2] = {0.0f, 0.0f};
    r.Pair("ImageSizeTimeToChangeToSel", to);
    r.Pair("ImageSizeTimeToChangeFromSel", from);
    // Rates 0 and 1 are width and height on the way to the selected size, 2 and 3 the same on the
    // way back. A width going from 64 to 96 in 0.25 s gets a rate of 32 / 0.25 = 128.
    for (u32 axis = 0; axis < 2; ++axis) {
        image->rates[axis] = Rate(image->size[axis], image->selSize[axis], to[axis]);
        image->rates[2 + axis] = Rate(image->size[axis], image->selSize[axis], from[axis]);
        image->currentSize[axis] = image->size[axis];
    }
    if (r.Bool("ImageSubtractive")) {
        MenuProps_SetFlags(&image->flags, MENUIMAGE_SUBTRACTIVE, 1);
        Image_SetBlendMode(picture, IMAGE_BLEND_DARKEN);
    }
    // Read after the subtractive key, so if both are set the picture ends up additive, although
    // both flags remain.
    if (r.Bool("ImageAdditive")) {
        MenuProps_SetFlags(&image->flags, MENUIMAGE_ADDITIVE, 1);
        Image_SetBlendMode(picture, IMAGE_BLEND_ADD);
    }
    return image;
}

void ReadItem(ConfigFile* cfg, const char* name, MenuItem* item) {
    const ItemReader r{cfg, name};
    // Links are hashed with the same function, which is what lets Highlighted match them against
    // this value.
    item->nameHash = MenuItem_HashName(name);
    // Only entries marked "MenuItem" can be selected and have links read. The others may still
    // carry a text, a picture and values as decoration.
    if (r.Bool("MenuItem")) {
        MenuItem_SetFlags(item, MENUITEM_SELECTABLE, 1);
        ReadLinks(r, item);
    }
    item->text = ReadText(r);
    item->image = ReadImage(r);
    // Either key is enough to create the pair; the one not given becomes 0.
    if (r.Has("FPVal0") || r.Has("FPVal1")) {
        item->values = Zeroed<f32>(2);
        if (item->values) {
            item->values[0] = r.Float("FPVal0", 0.0f);
            item->values[1] = r.Float("FPVal1", 0.0f);
        }
    }
}

// Null for a missing or empty name. The menu's callbacks are optional, and the code here tests
// each one before calling it.
MenuCallback FindCallback(ConfigFile* cfg, const char* key) {
    char name[CFG_NAME_CAPACITY];
    if (!Cfg_GetString(cfg, key, name, sizeof name) || !name[0]) return nullptr;
    return Callback_Find<MenuCallback>(name);
}

// Among a menu's children, those whose key begins with a brace are items; the others are skipped
// when items are counted and read.
u32 IsItem(const ConfigNode* node) { return Cfg_GetNodeKey(node)[0] == '{' ? 1 : 0; }

// The nodes form one list in which each carries its depth. A first child is therefore simply the
// next node, provided it lies deeper; otherwise the node has no children.
ConfigNode* FirstChildOf(ConfigNode* node) {
    return node->next && node->next->depth > node->depth ? node->next : nullptr;
}

// Selects the menu as the current sub-section so that both its own keys and the "<item>::<key>"
// ones are found below it. The selection is left in place, and MenuSet_Load clears it after each
// call.
void ReadMenu(MenuSet* set, ConfigFile* cfg, ConfigNode* node, Menu* menu) {
    const char* name = Cfg_GetNodeKey(node);
    menu->nameHash = Hash_String(name, 1, 1);
    Cfg_SetSection(cfg, "MenuData");
    Cfg_SetSubSection(cfg, name);
    menu->initialise = FindCallback(cfg, "initialiseCallback");
    menu->shutdown = FindCallback(cfg, "shutdownCallback");
    menu->enter = FindCallback(cfg, "enterCallback");
    menu->exit = FindCallback(cfg, "exitCallback");
    menu->update = FindCallback(cfg, "updateCallback");
    menu->render = FindCallback(cfg, "renderCallback");
    u32 closes = 0;
    Cfg_GetBool(cfg, "closeDownMenuOnPauseAction", &closes);
    if (closes) menu->flags |= MENU_START_CLOSES;

    u32 count = 0;
    for (ConfigNode* child = FirstChildOf(node); child; child = Cfg_GetNextSibling(child))
        count += IsItem(child);
    // The children were counted by the same test that fills the array, so the index stays within
    // it. itemCount is set only if the allocation succeeded.
    menu->items = count ? Zeroed<MenuItem>(count) : nullptr;
    if (menu->items != nullptr) {
        u32 i = 0;
        for (ConfigNode* child = FirstChildOf(node); child; child = Cfg_GetNextSibling(child))
            if (IsItem(child)) ReadItem(cfg, Cfg_GetNodeKey(child), &menu->items[i++]);
        menu->itemCount = count;
    }
    // No item has the focus yet. The callback comes last so that it finds the items complete, but
    // menus further on in the set are still zeroed at this point.
    menu->focus = -1;
    if (menu->initialise) menu->initialise(menu, set, 0);
}

// The inner blocks go before the structures that hold their pointers: the picture before its
// properties, the own text before the text.
void FreeItem(MenuItem* item) {
    if (item->image) Image_Destroy(item->image->image);
    Mem_FreeAligned(item->image);
    if (item->text) Mem_FreeAligned(item->text->ownText);
    Mem_FreeAligned(item->text);
    Mem_FreeAligned(item->values);
    Mem_FreeAligned(item->selectionLinks);
}

}  // namespace

// Returns null without a name, a readable configuration or memory. Otherwise the caller owns the
// set and gives it back through MenuSet_Destroy. If only the menu array cannot be allocated, the
// set is still returned, with a menuCount of 0.
MenuSet* MenuSet_Load(const char* configName) {
    ConfigFile* cfg = configName ? Cfg_Open(configName) : nullptr;
    if (cfg == nullptr) return nullptr;
    MenuSet* set = Zeroed<MenuSet>();
    if (set == nullptr) {
        Cfg_Close(cfg);
        return nullptr;
    }
    set->pad = MENUSET_ANY_PAD;
    set->current = -1;  // none until the first MenuSet_GoTo
    SoundBank_LoadList(cfg, "SOUNDS", &set->soundGroup);
    Cfg_SetSection(cfg, nullptr);
    Cfg_SetSubSection(cfg, nullptr);
    u32 count = 0;
    for (ConfigNode* node = Cfg_GetFirstChild(cfg, "MenuData"); node; node = Cfg_GetNextSibling(node)) ++count;
    set->menus = count ? Zeroed<Menu>(count) : nullptr;
    if (set->menus != nullptr) {
        set->menuCount = count;
        u32 i = 0;
        for (ConfigNode* node = Cfg_GetFirstChild(cfg, "MenuData"); node; node = Cfg_GetNextSibling(node)) {
            ReadMenu(set, cfg, node, &set->menus[i++]);
            // ReadMenu has moved to its own section. Both levels are cleared again so that the
            // next menu starts from the same state as the first.
            Cfg_SetSection(cfg, nullptr);
            Cfg_SetSubSection(cfg, nullptr);
        }
    }
    Cfg_Close(cfg);
    return set;
}

void MenuSet_Destroy(MenuSet* set) {
    if (set == nullptr) return;
    for (u32 m = 0; m < set->menuCount; ++m) {
        Menu* menu = &set->menus[m];
        for (u32 i = 0; i < menu->itemCount; ++i) FreeItem(&menu->items[i]);
        if (menu->shutdown) menu->shutdown(menu, set, 0);
        Mem_FreeAligned(menu->items);
    }
    MenuSet_ClearHistory(set);
    Mem_FreeAligned(set->menus);
    // The sound group is read out of the set, so the set itself has to be freed last.
    SoundBank_ReleaseGroup(set->soundGroup);
    Mem_FreeAligned(set);
}
