// The two-player 3D select screen: a showroom in which each player, in a
// half of the screen, turns through the vehicles, picks one of three colours
// and confirms.
#include <cstring>

#include "base/format.h"
#include "engine/assets/matanim.h"
#include "engine/core/config.h"
#include "engine/core/memory.h"
#include "engine/core/text.h"
#include "engine/draw/camera.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "engine/draw/light.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_view.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padquery.h"
#include "game/frontend/playerselect.h"
#include "game/frontend/racesetup.h"
#include "game/frontend/screens.h"
#include "game/frontend/select3d_commit.h"
#include "game/frontend/showroom_layout.h"

namespace {

constexpr u32 kColours = 3;
constexpr u32 kViews = 2;
constexpr f32 kViewFov = 0.7f;
constexpr const char* kBackdrop = "Landscape\\Track01\\Daylight.lws";

struct ShowroomVehicle {
    char name[64];
    FrameNode* node;
    LwsScene* scene;
    MatAnim* colours;
    u32 colour;  // 0..2
};

struct ShowroomPlayer {
    u32 ready;
    u32 vehicle;
    u32 notJoined;
    u8 pad;
    ShowroomTurn turn;  // the ring in this player's view
};

struct ShowroomState {
    FrameNode* root;
    FrameNode* ring;
    FrameNode* camera;
    u32 count;
    ShowroomVehicle vehicles[GAME_ENTRIES];
    ShowroomPlayer players[GAME_PLAYERS];
    u32 joined;
    LwsScene* backdrop;
    Light* ambient;
    ViewCamera* views[kViews];
};

// Positions by the number of pads in use (1..4): player spacing, lock x, star x.
struct ShowroomLayout {
    f32 spacing, lockX, starX, overlayX;
};
constexpr ShowroomLayout kLayouts[4] = {
    {136.5f, 264.75f, 284.75f, 324.75f},
    {310.0f, 105.0f, 125.0f, 256.5f},
    {136.5f, 128.25f, 148.25f, 188.25f},
    {136.5f, 60.0f, 80.0f, 120.0f},
};

ShowroomState* g_room;

FrontEndScreen& Screen() { return Game_GetContext()->screens[SCREEN_PLAYERSELECT3D_2]; }

const ShowroomLayout& Layout() {
    const u32 pads = Pad_GetPadCount();
    return kLayouts[pads >= 1 && pads <= 4 ? pads - 1 : 3];
}

bool AllButLastUnlocked() {
    for (u32 v = 0; v + 1 < g_room->count; ++v)
        if (Progress_IsLocked(v)) return false;
    return true;
}

bool IsLast(u32 vehicle) { return vehicle + 1 == g_room->count; }

bool Acceptable(u32 vehicle) {
    return !Progress_IsLocked(vehicle) || (Screen_GetResult(SCREEN_PLAYGAME) == 1 && !IsLast(vehicle));
}

// A locked vehicle's lock counts unless it may be raced for its time unlock.
bool LockCounts(u32 vehicle) {
    return Progress_IsLocked(vehicle) && (Screen_GetResult(SCREEN_PLAYGAME) != 1 || IsLast(vehicle));
}

bool HeldByOther(u32 player, u32 vehicle) {
    for (u32 p = 0; p < GAME_PLAYERS; ++p)
        if (p != player && !g_room->players[p].notJoined && g_room->players[p].vehicle == vehicle) return true;
    return false;
}

void LoadVehicles(GameContext* context) {
    g_room->count = context->entryCount < GAME_ENTRIES ? context->entryCount : GAME_ENTRIES;
    const bool lastShown = AllButLastUnlocked();
    for (u32 v = 0; v < g_room->count; ++v) {
        ShowroomVehicle& vehicle = g_room->vehicles[v];
        vehicle.node = FrameNode_Create(g_room->ring);
        ConfigFile* cfg = Showroom_OpenVehicle(context->entries[v]);
        if (!cfg) continue;
        Cfg_GetString(cfg, "Name", vehicle.name, sizeof vehicle.name);
        const char* scene = Cfg_GetValue(cfg, "FrontEndLws");
        if (scene && (!IsLast(v) || lastShown)) vehicle.scene = Scene_Load(scene, vehicle.node, 0);
        if (vehicle.scene && !Progress_IsLocked(v)) {
            // The paint sequences of the vehicle's folder: "Karts\Sunny\*".
            char pattern[RACESETUP_PATH_CHARS];
            Fmt_Copy(pattern, sizeof pattern, scene);
            char* cut = std::strrchr(pattern, '\\');
            if (cut) cut[1] = '\0';
            Fmt_Append(pattern, sizeof pattern, "*");
            vehicle.colours = MatAnim_Find(pattern);
        }
        Cfg_Close(cfg);
    }
}

// Step a player's vehicle by dir, wrapping, over vehicles no other joined
// player holds; 1 when it changed.
u32 StepVehicle(u32 p, i32 dir) {
    ShowroomPlayer& player = g_room->players[p];
    const u32 n = g_room->count;
    for (u32 step = 1; step < n; ++step) {
        const u32 v = dir >= 1 ? (player.vehicle + step) % n : (player.vehicle + n - step % n) % n;
        if (HeldByOther(p, v)) continue;
        player.vehicle = v;
        FrontEnd_PlaySound(FESOUND_MOVEFOCUS);
        Showroom_Select(&player.turn, v, n);
        return 1;
    }
    return 0;
}

bool JoinPressed(u8 pad) {
    return Pad_UpPressed(pad) || Pad_DownPressed(pad) || Pad_LeftPressed(pad) || Pad_RightPressed(pad) ||
           Pad_AcceptPressed(pad) || Pad_Action5Pressed(pad) || Pad_Action6Pressed(pad);
}

void PickColour(ShowroomVehicle& vehicle, u32 vehicleIndex, u8 pad) {
    if (!vehicle.colours || Progress_IsLocked(vehicleIndex)) return;
    if (Pad_UpPressed(pad)) vehicle.colour = vehicle.colour == 0 ? kColours - 1 : vehicle.colour - 1;
    else if (Pad_DownPressed(pad)) vehicle.colour = (vehicle.colour + 1) % kColours;
    else return;
    MatAnim_SetFrame(vehicle.colours, vehicle.colour);
}

void DrawImage(ImageQuad* image, f32 x, f32 y, f32 size) {
    if (!image) return;
    const f32 rect[4] = {x, y, size, size};
    Image_Draw(image, 0, rect, 0);
}

// The swap that makes the race load a vehicle in its chosen colour.
void SwapColour(ShowroomVehicle& vehicle) {
    if (!vehicle.colours) return;
    char first[MATANIM_NAME_CAPACITY], chosen[MATANIM_NAME_CAPACITY];
    MatAnim_GetFrameName(vehicle.colours, 0, first, sizeof first);
    MatAnim_GetFrameName(vehicle.colours, vehicle.colour, chosen, sizeof chosen);
    if (std::strcmp(first, chosen) != 0) Mesh_AddTextureSwap(first, chosen);
}

}  // namespace

void PlayerSelect3D2_Load(void*) {
    GameContext* context = Game_GetContext();
    if (Screen().id < 0) return;
    g_room = static_cast<ShowroomState*>(Mem_CallocAligned(sizeof(ShowroomState), 16));
    if (!g_room) return;
    Mesh_ClearTextureSwaps();
    g_room->root = FrameNode_Create(nullptr);
    g_room->ring = FrameNode_Create(g_room->root);
    g_room->camera = FrameNode_Create(g_room->root);
    LoadVehicles(context);
    g_room->backdrop = Scene_Load(kBackdrop, g_room->root, 0);
    Scene_CreateLights(g_room->backdrop);
    g_room->ambient = FrontEnd_CreateAmbient(g_room->backdrop, g_room->root);
    FrontEnd_SetSceneLights(g_room->backdrop, g_room->ambient, 0);
    g_room->views[0] = Camera_CreateScaled(0.02f, 0.5f, 0.5f, 0.5f, 0.5f, 15.0f);
    g_room->views[1] = Camera_CreateScaled(0.48f, 0.5f, 0.5f, 0.5f, 0.5f, 15.0f);
    for (ViewCamera* view : g_room->views) Camera_SetAspect(view, 1.0f, 1.0f);  // square pixels
}

void PlayerSelect3D2_Free(void*) {
    if (!g_room) return;
    for (u32 v = 0; v < g_room->count; ++v) {
        Scene_Release(&g_room->vehicles[v].scene);
        FrameNode_DestroyRef(&g_room->vehicles[v].node);
    }
    Scene_Release(&g_room->backdrop);
    if (g_room->ambient) Light_Destroy(g_room->ambient);
    for (ViewCamera*& view : g_room->views) Camera_DestroyAndClear(&view);
    FrameNode_DestroyRef(&g_room->camera);
    FrameNode_DestroyRef(&g_room->ring);
    FrameNode_DestroyRef(&g_room->root);
    Mem_FreeAligned(g_room);
    g_room = nullptr;
}

void PlayerSelect3D2_Enter(void*) {
    GameContext* context = Game_GetContext();
    if (!g_room) return;
    for (ShowroomPlayer& player : g_room->players) player = ShowroomPlayer{0, 0, 1, 255, {}};
    const u32 entering = context->lastPad < GAME_PLAYERS ? context->lastPad : 0;
    g_room->players[entering].notJoined = 0;
    g_room->players[entering].pad = 0;
    g_room->joined = 1;
    Screen().override = 1;
    context->lockOut = 0;
    for (u32 v = 0; v < g_room->count; ++v) Showroom_PlaceVehicle(g_room->vehicles[v].node, v, g_room->count);
    Showroom_PlaceCamera(g_room->camera, 5.0f, -27.5f);
    for (ShowroomPlayer& player : g_room->players) Showroom_TurnTo(&player.turn, player.vehicle, g_room->count);
    FrontEnd_SetSceneLights(g_room->backdrop, g_room->ambient, 1);
}

void PlayerSelect3D2_Update(void* arg) {
    GameContext* context = Game_GetContext();
    const f32 dt = *static_cast<f32*>(arg);
    FrontEndScreen& screen = Screen();
    screen.focus = Screen_GetResult(SCREEN_PLAYGAME);
    // Nothing to choose: the screen stays blocked.
    if (!g_room || g_room->count == 0) {
        screen.override = 1;
        return;
    }
    u32 joinedNow[GAME_PLAYERS] = {};
    const bool changing = context->nextScreen != context->currentScreen;
    for (u32 p = 0; p < GAME_PLAYERS; ++p) {
        ShowroomPlayer& player = g_room->players[p];
        if (!player.notJoined || Screen_GetResult(SCREEN_PLAYGAME) == 1 || g_room->joined >= Pad_GetPadCount() || changing)
            continue;
        if (!JoinPressed(static_cast<u8>(p))) continue;
        player = ShowroomPlayer{0, 0, 0, static_cast<u8>(p), {}};
        StepVehicle(p, 1);
        Showroom_TurnTo(&player.turn, player.vehicle, g_room->count);
        ++g_room->joined;
        joinedNow[p] = 1;
    }
    bool blocked = false;
    for (u32 p = 0; p < GAME_PLAYERS; ++p) {
        ShowroomPlayer& player = g_room->players[p];
        if (player.notJoined) continue;
        const u8 pad = static_cast<u8>(p);
        if (!joinedNow[p] && !player.ready) {
            if (Pad_LeftPressed(pad)) StepVehicle(p, -1);
            else if (Pad_RightPressed(pad)) StepVehicle(p, 1);
            PickColour(g_room->vehicles[player.vehicle], player.vehicle, pad);
            if (Pad_AcceptPressed(pad)) {
                if (Acceptable(player.vehicle)) player.ready = 1;
                else FrontEnd_PlaySound(FESOUND_INVALID);
            }
        }
        Showroom_Follow(&player.turn, dt);
        blocked = blocked || !player.ready || !Acceptable(player.vehicle);
    }
    screen.override = blocked ? 1 : 0;
    PlayerSelectState markers{};
    for (u32 p = 0; p < SELECT_PLAYERS; ++p) {
        const ShowroomPlayer* player = p < GAME_PLAYERS ? &g_room->players[p] : nullptr;
        markers.players[p] = player ? PlayerSelectPlayer{player->notJoined, static_cast<i8>(player->vehicle), player->ready,
                                                         player->pad}
                                    : PlayerSelectPlayer{1, 0, 0, SELECT_NONE};
    }
    PlayerSelect_PlaceMarkers(&markers);
}

void PlayerSelect3D2_Draw(void*) {
    GameContext* context = Game_GetContext();
    if (!g_room || g_room->count == 0) return;
    const ShowroomLayout& layout = Layout();
    Showroom_PlaceCamera(g_room->camera, 2.3f, -24.5f);
    Camera_Clear(context->mainCamera, 1, 1);
    FrameNode* last = g_room->vehicles[g_room->count - 1].node;
    FrameNode_SetFlags(last, FRAMENODE_DISABLED, AllButLastUnlocked() ? 0 : 1);
    for (u32 p = 0; p < kViews; ++p) {
        ViewCamera* view = g_room->views[p];
        // A view's clear leaves the device drawing into it until the view is
        // drawn, and the overlay would follow it there: an empty half keeps
        // the main camera's clear, which has the same colour.
        if (!view || g_room->players[p].notJoined) continue;
        view->clearColour = context->mainCamera->clearColour;
        Camera_Clear(view, 1, 1);
        FrontEnd_SetHeading(g_room->ring, g_room->players[p].turn.current);
        Camera_SetFov(view, kViewFov);
        FrontEnd_RenderView(view, g_room->camera, g_room->root, nullptr, nullptr);
    }
    for (u32 p = 0; p < kViews; ++p) {
        const ShowroomPlayer& player = g_room->players[p];
        if (player.notJoined) continue;
        const f32 x = static_cast<f32>(p) * layout.spacing;
        if (LockCounts(player.vehicle)) {
            DrawImage(context->lockGraphic, x + layout.lockX + 8.0f, 255.0f, 120.0f);
            if (!GameData_GetUseTimeUnlock()) DrawImage(context->starGraphic, x + layout.starX, 340.0f, 80.0f);
        } else if (GameData_GetUseTimeUnlock() && Progress_IsLocked(player.vehicle)) {
            DrawImage(context->reverseGraphic, x + layout.starX + 65.0f, 203.0f, 80.0f);
        }
    }
    if (Screen_GetResult(SCREEN_PLAYGAME) == 1) DrawImage(context->lockGraphic, 380.0f, 205.0f, 200.0f);
}

void PlayerSelect3D2_Overlay(void*) {
    BitmapFont* font = Game_GetMainFont();
    if (!g_room || !font) return;
    const f32 base = Layout().overlayX;
    for (u32 p = 0; p < kViews; ++p) {
        const ShowroomPlayer& player = g_room->players[p];
        if (player.notJoined) continue;
        const f32 x = static_cast<f32>(p) * 136.5f + base;
        const bool locked = Progress_IsLocked(player.vehicle) != 0;
        if (!GameData_GetUseTimeUnlock()) {
            const i32 stars = Progress_GetStarThreshold(static_cast<i32>(player.vehicle));
            if (!locked || stars < 0) continue;
            static constexpr u8 kWhite[4] = {255, 255, 255, 255};
            Font_SetColour(font, kWhite);
            Font_SetScale(font, 1.0f);
            Font_Printf(font, x - Font_GetTextWidth(font, "%d", stars) / 2.0f, 415.0f, "%d", stars);
        } else if (p == 0 && Screen_GetResult(SCREEN_PLAYGAME) == 1) {
            static constexpr u8 kRed[4] = {255, 100, 100, 255};
            static constexpr u8 kWhite[4] = {255, 255, 255, 255};
            char text[512];
            Text_Get(locked ? "LS_FRONTEND_ITEMS_NOTQUALIFIED" : "LS_FRONTEND_ITEMS_QUALIFIED", 0, text, sizeof text);
            Font_SetColour(font, locked ? kRed : kWhite);
            Font_SetAlpha(font, locked ? 1.0f : 0.7f);
            Font_SetScale(font, 0.5f);
            Font_PrintfBox(font, base - 181.0f, 400.0f, 190.0f, 0.0f, 0, "%s", text);
            Font_SetAlpha(font, 1.0f);
        }
    }
}

void PlayerSelect3D2_Leave(void*) {
    GameContext* context = Game_GetContext();
    FrontEnd_SetSceneLights(g_room ? g_room->backdrop : nullptr, g_room ? g_room->ambient : nullptr, 0);
    RaceSetup_Reset();
    const i32 next = context->nextScreen;
    if (!g_room || next < SCREEN_CUPSELECT || next > SCREEN_LEVELSELECT3) return;
    RaceSetup_SetEngineClass(static_cast<i32>(Screen_GetEngineClass()));
    const i32 choice = Screen_GetResult(SCREEN_PLAYGAME);
    u32 gameType = PlayerSelect_GameType(choice);
    if (choice == 1)
        gameType = GameData_GetUseTimeUnlock() && !Progress_GetTimeUnlock(static_cast<i32>(g_room->players[0].vehicle))
                       ? GAMETYPE_TIME_UNLOCK
                       : GAMETYPE_FREE_DRIVE;
    RaceSetup_SetGameType(gameType);
    u8 characters[SELECT_PLAYERS];
    u32 slot = 0;
    for (u32 s = 0; s < SELECT_PLAYERS; ++s) {
        characters[s] = SELECT_NONE;
        context->playerPad[s] = SELECT_NONE;
    }
    for (u32 p = 0; p < GAME_PLAYERS; ++p) {
        context->padLocks[p] = static_cast<u8>(g_room->players[p].notJoined);
        if (g_room->players[p].notJoined) continue;
        context->playerPad[slot] = static_cast<u8>(p);
        characters[slot] = static_cast<u8>(g_room->players[p].vehicle);
        ++slot;
    }
    Game_SetViewCount(g_room->joined);
    Game_SetVehicleCount(Game_GetWadProcess() ? GameData_GetMaxVehicles() : SELECT_PLAYERS);
    // Every new game starts from the usual laps, whatever an earlier game set.
    Game_SetLapCount(3);
    for (u32 s = 0; s < SELECT_PLAYERS; ++s) {
        const u32 computer = s >= GAME_PLAYERS || context->playerPad[s] == SELECT_NONE;
        context->slotComputer[s] = computer;
        RaceSetup_SetComputerDriven(static_cast<i32>(computer), static_cast<i32>(s));
        if (computer) characters[s] = SELECT_NONE;
    }
    PlayerSelect_DrawComputerCharacters(characters);
    // A single vehicle or a time unlock runs the first kart alone.
    if (gameType == GAMETYPE_FREE_DRIVE || gameType == GAMETYPE_TIME_UNLOCK) Game_SetVehicleCount(1);
    Select3D_WriteSlots(characters, -0.75f);
    for (u32 s = 0; s < SELECT_PLAYERS && s < Game_GetVehicleCount(); ++s) {
        if (characters[s] < g_room->count) SwapColour(g_room->vehicles[characters[s]]);
    }
}
