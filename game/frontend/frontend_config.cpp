/*
 * Builds the front end from its config files when its process is entered, and takes it down again
 * on exit. FrontEnd_Enter clears the shared engine pools, reads the settings, then reads each
 * screen with its animations, keys and items into the game context, picks the first screen and
 * loads the sounds. FrontEnd_Exit releases what the context owns and clears the pools last. Some
 * state outlives a visit on purpose: the interface sounds, the fade image and each screen's focus.
 */
#include <cstring>
#include <initializer_list>

#include "app/process.h"
#include "base/format.h"
#include "engine/assets/mesh.h"
#include "engine/core/config.h"
#include "engine/core/memory.h"
#include "engine/core/text.h"
#include "engine/draw/camera.h"
#include "engine/draw/colour.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "engine/draw/quadbatch.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/framenode.h"
#include "engine/objects/vector.h"
#include "engine/platform/sound.h"
#include "engine/platform/soundbank.h"
#include "engine/platform/streamsound.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_attract.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/loading.h"
#include "game/frontend/memcard.h"
#include "game/frontend/padquery.h"
#include "game/frontend/racesetup.h"
#include "renderlib/src/plcore/freelist.h"
#include "renderlib/src/plcore/resource.h"

namespace {

// Indexed by sound id, so the order must match the ids used elsewhere: 6 is the back sound and 11
// the first character's announcer line. Slot 0 is empty because an id of 0 means no sound.
constexpr const char* kSoundFiles[FRONTEND_SOUNDS] = {
    nullptr,
    "SoundFX\\FrontEnd\\ui_select.wav",
    "SoundFX\\FrontEnd\\ui_screen_change.wav",
    "SoundFX\\FrontEnd\\ui_move.wav",
    "SoundFX\\FrontEnd\\ui_invalid.wav",
    "SoundFX\\FrontEnd\\ui_click_generic.wav",
    "SoundFX\\FrontEnd\\ui_back.wav",
    "SoundFX\\InGameSpeech\\announcer_title.wav",
    "SoundFX\\InGameSpeech\\announcer_engine1.wav",
    "SoundFX\\InGameSpeech\\announcer_engine2.wav",
    "SoundFX\\InGameSpeech\\announcer_engine3.wav",
    "SoundFX\\InGameSpeech\\announcer_char1.wav",
    "SoundFX\\InGameSpeech\\announcer_char2.wav",
    "SoundFX\\InGameSpeech\\announcer_char3.wav",
    "SoundFX\\InGameSpeech\\announcer_char4.wav",
    "SoundFX\\InGameSpeech\\announcer_char5.wav",
    "SoundFX\\InGameSpeech\\announcer_char6.wav",
    "SoundFX\\InGameSpeech\\announcer_char7.wav",
    "SoundFX\\InGameSpeech\\announcer_char8.wav",
    "SoundFX\\InGameSpeech\\announcer_choose_character.wav",
    "SoundFX\\InGameSpeech\\announcer_choose_course.wav",
    "SoundFX\\InGameSpeech\\announcer_choose_cup.wav",
    "SoundFX\\InGameSpeech\\announcer_cup1.wav",
    "SoundFX\\InGameSpeech\\announcer_cup2.wav",
    "SoundFX\\InGameSpeech\\announcer_cup3.wav",
    "SoundFX\\InGameSpeech\\announcer_cup4.wav",
    "SoundFX\\InGameSpeech\\announcer_cup5.wav",
    "SoundFX\\InGameSpeech\\announcer_type1.wav",
    "SoundFX\\InGameSpeech\\announcer_type2.wav",
    "SoundFX\\InGameSpeech\\announcer_type3.wav",
    "SoundFX\\InGameSpeech\\announcer_level1.wav",
    "SoundFX\\InGameSpeech\\announcer_level2.wav",
    "SoundFX\\InGameSpeech\\announcer_level3.wav",
    "SoundFX\\InGameSpeech\\announcer_level4.wav",
};
// Ids below this are kept from one visit to the next; those from here on are released on exit and
// loaded again on entry.
constexpr i32 kFirstAnnouncer = 7;

// Names are packed together: with Player0 and Player2 given but no Player1, they become entries 0
// and 1. Without the file the count stays 0, which also keeps the attract demo from starting.
void ReadEntries(GameContext* context) {
    std::memset(context->entries, 0, sizeof context->entries);
    context->entryCount = 0;
    ConfigFile* cfg = Cfg_Open("FrontEnd\\PlayerNames.cfg");
    if (!cfg) return;
    Cfg_SetSubSection(cfg, "PlayerNames");
    for (u32 p = 0; p < GAME_ENTRIES; ++p) {
        char key[16];
        Fmt_Print(key, sizeof key, "Player%u", p);
        const char* name = Cfg_GetValue(cfg, key);
        if (name) Fmt_Copy(context->entries[context->entryCount++], GAME_ENTRY_CHARS, name);
    }
    Cfg_Close(cfg);
}

void ReadPair(ConfigFile* cfg, const char* key, f32 out[2]) { Cfg_GetFloatPair(cfg, key, &out[0], &out[1], nullptr); }

u32 Switch(ConfigFile* cfg, const char* key) { return Cfg_GetBoolOr2(cfg, key); }

void ReadSettings(ConfigFile* cfg, GameContext* context) {
    Cfg_SetSection(cfg, "Settings");
    context->backgroundName = Cfg_GetStringAlloc(cfg, "BackgroundScene");
    context->infoBarName = Cfg_GetStringAlloc(cfg, "InfoBar");
    context->starName = Cfg_GetStringAlloc(cfg, "StarGraphic");
    ReadPair(cfg, "StarPos", context->starPos);
    // The result is kept, so a position left out can be told from one given as 0, 0.
    context->starCountPosGiven = Cfg_GetFloatPair(cfg, "StarCountPos", &context->starCountPos[0],
                                                  &context->starCountPos[1], nullptr);
    // From here on defaults go in before the reads, which are relied on to leave them alone when a
    // key is missing.
    context->starCountJustify = 0;
    Cfg_GetInt(cfg, "StarCountJustify", &context->starCountJustify);
    context->starCountScale = 1.0f;
    Cfg_GetFloat(cfg, "StarCountScale", &context->starCountScale);
    Fmt_Copy(context->frontEndDir, sizeof context->frontEndDir, "Varrowinds");
    if (const char* dir = Cfg_GetValue(cfg, "FrontEndDir")) Fmt_Copy(context->frontEndDir, sizeof context->frontEndDir, dir);
    context->lockName = Cfg_GetStringAlloc(cfg, "LockGraphic");
    context->unknownName = Cfg_GetStringAlloc(cfg, "UnknownGraphic");
    context->reverseName = Cfg_GetStringAlloc(cfg, "ReverseGraphic");
    Cfg_SetSection(cfg, "FrontEnd_PlayerSelect");
    Cfg_GetInt(cfg, "LockOffsetX", &context->lockOffsetX);
    Cfg_GetInt(cfg, "LockOffsetY", &context->lockOffsetY);
    // The screen readers build keys that name their own section, so no current section is left set
    // for them.
    Cfg_SetSection(cfg, nullptr);
}

void ReadScreenKey(ConfigFile* cfg, FrontEndScreen* screen, const char* section, const char* key) {
    const char* full = Cfg_MakeKey(section, key, nullptr);
    char path[256];
    // The key is copied because it is used again below, after other config calls, and nothing here
    // then depends on how long the returned pointer stays good.
    Fmt_Copy(path, sizeof path, full);
    const char* value = Cfg_GetValue(cfg, path);
    switch (FrontEnd_MatchScreenKey(key)) {
    case SCREENKEY_INFOTEXT: screen->infoText = Text_HashId(value); break;
    case SCREENKEY_TITLEPOS: ReadPair(cfg, path, screen->titlePos); break;
    case SCREENKEY_TITLEUSEXPOS: screen->titleUseXPos = Switch(cfg, path); break;
    case SCREENKEY_TITLESCALE: Cfg_GetFloat(cfg, path, &screen->titleScale); break;
    case SCREENKEY_TITLETEXT: screen->titleText = Text_HashId(value); break;
    case SCREENKEY_TEXTFILE:
        // A repeated key replaces the name, so the old copy is freed first. A key without a value
        // stores an empty string, not null.
        Mem_FreeAligned(screen->textFile);
        screen->textFile = Mem_StrDup(value ? value : "");
        SlideList_Load(screen->textFile, &screen->slides);
        break;
    case SCREENKEY_STATICTEXT: screen->staticText = Switch(cfg, path); break;
    case SCREENKEY_INDEXEDTEXT: screen->indexedText = Switch(cfg, path); break;
    case SCREENKEY_BACKCOLOUR:
        Cfg_GetColourRGB(cfg, path, &screen->backColour[0], &screen->backColour[1], &screen->backColour[2]);
        break;
    case SCREENKEY_FADEENTRY: screen->fadeEntry = Switch(cfg, path); break;
    case SCREENKEY_NOSCENE: screen->noScene = Switch(cfg, path); break;
    case SCREENKEY_HORIZONTAL: screen->horizontal = Switch(cfg, path); break;
    case SCREENKEY_SCENE:
        // The first scene wins. A second Scene key is ignored, as it would overwrite the name,
        // frame and scene that FreeScreen has to release.
        if (!value || screen->sceneName) break;
        screen->sceneName = Mem_StrDup(value);
        screen->sceneFrame = FrameNode_Create(nullptr);
        screen->scene = Scene_Load(screen->sceneName, screen->sceneFrame, 0);
        break;
    case SCREENKEY_STATIC: screen->isStatic = Switch(cfg, path); break;
    case SCREENKEY_OVERRIDE: screen->override = Switch(cfg, path); break;
    default: break;
    }
}

// A null name gives a null image, so callers can pass an optional config value straight in.
ImageQuad* LoadWhite(const char* name) {
    ImageQuad* image = name ? Image_Load(name, 1) : nullptr;
    if (image) Image_SetColour(image, 1, 1, 1, 1);
    return image;
}

// Fills one item from the keys under its section and item name. The item owns the strings and
// images stored here until FreeItem.
void ReadItem(ConfigFile* cfg, const char* section, const char* itemKey, FrontEndItem* item) {
    char path[256];
    // Every call writes to the same buffer and returns it, so a key is good only until the next
    // call; never hold two at once.
    auto key = [&](const char* name) {
        Fmt_Copy(path, sizeof path, Cfg_MakeKey(section, itemKey, name, nullptr));
        return path;
    };
    item->style = FrontEnd_ParseStyles(Cfg_GetValue(cfg, key("Style")));
    ReadPair(cfg, key("Pos"), item->pos);
    item->text = Text_HashId(Cfg_GetValue(cfg, key("Text")));
    ReadPair(cfg, key("ImagePos"), item->imagePos);
    item->imageName = Cfg_GetStringAlloc(cfg, key("Image"));
    ReadPair(cfg, key("BobLo"), item->bobLo);
    ReadPair(cfg, key("BobHi"), item->bobHi);
    Cfg_GetFloat(cfg, key("FadeLo"), &item->fadeLo);
    Cfg_GetFloat(cfg, key("FadeHi"), &item->fadeHi);
    Cfg_GetFloat(cfg, key("ScaleLo"), &item->scaleLo);
    Cfg_GetFloat(cfg, key("ScaleHi"), &item->scaleHi);
    Cfg_GetFloat(cfg, key("DullLo"), &item->dullLo);
    Cfg_GetFloat(cfg, key("DullHi"), &item->dullHi);
    // A link names either a screen or a memory-card mode. A screen name sets link to its id, such
    // as 3 for SCREEN_MAIN; for other names link stays negative and the mode goes to cardMode.
    item->link = -1;
    if (const char* link = Cfg_GetValue(cfg, key("Link"))) {
        item->link = FrontEnd_FindScreen(link);
        if (item->link < 0) item->cardMode = MemCardUI_FindMode(link);
    }
    const i32 sound = FrontEnd_FindSound(Cfg_GetValue(cfg, key("Sound")));
    // An unknown name comes back as -1 and is stored as 0, the empty slot of the sound table.
    item->sound = sound > 0 ? sound : 0;
    const i32 soundHi = FrontEnd_FindSound(Cfg_GetValue(cfg, key("SoundHi")));
    item->soundHi = soundHi > 0 ? soundHi : 0;
    // Set before the read, so an item without the key differs from one that returns 0.
    item->returnValue = -1;
    Cfg_GetInt(cfg, key("ReturnValue"), &item->returnValue);
    for (u32 k = 0; k < FRONTEND_SECONDARY; ++k) {
        char name[32];
        Fmt_Print(name, sizeof name, "SecondaryPos%u", k);
        ReadPair(cfg, key(name), item->secondaryPos[k]);
        Fmt_Print(name, sizeof name, "SecondarySize%u", k);
        ReadPair(cfg, key(name), item->secondarySize[k]);
        Fmt_Print(name, sizeof name, "SecondaryImage%u", k);
        item->secondaryName[k] = Cfg_GetStringAlloc(cfg, key(name));
        item->secondaryImage[k] = LoadWhite(item->secondaryName[k]);
    }
    for (u32 k = 0; k < FRONTEND_USERDATA; ++k) {
        char name[32];
        Fmt_Print(name, sizeof name, "UserData%u", k);
        item->userData[k] = Cfg_GetStringAlloc(cfg, key(name));
    }
    item->image = LoadWhite(item->imageName);
    // Last, when the styles, ranges and images above are filled in.
    FrontEnd_ItemInit(item, 0);
}

// "ScreenAnim%d" (or its "_PC" form) and "ScreenAnim%dPos", n = 0, 1, ...
// while one is there; an animation that does not load leaves an empty entry.
void ReadScreenAnims(ConfigFile* cfg, const char* section, FrontEndScreen* screen) {
    for (i32 n = 0;; ++n) {
        char key[32], path[256];
        Fmt_Print(key, sizeof key, "ScreenAnim%d", n);
        char* name = Cfg_GetStringAlloc(cfg, Cfg_MakeKey(section, key, nullptr));
        if (!name) {
            // Neither variant is stored in the screen: each is loaded and released at once, and
            // the search goes on to the "_PC" name.
            if (Game_GetWadProcess()) {
                for (const char* variant : {"_SKY", "_XBOX"}) {
                    Fmt_Print(path, sizeof path, "%s%s", key, variant);
                    if (const char* other = Cfg_GetValue(cfg, Cfg_MakeKey(section, path, nullptr))) {
                        AnimInstance_Release(AnimInstance_Load(other, "ANIM", Game_GetContext()->cameraFrame, nullptr));
                    }
                }
            }
            Fmt_Print(path, sizeof path, "%s_PC", key);
            name = Cfg_GetStringAlloc(cfg, Cfg_MakeKey(section, path, nullptr));
        }
        if (!name) return;
        // Growing may move the array, so pointers into it do not last from one round to the next.
        // If it fails, the screen keeps its old array and count, which still agree, and only the
        // name has to be freed.
        auto* anims = static_cast<ScreenAnim*>(
            Mem_ReallocAlignedZero(screen->anims, 16, sizeof(ScreenAnim) * static_cast<u32>(n + 1)));
        if (!anims) {
            Mem_FreeAligned(name);
            return;
        }
        screen->anims = anims;
        // Counted before the load is tried, so an entry's index always equals the number in its
        // key. If ScreenAnim1 of three fails, the count is still 3 and entry 1 has no animation.
        screen->animCount = n + 1;
        ScreenAnim& entry = anims[n];
        entry.frame = FrameNode_Create(nullptr);
        entry.anim = AnimInstance_Load(name, "anim", entry.frame, nullptr);
        Mem_FreeAligned(name);
        if (!entry.anim) {
            // The frame was made for this animation alone, so it goes when the animation does not
            // load.
            FrameNode_DestroyRef(&entry.frame);
            continue;
        }
        Fmt_Print(path, sizeof path, "%sPos", key);
        f32 position[3];
        if (Cfg_GetVector3(cfg, Cfg_MakeKey(section, path, nullptr), position)) {
            const Vector3d at = {position[0], position[1], position[2]};
            FrameNode_SetPosition(entry.frame, &at);
        }
    }
}

// Defaults are set before anything can return, so a screen without a config still has empty lists.
// An id of -1 marks a screen whose section was not found.
void ReadScreen(ConfigFile* cfg, i32 id, FrontEndScreen* screen) {
    screen->titleScale = 1.25f;
    screen->animCount = 0;
    screen->itemCount = 0;
    // FreeScreen carries the focus past the end of a visit; it is put back to the first item here,
    // on the next entry.
    screen->focus = 0;
    screen->id = -1;
    const char* section = FrontEnd_GetScreenName(id);
    if (!cfg) return;
    ReadScreenAnims(cfg, section, screen);
    if (!Cfg_FindNode(cfg, section)) return;
    screen->id = id;
    // The walk meets every key of the section; those that are no screen key fall to the default
    // case and are left to the other readers.
    for (ConfigNode* node = Cfg_GetFirstChild(cfg, section); node; node = Cfg_GetNextSibling(node)) {
        char key[64];
        Fmt_Copy(key, sizeof key, Cfg_GetNodeKey(node));
        ReadScreenKey(cfg, screen, section, key);
    }
    for (u32 n = 0; n < FRONTEND_MAX_ITEMS; ++n) {
        char itemKey[16];
        Fmt_Print(itemKey, sizeof itemKey, "Item%u", n);
        // Items are numbered from 0 without gaps: with Item0, Item1 and Item3 only the first two
        // are read.
        if (!Cfg_FindNode(cfg, Cfg_MakeKey(section, itemKey, nullptr))) break;
        auto* items = static_cast<FrontEndItem*>(
            Mem_ReallocAlignedZero(screen->items, 16, sizeof(FrontEndItem) * (n + 1)));
        if (!items) break;
        // The array may have moved, so the new pointer is stored before ReadItem gets an address
        // inside it.
        screen->items = items;
        screen->itemCount = static_cast<i32>(n + 1);
        ReadItem(cfg, section, itemKey, &screen->items[n]);
    }
}

// Frees what ReadItem allocated inside the item; the item itself is part of the screen's array,
// which FreeScreen frees afterwards.
void FreeItem(FrontEndItem* item) {
    Mem_FreeAligned(item->imageName);
    if (item->image) Image_Destroy(item->image);
    for (u32 k = 0; k < FRONTEND_SECONDARY; ++k) {
        Mem_FreeAligned(item->secondaryName[k]);
        if (item->secondaryImage[k]) Image_Destroy(item->secondaryImage[k]);
    }
    for (char* data : item->userData) Mem_FreeAligned(data);
}

void FreeScreen(FrontEndScreen* screen) {
    SlideList_Free(&screen->slides);
    for (i32 i = 0; i < screen->itemCount; ++i) FreeItem(&screen->items[i]);
    Mem_FreeAligned(screen->items);
    // The count includes entries whose animation did not load. An animation is released before the
    // frame it was loaded on, and the scene below follows the same order.
    for (i32 n = 0; n < screen->animCount; ++n) {
        AnimInstance_Release(screen->anims[n].anim);
        FrameNode_DestroyRef(&screen->anims[n].frame);
    }
    Mem_FreeAligned(screen->anims);
    Scene_Release(&screen->scene);
    FrameNode_DestroyRef(&screen->sceneFrame);
    Mem_FreeAligned(screen->sceneName);
    Mem_FreeAligned(screen->textFile);
    // The Engine and CupSelect focus are the class and cup chosen: the race
    // reads them at its end, after the front end has gone.
    const i32 focus = screen->focus;
    *screen = FrontEndScreen{};
    screen->focus = focus;
}

// Takes both pointers by address and clears them, so the context does not keep pointers to freed
// memory between visits.
void ReleaseImage(ImageQuad** image, char** name) {
    if (*image) Image_Destroy(*image);
    *image = nullptr;
    Mem_FreeAligned(*name);
    *name = nullptr;
}

}  // namespace

// Only ties the functions to the process; the loading waits until FrontEnd_Enter runs. Returns
// null when no process can be made.
Process* FrontEnd_CreateProcess(u32) {
    Process* process = Process_Create();
    if (!process) return nullptr;
    Record_SetWord1(process, FrontEnd_Enter);
    Process_SetUpdate(process, FrontEnd_Update);
    Process_SetRender(process, FrontEnd_Render);
    Process_SetEnd(process, FrontEnd_Exit);
    return process;
}

// The announcer slots are filled without a look at what they hold, so FrontEnd_FreeSounds must
// have run between two calls or the earlier sounds are lost.
void FrontEnd_LoadSounds() {
    GameContext* context = Game_GetContext();
    for (i32 id = 1; id < static_cast<i32>(FRONTEND_SOUNDS); ++id) {
        if (id < kFirstAnnouncer && context->sounds[id]) continue;  // the interface sounds stay loaded
        context->sounds[id] = Sound_Load(kSoundFiles[id], 0);
    }
    context->music = StreamSound_Load("Title", 1);
}

void FrontEnd_FreeSounds() {
    GameContext* context = Game_GetContext();
    for (i32 id = kFirstAnnouncer; id < static_cast<i32>(FRONTEND_SOUNDS); ++id) {
        Sound_Release(context->sounds[id]);
        context->sounds[id] = nullptr;
    }
    if (context->music) StreamSound_Release(context->music);
    context->music = nullptr;
}

// Empties the pools as a whole, so no animation, scene or mesh from before may be used afterwards.
// That is why FrontEnd_Exit releases its own objects first, and FrontEnd_Enter calls this before
// it loads any.
void FrontEnd_ReleaseAll() {
    AnimInstance_FreeAll();
    Scene_FreeAll();
    Mesh_FreeAll();
    SoundBank_Reset();
    Sprite3d_FreeAll();
    QuadBatch_Reset();
    FreeListPurgeAll();
    ResourcesEmptyArena();
    Game_ResetPhysicsWorld();
}

void FrontEnd_Enter(Process*) {
    GameContext* context = Game_GetContext();
    if (!context) return;
    FrontEnd_ReleaseAll();
    Mesh_SetLoadFlag(0);
    ReadEntries(context);
    const char* name = "FrontEnd\\FrontEnd.cfg";
    // A demo takes its settings and screens from its own file; the full one is just opened and
    // closed.
    if (GameData_IsDemo()) {
        if (ConfigFile* full = Cfg_Open(name)) Cfg_Close(full);
        name = "FrontEnd\\FrontEnd_Demo.cfg";
    }
    ConfigFile* cfg = Cfg_Open(name);
    if (cfg) ReadSettings(cfg, context);
    // Runs even when the file did not open: ReadScreen accepts a null config and leaves the
    // defaults.
    for (i32 id = 0; id < static_cast<i32>(FRONTEND_SCREENS); ++id) ReadScreen(cfg, id, &context->screens[id]);
    if (cfg) Cfg_Close(cfg);

    if (context->backgroundName) {
        context->backgroundFrame = FrameNode_Create(nullptr);
        context->backgroundScene = Scene_Load(context->backgroundName, context->backgroundFrame, 0);
    }
    context->infoBar = Image_SetBlendMode(LoadWhite(context->infoBarName), 1);
    context->starGraphic = LoadWhite(context->starName);
    context->lockGraphic = LoadWhite(context->lockName);
    context->unknownGraphic = LoadWhite(context->unknownName);
    context->reverseGraphic = LoadWhite(context->reverseName);
    // Made on the first visit and kept, as FrontEnd_Exit does not release it. The colour is white
    // with alpha 0, so it starts out fully transparent.
    if (!context->fadeImage) {
        const Colour clear = Colour_MakeARGB(0, 255, 255, 255);
        context->fadeImage = Image_Create(&clear, 8, 8);
    }

    // -1 marks an empty place in the history.
    for (i32& place : context->history) place = -1;
    // The first visit opens at the title, a later one at the main menu, and one after the demo at
    // the title again. This must be read before frontEndRan is set below, or the first visit would
    // look like a later one.
    const i32 first = context->frontEndRan && !FrontEnd_TakeAttractReturn() ? SCREEN_MAIN : SCREEN_TITLE;
    context->frontEndRan = 1;
    context->currentScreen = first;
    FrontEnd_ChangeScreen(first, 0);
    if (RaceSetup_GetShowPodium() == 1) {
        // The podium replaces the screen just chosen, with the main menu set as the current screen
        // it is entered from.
        context->currentScreen = SCREEN_MAIN;
        FrontEnd_ChangeScreen(SCREEN_PODIUM, 0);
    }
    for (i32 id = 0; id < static_cast<i32>(FRONTEND_SCREENS); ++id) {
        // The load callbacks come after the config, the shared images and the choice of screen, so
        // they can rely on all three. A screen without one is skipped.
        if (FrontEnd_GetCallbacks(id).load) FrontEnd_GetCallbacks(id).load(nullptr);
    }

    Sound_SetMasterVolume(context->effectsVolume);
    FrontEnd_LoadSounds();
    if (context->music) StreamSound_SetVolume(context->music, context->musicVolume);
    // The music is loaded and has its volume but is not started here; these two record that it is
    // wanted and not yet playing.
    context->musicWanted = 1;
    context->musicStarted = 0;
    context->lockOut = 0;
    context->onlyPad = -1;
    Loading_Stop();
}

void FrontEnd_Exit(Process*) {
    GameContext* context = Game_GetContext();
    if (!context) return;
    FrontEnd_FreeSounds();
    // These two are only cleared, not released, so that they do not point into scenes freed
    // further down.
    context->attachedScene = nullptr;
    context->attachedFrame = nullptr;
    for (i32 id = 0; id < static_cast<i32>(FRONTEND_SCREENS); ++id) {
        // Runs while the screens, their items and the shared images still exist, so a callback can
        // use them to undo its own work.
        if (FrontEnd_GetCallbacks(id).free) FrontEnd_GetCallbacks(id).free(nullptr);
    }
    ReleaseImage(&context->starGraphic, &context->starName);
    ReleaseImage(&context->lockGraphic, &context->lockName);
    ReleaseImage(&context->unknownGraphic, &context->unknownName);
    ReleaseImage(&context->reverseGraphic, &context->reverseName);
    ReleaseImage(&context->infoBar, &context->infoBarName);
    for (FrontEndScreen& screen : context->screens) FreeScreen(&screen);
    Scene_Release(&context->backgroundScene);
    FrameNode_DestroyRef(&context->backgroundFrame);
    Mem_FreeAligned(context->backgroundName);
    context->backgroundName = nullptr;
    FrontEnd_ReleaseAll();
}
