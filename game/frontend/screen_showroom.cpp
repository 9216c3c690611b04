// The 3D select screen of the single race: a showroom in which each player,
// in a view of their own, turns through the vehicles, picks one of three
// colours and confirms.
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
#include "game/frontend/showroom_views.h"

namespace {

// Puts all vehicles on one ring and lets up to GAME_PLAYERS players choose from it, each seeing
// the ring at their own angle. PlayerSelect3D2_Load fills g_room, which every later step shares,
// and PlayerSelect3D2_Enter resets the players and joins the first one. Each update handles
// joining, turning, colours and confirming, and blocks the screen until every joined player holds
// an acceptable vehicle. Draw and Overlay walk the joined players in the same order so that
// pictures and text land in the same view. PlayerSelect3D2_Leave turns the choices into the race
// setup.
constexpr u32 kColours = 3;
constexpr const char* kBackdrop = "Landscape\\Track01\\Daylight.lws";

// The colour belongs to the vehicle and not to the player, so it stays when a player turns away
// and when the screen is entered again. The pointer colours is null for a vehicle that was locked
// at load, has no scene or has no paint sequence; such a vehicle cannot change colour.
struct ShowroomVehicle {
    char name[64];
    FrameNode* node;
    LwsScene* scene;
    MatAnim* colours;
    u32 colour;  // 0..2
};

// The array index is the pad number, so joined players may leave gaps. Once set, ready stays set
// until Enter resets the players, which means a confirmed choice cannot be taken back on this
// screen.
struct ShowroomPlayer {
    u32 ready;
    u32 vehicle;
    u32 notJoined;
    u8 pad;
    ShowroomTurn turn;  // the ring in this player's view
    f32 refused;        // seconds left of the shake of a lock that refused Enter
};

// The ring, the camera and the backdrop hang under root, and the vehicle nodes hang under ring, so
// turning the ring moves all vehicles at once. The field joined must equal the number of players
// whose notJoined is 0, as it decides how the views are divided.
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
    ShowroomViews views;
};

// The players' colours, as on the flat player-select screen.
constexpr u8 kPlayerColours[GAME_PLAYERS][4] = {
    {255, 120, 100, 255}, {120, 170, 255, 255}, {130, 220, 130, 255}, {255, 210, 90, 255}};
constexpr u8 kWhite[4] = {255, 255, 255, 255};

ShowroomState* g_room;

FrontEndScreen& Screen() { return Game_GetContext()->screens[SCREEN_PLAYERSELECT3D_2]; }

// The views' rectangle of the k-th joined player in 640 x 480 units.
void ViewRect(u32 k, f32 rect[4]) {
    // Here k counts joined players and is not a pad number: with pads 0 and 2 joined, pad 2 uses k
    // = 1. The result starts as fractions of the screen, so 0.5, 0, 0.5, 1 becomes 320, 0, 320,
    // 480.
    ShowroomViews_Rect(g_room->joined, k, rect);
    rect[0] *= 640.0f;
    rect[1] *= 480.0f;
    rect[2] *= 640.0f;
    rect[3] *= 480.0f;
}

// With 8 vehicles this tests 0 to 6. Writing v + 1 < count instead of subtracting from count
// avoids an unsigned wrap when the list is empty; the answer is then true, as it is for a single
// vehicle.
bool AllButLastUnlocked() {
    for (u32 v = 0; v + 1 < g_room->count; ++v)
        if (Progress_IsLocked(v)) return false;
    return true;
}

bool IsLast(u32 vehicle) { return vehicle + 1 == g_room->count; }

// A locked vehicle passes only when the play-game result is 1, and the last vehicle not even then.
bool Acceptable(u32 vehicle) {
    return !Progress_IsLocked(vehicle) || (Screen_GetResult(SCREEN_PLAYGAME) == 1 && !IsLast(vehicle));
}

// A locked vehicle's lock counts unless it may be raced for its time unlock.
bool LockCounts(u32 vehicle) {
    // This is the exact opposite of Acceptable, so a change to one must be made in the other, or
    // the drawn lock and the Accept button will disagree.
    return Progress_IsLocked(vehicle) && (Screen_GetResult(SCREEN_PLAYGAME) != 1 || IsLast(vehicle));
}

f32 RefusalShake(const ShowroomPlayer& player) { return PlayerSelect_RefusalShake(player.refused); }

// Players who have not joined are ignored because their vehicle field still holds the default 0
// and would block that vehicle for everyone.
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
        // The node is created before the config is opened, so every index below count has one even
        // if its config is missing. Such a vehicle keeps an empty name and an empty place on the
        // ring.
        vehicle.node = FrameNode_Create(g_room->ring);
        ConfigFile* cfg = Showroom_OpenVehicle(context->entries[v]);
        if (!cfg) continue;
        Cfg_GetString(cfg, "Name", vehicle.name, sizeof vehicle.name);
        const char* scene = Cfg_GetValue(cfg, "FrontEndLws");
        // The last vehicle's model is not loaded until all the others are unlocked, which keeps it
        // hidden as a surprise.
        if (scene && (!IsLast(v) || lastShown)) vehicle.scene = Scene_Load(scene, vehicle.node, 0);
        if (vehicle.scene && !Progress_IsLocked(v)) {
            // The paint sequences of the vehicle's folder: "Karts\Sunny\*".
            char pattern[RACESETUP_PATH_CHARS];
            // The path is cut in a copy, just after its last backslash, so that the star matches
            // the files beside the scene.
            Fmt_Copy(pattern, sizeof pattern, scene);
            char* cut = std::strrchr(pattern, '\\');
            if (cut) cut[1] = '\0';
            Fmt_Append(pattern, sizeof pattern, "*");
            vehicle.colours = MatAnim_Find(pattern);
        }
        // The string in scene was obtained from cfg, so the config stays open until its last use
        // above.
        Cfg_Close(cfg);
    }
}

bool JoinPressed(u8 pad) {
    return Pad_UpPressed(pad) || Pad_DownPressed(pad) || Pad_LeftPressed(pad) || Pad_RightPressed(pad) ||
           Pad_AcceptPressed(pad) || Pad_Action5Pressed(pad) || Pad_Action6Pressed(pad);
}

// Up from colour 0 wraps to 2 and Down from 2 wraps to 0. The colour doubles as the frame number
// of the paint sequence, which SwapColour relies on later.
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
    // Frame 0 names the texture to be replaced and the chosen frame names its replacement. With
    // colour 0 both names are equal and no swap is added.
    if (!vehicle.colours) return;
    char first[MATANIM_NAME_CAPACITY], chosen[MATANIM_NAME_CAPACITY];
    MatAnim_GetFrameName(vehicle.colours, 0, first, sizeof first);
    MatAnim_GetFrameName(vehicle.colours, vehicle.colour, chosen, sizeof chosen);
    if (std::strcmp(first, chosen) != 0) Mesh_AddTextureSwap(first, chosen);
}

}  // namespace

// Walks from the current vehicle in the given direction to the first one no other player holds,
// and returns 1 if it moved. Any dir below 1 goes backwards: from 0 with 8 vehicles, the first try
// is (0 + 8 - 1) % 8 = 7. Adding n before subtracting keeps the unsigned value from wrapping.
// Locks are not tested, so a player can look at a locked vehicle and is refused only on Accept.
// With no free vehicle, or fewer than two, nothing changes and the result is 0.
u32 PlayerSelect3D2_StepVehicle(i8 player, i8 dir) {
    if (!g_room || player < 0 || player >= static_cast<i8>(GAME_PLAYERS)) return 0;
    ShowroomPlayer& p = g_room->players[player];
    if (p.notJoined) return 0;
    const u32 n = g_room->count;
    for (u32 step = 1; step < n; ++step) {
        const u32 v = dir >= 1 ? (p.vehicle + step) % n : (p.vehicle + n - step) % n;
        if (HeldByOther(static_cast<u32>(player), v)) continue;
        p.vehicle = v;
        FrontEnd_PlaySound(FESOUND_MOVEFOCUS);
        Showroom_Select(&p.turn, v, n);
        return 1;
    }
    return 0;
}

void PlayerSelect3D2_Load(void*) {
    GameContext* context = Game_GetContext();
    if (Screen().id < 0) return;
    g_room = static_cast<ShowroomState*>(Mem_CallocAligned(sizeof(ShowroomState), 16));
    if (!g_room) return;
    // Swaps added by an earlier Leave are dropped before the vehicles load, so old colour choices
    // do not affect them.
    Mesh_ClearTextureSwaps();
    g_room->root = FrameNode_Create(nullptr);
    g_room->ring = FrameNode_Create(g_room->root);
    g_room->camera = FrameNode_Create(g_room->root);
    LoadVehicles(context);
    g_room->backdrop = Scene_Load(kBackdrop, g_room->root, 0);
    Scene_CreateLights(g_room->backdrop);
    g_room->ambient = FrontEnd_CreateAmbient(g_room->backdrop, g_room->root);
    FrontEnd_SetSceneLights(g_room->backdrop, g_room->ambient, 0);
}

// Scenes are released before the nodes they hang under, and root goes last because the ring and
// the camera are its children. The paint sequences were only looked up, so they are not released
// here.
void PlayerSelect3D2_Free(void*) {
    if (!g_room) return;
    for (u32 v = 0; v < g_room->count; ++v) {
        Scene_Release(&g_room->vehicles[v].scene);
        FrameNode_DestroyRef(&g_room->vehicles[v].node);
    }
    Scene_Release(&g_room->backdrop);
    if (g_room->ambient) Light_Destroy(g_room->ambient);
    ShowroomViews_Destroy(&g_room->views);
    FrameNode_DestroyRef(&g_room->camera);
    FrameNode_DestroyRef(&g_room->ring);
    FrameNode_DestroyRef(&g_room->root);
    Mem_FreeAligned(g_room);
    g_room = nullptr;
}

void PlayerSelect3D2_Enter(void*) {
    GameContext* context = Game_GetContext();
    if (!g_room) return;
    for (ShowroomPlayer& player : g_room->players) player = ShowroomPlayer{0, 0, 1, 255, {}, 0.0f};
    // The player who opened the screen joins at once; a lastPad out of range falls back to pad 0.
    const u32 entering = context->lastPad < GAME_PLAYERS ? context->lastPad : 0;
    g_room->players[entering].notJoined = 0;
    g_room->players[entering].pad = 0;
    g_room->joined = 1;
    // The screen starts blocked, and Update works this out anew each frame.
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
    // Marks players who join in this frame. The press that joins may be Left, Right, Up, Down or
    // Accept, and without the mark the second loop would use it again to turn, recolour or
    // confirm.
    u32 joinedNow[GAME_PLAYERS] = {};
    const bool changing = context->nextScreen != context->currentScreen;
    for (u32 p = 0; p < GAME_PLAYERS; ++p) {
        ShowroomPlayer& player = g_room->players[p];
        // Nobody can join when the play-game result is 1, when there are as many players as pads
        // or while the screen is changing.
        if (!player.notJoined || Screen_GetResult(SCREEN_PLAYGAME) == 1 || g_room->joined >= Pad_GetPadCount() || changing)
            continue;
        if (!JoinPressed(static_cast<u8>(p))) continue;
        // The player must be marked as joined before the step below, since
        // PlayerSelect3D2_StepVehicle refuses others. Starting at 0 and stepping once gives the
        // first free vehicle from 1 upwards: if the first player holds 0 and another holds 1, the
        // newcomer gets 2.
        player = ShowroomPlayer{0, 0, 0, static_cast<u8>(p), {}, 0.0f};
        PlayerSelect3D2_StepVehicle(static_cast<i8>(p), 1);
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
            if (Pad_LeftPressed(pad)) PlayerSelect3D2_StepVehicle(static_cast<i8>(p), -1);
            else if (Pad_RightPressed(pad)) PlayerSelect3D2_StepVehicle(static_cast<i8>(p), 1);
            // Colours are read after turning, so Up or Down pressed together with Left or Right
            // applies to the vehicle just reached.
            PickColour(g_room->vehicles[player.vehicle], player.vehicle, pad);
            if (Pad_AcceptPressed(pad)) {
                if (Acceptable(player.vehicle)) {
                    player.ready = 1;
                } else {
                    FrontEnd_PlaySound(FESOUND_INVALID);
                    // Starts the countdown that RefusalShake turns into the sideways movement of
                    // the lock and its star count.
                    player.refused = SELECT_REFUSAL_TIME;
                }
            }
        }
        player.refused = player.refused > dt ? player.refused - dt : 0.0f;
        Showroom_Follow(&player.turn, dt);
        // A ready player's vehicle is tested again because the answer depends on progress and on
        // the play-game result, not only on the moment of Accept.
        blocked = blocked || !player.ready || !Acceptable(player.vehicle);
    }
    screen.override = blocked ? 1 : 0;
    PlayerSelectState markers{};
    for (u32 p = 0; p < SELECT_PLAYERS; ++p) {
        // The marker list has SELECT_PLAYERS entries, so those past GAME_PLAYERS are filled in as
        // not joined instead of reading beyond the players array.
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
    Showroom_PlaceCamera(g_room->camera, 2.3f, -24.5f);
    Camera_Clear(context->mainCamera, 1, 1);
    FrameNode* last = g_room->vehicles[g_room->count - 1].node;
    // The last vehicle keeps its place on the ring while its node is disabled, so a player can
    // still turn to it and finds only the lock there.
    FrameNode_SetFlags(last, FRAMENODE_DISABLED, AllButLastUnlocked() ? 0 : 1);
    ShowroomViews_Fit(&g_room->views, g_room->joined);
    u32 k = 0;
    for (u32 p = 0; p < GAME_PLAYERS; ++p) {
        const ShowroomPlayer& player = g_room->players[p];
        if (player.notJoined) continue;
        // A joined player beyond the available cameras gets no picture, but k still advances
        // below, so the rectangles of the others stay correct.
        ViewCamera* view = k < SHOWROOM_VIEWS ? g_room->views.cameras[k] : nullptr;
        f32 rect[4];
        ViewRect(k++, rect);
        if (view) {
            view->clearColour = context->mainCamera->clearColour;
            Camera_Clear(view, 1, 1);
            // All views share one ring, so its heading is set immediately before each render.
            // Setting it once ahead of the loop would show every player the same vehicle.
            FrontEnd_SetHeading(g_room->ring, player.turn.current);
            FrontEnd_RenderView(view, g_room->camera, g_room->root, nullptr, nullptr);
        }
        // A lock over the view of a vehicle not yet open, with the star (the
        // stars it needs show in the overlay) or the time-unlock sign.
        const f32 size = rect[3] * 0.5f < 120.0f ? rect[3] * 0.5f : 120.0f;
        // The lock is half the view's height with a limit of 120: a view 200 high gives 100, one
        // 480 high gives 120. The shake goes into cx, so the lock and the star move together.
        const f32 cx = rect[0] + rect[2] / 2.0f + RefusalShake(player), cy = rect[1] + rect[3] / 2.0f;
        if (LockCounts(player.vehicle)) {
            DrawImage(context->lockGraphic, cx - size / 2.0f, cy - size / 2.0f, size);
            if (!GameData_GetUseTimeUnlock()) DrawImage(context->starGraphic, cx + size / 2.0f, cy, size * 2.0f / 3.0f);
        } else if (GameData_GetUseTimeUnlock() && Progress_IsLocked(player.vehicle)) {
            // This branch is reached by a locked vehicle that Acceptable allows, so the sign takes
            // the place of the lock.
            DrawImage(context->reverseGraphic, cx + size / 2.0f, cy - size / 2.0f, size * 2.0f / 3.0f);
        }
    }
}

// Over each view: the player above, the vehicle's name below, and what a
// locked vehicle still needs.
void PlayerSelect3D2_Overlay(void*) {
    BitmapFont* font = Game_GetMainFont();
    if (!g_room || !font) return;
    u32 k = 0;
    for (u32 p = 0; p < GAME_PLAYERS; ++p) {
        const ShowroomPlayer& player = g_room->players[p];
        if (player.notJoined) continue;
        f32 rect[4];
        ViewRect(k++, rect);
        const f32 cx = rect[0] + rect[2] / 2.0f, bottom = rect[1] + rect[3];
        char key[32], text[512];
        Fmt_Print(key, sizeof key, "LS_CONTROLLER_%u", p + 1);
        Text_Get(key, 0, text, sizeof text);
        Font_SetAlpha(font, 1.0f);
        Font_SetScale(font, 1.0f);
        Font_SetColour(font, kPlayerColours[p]);
        // The text width is measured after the scale is set, since centring needs the width at the
        // size actually printed.
        Font_Printf(font, cx - Font_GetTextWidth(font, "%s", text) / 2.0f, rect[1] + 4.0f, "%s", text);
        const char* name = g_room->vehicles[player.vehicle].name;
        Font_SetScale(font, 1.1f);
        Font_SetColour(font, kWhite);
        const f32 nameTop = bottom - Font_GetLineHeight(font) - 4.0f;
        Font_Printf(font, cx - Font_GetTextWidth(font, "%s", name) / 2.0f, nameTop, "%s", name);
        const bool locked = Progress_IsLocked(player.vehicle) != 0;
        if (!GameData_GetUseTimeUnlock()) {
            const i32 stars = Progress_GetStarThreshold(static_cast<i32>(player.vehicle));
            // Leaving the loop body here is harmless to the next player, as alpha, scale and
            // colour are set afresh at the top.
            if (!locked || stars < 0) continue;
            Font_SetScale(font, 0.8f);
            if (player.refused > 0.0f) Font_SetColour(font, kSelectRefusedColour);
            Font_Printf(font, cx + RefusalShake(player) + rect[3] * 0.25f + 4.0f,
                        rect[1] + rect[3] / 2.0f + rect[3] * 0.33f, "%d", stars);
        } else if (k == 1 && Screen_GetResult(SCREEN_PLAYGAME) == 1) {
            static constexpr u8 kRed[4] = {255, 100, 100, 255};
            Text_Get(locked ? "LS_FRONTEND_ITEMS_NOTQUALIFIED" : "LS_FRONTEND_ITEMS_QUALIFIED", 0, text, sizeof text);
            Font_SetColour(font, locked ? kRed : kWhite);
            Font_SetAlpha(font, locked ? 1.0f : 0.7f);
            Font_SetScale(font, 0.5f);
            Font_PrintfBox(font, rect[0] + 8.0f, nameTop - 40.0f, rect[2] - 16.0f, 0.0f, 1, "%s", text);
            Font_SetAlpha(font, 1.0f);
        }
    }
    Font_SetScale(font, 1.0f);
    Font_SetColour(font, kWhite);
}

void PlayerSelect3D2_Leave(void*) {
    GameContext* context = Game_GetContext();
    FrontEnd_SetSceneLights(g_room ? g_room->backdrop : nullptr, g_room ? g_room->ambient : nullptr, 0);
    // Runs on every exit, so going back also discards an earlier setup; only the screens from
    // SCREEN_CUPSELECT to SCREEN_LEVELSELECT3 get a new one.
    RaceSetup_Reset();
    const i32 next = context->nextScreen;
    if (!g_room || next < SCREEN_CUPSELECT || next > SCREEN_LEVELSELECT3) return;
    RaceSetup_SetEngineClass(static_cast<i32>(Screen_GetEngineClass()));
    const i32 choice = Screen_GetResult(SCREEN_PLAYGAME);
    u32 gameType = PlayerSelect_GameType(choice);
    // Choice 1 replaces the usual game type: a vehicle whose time unlock is still open is raced
    // for it, and otherwise the player drives freely.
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
        // Joined pads are packed into the first slots without gaps: pads 0 and 2 become slots 0
        // and 1. The arrays playerPad and characters must use the same slot for the same player.
        context->playerPad[slot] = static_cast<u8>(p);
        characters[slot] = static_cast<u8>(g_room->players[p].vehicle);
        ++slot;
    }
    Game_SetViewCount(g_room->joined);
    Game_SetVehicleCount(Game_GetWadProcess() ? GameData_GetMaxVehicles() : SELECT_PLAYERS);
    // Every new game starts from the usual laps, whatever an earlier game set.
    Game_SetLapCount(SELECT_USUAL_LAPS);
    for (u32 s = 0; s < SELECT_PLAYERS; ++s) {
        // A slot without a pad is driven by the computer, and its character is cleared so that
        // PlayerSelect_DrawComputerCharacters can choose one.
        const u32 computer = s >= GAME_PLAYERS || context->playerPad[s] == SELECT_NONE;
        context->slotComputer[s] = computer;
        RaceSetup_SetComputerDriven(static_cast<i32>(computer), static_cast<i32>(s));
        if (computer) characters[s] = SELECT_NONE;
    }
    PlayerSelect_DrawComputerCharacters(characters);
    // A single vehicle or a time unlock runs the first kart alone.
    if (gameType == GAMETYPE_FREE_DRIVE || gameType == GAMETYPE_TIME_UNLOCK) Game_SetVehicleCount(1);
    Select3D_WriteSlots(characters, SHOWROOM_EASY_SLOW_DOWN);
    for (u32 s = 0; s < SELECT_PLAYERS && s < Game_GetVehicleCount(); ++s) {
        // Computer karts are included, so one that gets a vehicle recoloured in the showroom also
        // races in that colour. The comparison with count skips slots without a usable vehicle
        // index.
        if (characters[s] < g_room->count) SwapColour(g_room->vehicles[characters[s]]);
    }
}
