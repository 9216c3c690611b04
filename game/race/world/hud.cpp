/*
 * Owns the one HUD state and hands out what it holds. Hud_Init allocates the state, picks the
 * layout file by the number of humans and has Hud_LoadConfig fill the player slots, fonts,
 * separator and minimap data; Hud_Unload empties these again, and Hud_Shutdown frees the state as
 * well. In between, the race feeds in flash times, karts and blips, and the drawing code reads
 * them back through Hud_GetState and the getters. The state and a player slot can both be null, so
 * the functions that reach into them check first.
 */
#include "game/race/world/hud.h"

#include <cstdio>

#include "engine/core/config.h"
#include "engine/core/filesys.h"
#include "engine/core/memory.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/truckmain.h"
#include "game/race/world/hud_internal.h"

namespace {

HudState* gHud = nullptr;

constexpr const char* kLayouts[] = {"HudData.cfg", "HudData2.cfg", "HudData4.cfg"};

// Counts other than 1 to 4 give null, on which Hud_Init loads no layout and the player slots stay
// null.
const char* LayoutFor(u32 humans) {
    if (humans == 1) return kLayouts[0];
    if (humans == 2) return kLayouts[1];
    if (humans == 3 || humans == 4) return kLayouts[2];
    return nullptr;
}

// A null font switches its readout off: DrawMissionMeters tests timerFont and meterFont before it
// draws with them.
BitmapFont* LoadFontIfThere(const char* name) {
    char path[64];
    std::snprintf(path, sizeof(path), "Fonts\\Karts\\%s.met", name);
    return Fs_FileExists(path) ? Font_Load(name, "Karts") : nullptr;
}

void ReadSeparator(ConfigFile* cfg) {
    Cfg_SetSection(cfg, "HudData");
    Cfg_SetSubSection(cfg, "Separator");
    f32 rgb[3] = {0.0f, 0.0f, 0.0f}, alpha = 0.0f;
    Cfg_GetVector3(cfg, "Colour", rgb);
    Cfg_GetFloat(cfg, "Alpha", &alpha);
    Cfg_GetInt(cfg, "Width", &gHud->separatorWidth);
    const Colour colour = Colour_FromFloats(alpha, rgb[0], rgb[1], rgb[2]);
    gHud->separator = Image_Create(&colour, 8, 8);
}

HudData* Player0() { return gHud ? gHud->players[0] : nullptr; }

}  // namespace

HudState* Hud_GetState() { return gHud; }

void Hud_Init() {
    if (gHud != nullptr) Hud_Shutdown();
    gHud = static_cast<HudState*>(Mem_CallocAligned(sizeof(HudState), 16));
    if (gHud == nullptr) return;
    gHud->font = Game_GetMainFont();
    gHud->frame = FrameNode_Create(nullptr);
    if (Game_GetWadProcess()) {
        // The data build: every layout once, so that each enters the cache.
        for (const char* layout : kLayouts) {
            Hud_LoadConfig(layout);
            // Hud_LoadConfig overwrites the slots, fonts and separator without releasing the old
            // ones, so each layout is unloaded before the next is read.
            Hud_Unload();
        }
    }
    const char* layout = LayoutFor(Game_GetHumanCount());
    if (layout != nullptr) Hud_LoadConfig(layout);
}

void Hud_LoadConfig(const char* fileName) {
    if (gHud == nullptr) return;
    ConfigFile* cfg = Cfg_Open(fileName);
    if (cfg == nullptr) return;
    const i32 race = TruckMain_GetRaceIndex();
    if (race >= 0) {
        if (ConfigFile* track = Cfg_Open(RaceSetup_GetTrackConfig(static_cast<u32>(race)))) {
            MiniMap_LoadLevelData(track);
            Cfg_Close(track);
        }
    }
    gHud->timerFont = LoadFontIfThere("Timer_FONT");
    gHud->meterFont = LoadFontIfThere("Meter_FONT");
    ReadSeparator(cfg);
    const u32 humans = Game_GetHumanCount();
    for (u32 slot = 0; slot < humans && slot < HUD_PLAYERS; ++slot) gHud->players[slot] = Hud_ReadPlayer(cfg, slot);
    Cfg_Close(cfg);
}

void Hud_Unload() {
    if (gHud == nullptr) return;
    // By reference, so that the slot in the state itself is cleared and a second unload, as from
    // Hud_Shutdown, can't free the layout twice.
    for (HudData*& hud : gHud->players) {
        Hud_FreePlayer(hud);
        hud = nullptr;
    }
    MiniMap_FreeLevelData();
    Image_Destroy(gHud->separator);
    gHud->separator = nullptr;
    // Only the two fonts loaded with the layout are released; gHud->font came from
    // Game_GetMainFont and is left alone.
    Font_Release(gHud->timerFont);
    Font_Release(gHud->meterFont);
    gHud->timerFont = gHud->meterFont = nullptr;
}

void Hud_Shutdown() {
    if (gHud == nullptr) return;
    Hud_Unload();
    FrameNode_Destroy(gHud->frame);
    Mem_FreeAligned(gHud);
    gHud = nullptr;
}

void Hud_ResetSpeedo() {
    if (gHud == nullptr) return;
    for (HudData* hud : gHud->players)
        if (hud != nullptr) Scene_SetTime(hud->gauges[GAUGE_SPEEDO], 0.0f);
}

void Hud_FlashTime(u32 playerSlot, f32 seconds) {
    if (gHud == nullptr || playerSlot >= HUD_PLAYERS || gHud->players[playerSlot] == nullptr) return;
    gHud->players[playerSlot]->flashValue = seconds;
    // Hud_DrawFlashTime takes off 2 per second, so 2.0 shows the time for one second; a new call
    // starts it over.
    gHud->players[playerSlot]->flashTimer = 2.0f;
}

// Points at the x of a HudPos, so y and z follow as [1] and [2]; valid until the layout is
// unloaded.
const f32* Hud_GetWrongWayPos() { return Player0() ? &Player0()->wrongWayPos.x : nullptr; }
const f32* Hud_GetStandingsPos() { return Player0() ? &Player0()->standingsPos.x : nullptr; }
ImageQuad* Hud_GetCharacterIcon(u32 index) {
    return Player0() && index < HUD_CHARACTERS ? Player0()->characterIcons[index] : nullptr;
}
ImageQuad* Hud_GetTitleImage() { return Player0() ? Player0()->titleImage : nullptr; }
ImageQuad* Hud_GetTimeImage() { return Player0() ? Player0()->timeImage : nullptr; }
ImageQuad* Hud_GetStandingsStarImage() { return Player0() ? Player0()->standingsStarImage : nullptr; }

BitmapFont* Hud_GetFont() { return gHud ? gHud->font : nullptr; }
void Hud_SetFont(BitmapFont* font) {
    if (gHud) gHud->font = font;
}

void Hud_TrackMinimapKart(u32 playerSlot, FrameNode* node) {
    if (gHud == nullptr || playerSlot >= HUD_PLAYERS || node == nullptr) return;
    HudData* hud = gHud->players[playerSlot];
    if (hud == nullptr || !hud->minimap.active) return;
    MiniMap& m = hud->minimap;
    Vector3d at;
    FrameNode_GetWorldPosition(node, &at);
    // Moves a tenth of the way to the newest distance per call: from 0, two distances of 10 give
    // 1, then 1.9. The distance has to be taken before followed is overwritten.
    m.travelled += (Vector3d_Distance(&at, &m.followed) - m.travelled) * 0.1f;
    m.followed = at;
    m.followedNode = node;
}

namespace {

void AddBlip(u32 icon, FrameNode* node, u32 kind) {
    if (gHud == nullptr || !MiniMap_IsLoaded() || gHud->blipCount >= HUD_MAX_BLIPS) return;
    HudBlip& blip = gHud->blips[gHud->blipCount++];
    blip = {icon, node, static_cast<f32>(gHud->blipCount), kind};
}

}  // namespace

void Hud_AddMinimapBlip(u32 icon, FrameNode* node) { AddBlip(icon, node, 0); }
void Hud_AddMinimapMarker(u32 icon, FrameNode* node) { AddBlip(icon, node, 1); }
u32 Hud_GetBlipCount() { return gHud ? gHud->blipCount : 0; }
