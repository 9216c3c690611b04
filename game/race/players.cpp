/*
 * Holds the racers of a race in one table: each record ties a kart to its clocks, money and state
 * and, for a human view, to a camera, weather and view effects. Players_Create comes first, then
 * one Players_AddPlayer per racer, then Players_Reset, which shares out the screen by the number
 * of human views added. After that Players_Update runs once a frame: it steps the object pool,
 * ranks the karts and then runs the clocks of each record. The Player_ functions at the end read
 * and write single fields, several of them holding values within limits.
 */
#include "game/race/players.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/memory.h"
#include "engine/draw/camera.h"
#include "engine/draw/colour.h"
#include "engine/draw/image.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/scene/scene.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckorder.h"
#include "game/race/missions.h"
#include "game/race/playercamera.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/racingline.h"
#include "game/race/trackconfig.h"
#include "game/race/vieweffects.h"
#include "game/race/weather.h"
#include "game/race/world/hitmode.h"
#include "game/race/world/menuset.h"

namespace {

// The first `count` places of `players` are filled in the order of adding, and the rest stay null.
// `viewCount` counts only records with PLAYER_HUMAN_VIEW. `ranking` is working space that each
// ranking fills anew.
struct PlayerTable {
    ObjectPool* pool;
    PlayerRecord* players[PLAYERS_MAX];
    u32 count;
    u32 viewCount;
    PlayerRankEntry ranking[PLAYERS_MAX];
    // Worked out by Players_Reset and read by Players_CullKarts; zero until the first reset.
    f32 farClip;
};

// Null before Players_Create and after Players_Destroy. The helpers in the unnamed namespaces use
// it untested, so their callers must check it first.
PlayerTable* gTable = nullptr;

// The frame flag that keeps a node out of one view's drawing.
constexpr u32 FRAMENODE_HIDDEN_BY_VIEW = 8;

f32 AtLeastZero(f32 v) { return v < 0.0f ? 0.0f : v; }
f32 ZeroToOne(f32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Without a racing line to measure by, the order of the slots.
void RankBySlot() {
    for (u32 i = 0; i < gTable->count; ++i) gTable->players[i]->racePosition = i;
}

void ResetRecord(PlayerRecord* r) {
    Truck_Reset(r->kart);
    Truck_KeepHeading(r->kart);
    Camera_Reset(r->camera);
    r->state = 0;
    r->money = 0.0f;
    r->valueB = 0.0f;
    r->flags &= ~PLAYER_FLAG_1;
    // A limit of zero or less leaves the clock at 0, and RunModeClock passes over a clock that is
    // already at 0, so such a race never shows the time-out screen.
    r->timeRemaining = AtLeastZero(RaceSetup_GetTimeLimit());
    r->raceTime = 0.0f;
    r->deliveries = 0;
}

// The time game's clock running out, and the money game's target reached,
// each show their mission screen.
void RunModeClock(PlayerRecord* r, u32 gameType, f32 dt) {
    char text[32];
    // The test for more than 0 makes the time-out happen once: the frame that brings the clock to
    // 0 shows the screen, and later frames fail the test.
    if (gameType == GAMETYPE_TIME_CHALLENGE && r->timeRemaining > 0.0f) {
        r->timeRemaining = AtLeastZero(r->timeRemaining - dt);
        // Comparing with exactly 0 works because AtLeastZero returns a true 0 for anything below
        // it: 0.01 s left and a dt of 0.016 gives -0.006, stored as 0.
        if (r->timeRemaining == 0.0f) {
            std::snprintf(text, sizeof(text), "@%.2f", static_cast<double>(r->money));
            TruckMain_ShowMissionScreen("TotalTimeZero", "moneyEarned", text);
        }
    } else if (gameType == GAMETYPE_MONEY_CHALLENGE && r->money >= RaceSetup_GetMoneyTarget()) {
        // The cast drops the fraction, so 125.7 s becomes 125 and is shown as "02:05".
        const i32 seconds = static_cast<i32>(r->raceTime);
        std::snprintf(text, sizeof(text), "%02d:%02d", seconds / 60, seconds % 60);
        TruckMain_ShowMissionScreen("MoneyGameAmountEarned", "timeTaken", text);
    }
}

}  // namespace

void Players_Create() {
    // A second call keeps the existing table. The new one is zeroed, which the rest relies on: no
    // players, no views and null pointers in unused places.
    if (gTable != nullptr) return;
    gTable = static_cast<PlayerTable*>(Mem_CallocAligned(sizeof(PlayerTable), 16));
    if (gTable == nullptr) return;
    gTable->pool = Object_CreatePool();
    Truck_Register();
}

void Players_Destroy() {
    if (gTable == nullptr) return;
    for (u32 i = 0; i < PLAYERS_MAX; ++i) {
        if (gTable->players[i] == nullptr) continue;
        ViewEffects_Destroy(gTable->players[i]);
        // The scene was loaded under introTurnRoot, so it is freed before that root is destroyed.
        if (gTable->players[i]->introTurnScene) Scene_Free(gTable->players[i]->introTurnScene);
        FrameNode_Destroy(gTable->players[i]->introTurnRoot);
        Camera_Destroy(gTable->players[i]->viewCamera);
        Image_Destroy(gTable->players[i]->damageFlash);
        PlayerCamera_Destroy(gTable->players[i]->camera);
        Weather_Destroy(gTable->players[i]->weather);
        Mem_FreeAligned(gTable->players[i]);
    }
    // No kart is destroyed in the loop above. The pool handed to Truck_Create goes here, after the
    // records, and Truck_Unregister follows once the pool is gone.
    Object_DestroyPool(gTable->pool);
    Mem_FreeAligned(gTable);
    gTable = nullptr;
    Truck_Unregister();
}

PlayerRecord* Players_AddPlayer(const char* vehicleConfig, GameObject* prebuiltKart, u32 slot, u32 controlFlags) {
    // Null comes back when there is no table, when it is full or when memory runs out. In each
    // case nothing has been added and a prebuilt kart is untouched.
    if (gTable == nullptr || gTable->count >= PLAYERS_MAX) return nullptr;
    auto* r = static_cast<PlayerRecord*>(Mem_CallocAligned(sizeof(PlayerRecord), 16));
    if (r == nullptr) return nullptr;
    r->slot = slot;
    r->controlFlags = controlFlags;
    r->computerDriven = controlFlags & 1;
    // Bits 2 to 5 hold the pad, 0 to 15: flags of 0x0C give 12 >> 2 = 3. Bit 0, read above, marks
    // a computer driver.
    r->pad = (controlFlags >> 2) & 0xF;
    // Two views are strips of full width and half height, so they get their own value; other
    // counts keep the shape of the screen. The game's setting is asked because the table's own
    // viewCount is still growing while players are added.
    r->fieldOfView = Game_GetViewCount() == 2 ? 0.6f : 0.9f;
    r->introTurn = 1;
    r->introTurnProgress = 1.0f;
    // With a prebuilt kart the configuration is used only for the camera of a human view.
    r->kart = prebuiltKart ? prebuiltKart : Truck_Create(vehicleConfig, nullptr, gTable->pool, r->computerDriven);
    Truck_SetPlayerRecord(r->kart, r);
    HitMode_AddWatcher(r->kart);
    if (controlFlags & PLAYER_HUMAN_VIEW) {
        ++gTable->viewCount;
        r->camera = PlayerCamera_Create(slot, r->kart, vehicleConfig, Game_GetViewCount());
        // Borrowed from the camera: the record never frees it by itself.
        r->cameraFrame = r->camera ? r->camera->frame : nullptr;
        // The vehicle's own turn: a scene whose camera's keys are in the
        // kart's axes (the camera carries them over to the kart).
        if (r->camera && r->camera->settings.introTurn[0]) {
            r->introTurnRoot = FrameNode_Create(nullptr);
            r->introTurnScene = Scene_Load(r->camera->settings.introTurn, r->introTurnRoot, SCENE_LOAD_FRAMES_ONLY);
        }
        r->viewEffects = ViewEffects_Bits(Game_GetViewCount());
        r->weather = Weather_Create(r->cameraFrame);
        if (GameData_GetDamageFlash()) {
            // One opaque red pixel. Without the damage flash setting, damageFlash stays null.
            const Colour red = Colour_MakeARGB(255, 255, 0, 0);
            r->damageFlash = Image_Create(&red, 1, 1);
        }
    }
    // The index in the table is the order of adding, which need not equal the record's `slot`.
    gTable->players[gTable->count++] = r;
    return r;
}

// Writes x, y, width and height as fractions of the screen. With three or four views each takes a
// quarter: v = 3 gives x 0.5 and y 0.5, and with three views that quarter stays empty.
void Players_ViewportRect(u32 v, u32 views, f32 out[4]) {
    if (views <= 1) {
        out[0] = 0.0f, out[1] = 0.0f, out[2] = 1.0f, out[3] = 1.0f;
    } else if (views == 2) {
        out[0] = 0.0f, out[1] = 0.5f * static_cast<f32>(v), out[2] = 1.0f, out[3] = 0.5f;
    } else {
        out[0] = 0.5f * static_cast<f32>(v % 2), out[1] = 0.5f * static_cast<f32>(v / 2), out[2] = 0.5f,
        out[3] = 0.5f;
    }
}

// Each view beyond the first takes a quarter off the distance: 1000 becomes 750 with two views,
// 500 with three and 250 with four. Five would give 0, so the formula holds for four at most. A
// nonzero perViewCount leaves the track's distance as it is.
f32 Players_ViewFarClip(f32 trackFar, u32 views, u32 perViewCount) {
    if (perViewCount || views <= 1) return trackFar;
    return trackFar * (1.0f - 0.25f * static_cast<f32>(views - 1));
}

// May be called again for a new race: the view camera and effects of each human view are torn down
// and rebuilt. The records are reset before the ranking, which reads the positions of the karts.
void Players_Reset(PlayerRenderCallback render, void* user) {
    if (gTable == nullptr) return;
    for (u32 i = 0; i < gTable->count; ++i) ResetRecord(gTable->players[i]);
    Players_RankOnGrid();
    const u32 views = gTable->viewCount;
    gTable->farClip = Players_ViewFarClip(TruckMain_GetFarClip(), views, TruckMain_HasFarClipPerView());
    // Counts human views only, so computer drivers leave no gaps on the screen: human, computer,
    // human gives views 0 and 1.
    u32 v = 0;
    for (u32 i = 0; i < gTable->count; ++i) {
        PlayerRecord* r = gTable->players[i];
        if ((r->controlFlags & PLAYER_HUMAN_VIEW) == 0) continue;
        Players_ViewportRect(v++, views, r->viewport);
        // The corner of the view on a 640 by 480 screen: a fraction of 0.5 gives 320 across or 240
        // down.
        r->viewportPixels[0] = r->viewport[0] * 640.0f;
        r->viewportPixels[1] = r->viewport[1] * 480.0f;
        // The race's own count of views: a test race has four whatever the
        // game's view setting says.
        r->viewEffects = ViewEffects_Bits(views);
        // The effects go before the camera they were made with and come back after the new one
        // exists; Players_Destroy also takes them first.
        ViewEffects_Destroy(r);
        Camera_DestroyAndClear(&r->viewCamera);
        r->viewCamera = Camera_CreateScaled(r->viewport[0], r->viewport[1], r->viewport[2], r->viewport[3],
                                            TruckMain_GetNearClip(), gTable->farClip);
        ViewEffects_Create(r);
        if (r->viewCamera != nullptr) {
            // Square pixels: a camera's default aspect narrows the picture.
            Camera_SetAspect(r->viewCamera, 1.0f, 1.0f);
            Camera_SetFov(r->viewCamera, r->fieldOfView);
            if (render != nullptr) Camera_SetPostRenderCallback(r->viewCamera, render, user);
        }
    }
}

namespace {

void SortEntries(PlayerRankEntry* entries, u32 count) {
    // The sort must be stable: entries equal in both keys keep the order they came in, so tied
    // karts do not swap places from frame to frame.
    std::stable_sort(entries, entries + count, [](const PlayerRankEntry& a, const PlayerRankEntry& b) {
        // More waypoints passed wins, then the shorter way to the next one. Progress 7 with
        // distance 3 goes before 7 with 12, and both go before 6 with 0.
        if (a.progress != b.progress) return a.progress > b.progress;
        return a.distance < b.distance;
    });
}

// The racers in slot order with their progress along the racing line; 0
// without a racing line. The documented ranking measures the straight line
// to the next waypoint, squared and compared as whole units; here it is the
// way still to go along the road to it (negative once past it), because the
// straight line counts a kart beside the line as behind one on it: karts
// side by side, or a kart on the outside of a bend, swap places that way.
u32 GatherRanking(PlayerRankEntry* entries) {
    const u32 waypoints = RacingLine_GetCount();
    // Also keeps the remainder below from dividing by zero.
    if (waypoints == 0) return 0;
    for (u32 i = 0; i < gTable->count; ++i) {
        PlayerRankEntry& e = entries[i];
        e.record = gTable->players[i];
        e.progress = static_cast<i32>(Truck_GetWaypointCounter(e.record->kart));
        Vector3d at;
        Truck_GetPosition(e.record->kart, &at);
        // The counter is compared whole but wrapped to find the waypoint: with 40 waypoints, a
        // counter of 85 looks at waypoint 5 and still ranks ahead of a counter of 45.
        const RacingLineWaypoint* next = RacingLine_GetWaypoint(static_cast<u32>(e.progress) % waypoints);
        e.distance = -RacingLine_LineParam(next, &at);
    }
    return 1;
}

}  // namespace

// Sorts the caller's array in place and writes places from 0 for the leader; every entry needs a
// record.
void Players_RankEntries(PlayerRankEntry* entries, u32 count) {
    SortEntries(entries, count);
    for (u32 i = 0; i < count; ++i) entries[i].record->racePosition = i;
}

void Players_RankOnGrid() {
    if (gTable == nullptr || gTable->count == 0) return;
    // The first player speaks for the whole grid: its startPlaced decides whether positions are
    // used, and its startAxis2 is the heading all karts are measured along.
    const PlayerRecord* first = gTable->players[0];
    if (!first->startPlaced) {
        RankBySlot();
        return;
    }
    // How far along the heading each kart stands, in slot order; a kart
    // goes before one of an earlier slot only when it stands further on by
    // more than kSideBySide: karts of one row keep their slots' order.
    constexpr f32 kSideBySide = 1.5f;
    PlayerRankEntry* e = gTable->ranking;
    for (u32 i = 0; i < gTable->count; ++i) {
        e[i].record = gTable->players[i];
        e[i].progress = 0;
        Vector3d at = {};
        Truck_GetPosition(e[i].record->kart, &at);
        // Larger means further ahead here, the opposite of the distance in GatherRanking. Only
        // differences between karts count, so the place of the world's origin does not matter.
        e[i].distance = Vector3d_Dot(&at, &first->startAxis2);
        // An insertion by hand, since "ahead by more than a margin" is not a consistent order for
        // a library sort. Distances 10, 11 and 14 in slot order: 11 does not pass 11.5 and stays,
        // 14 passes both, giving 14, 10, 11.
        for (u32 j = i; j > 0 && e[j].distance > e[j - 1].distance + kSideBySide; --j) std::swap(e[j], e[j - 1]);
    }
    for (u32 i = 0; i < gTable->count; ++i) e[i].record->racePosition = i;
}

void Players_Rank() {
    if (gTable == nullptr) return;
    if (!GatherRanking(gTable->ranking)) {
        RankBySlot();
        return;
    }
    Players_RankEntries(gTable->ranking, gTable->count);
}

void Players_Update() {
    if (gTable == nullptr) return;
    const f32 dt = Game_GetFrameTime();
    // The pool is stepped before the ranking, so places follow from this frame's positions. Both
    // go on while a mission screen is open; only the clocks below stop.
    Object_UpdatePool(gTable->pool, dt);
    Players_Rank();
    // The clocks stand while the mission screens show.
    if (MenuSet_IsOpen(TruckMain_GetMissionScreens())) return;
    const u32 gameType = RaceSetup_GetGameType();
    for (u32 i = 0; i < gTable->count; ++i) {
        PlayerRecord* r = gTable->players[i];
        r->raceTime += dt;
        // States 3 and 5 hold the time and money checks, while raceTime above runs on in every
        // state.
        if (r->state != 3 && r->state != 5) RunModeClock(r, gameType, dt);
        // Both timers run in state 1 only. When stateTimer, set to 3 s by Players_OnHit, runs out,
        // the next hit can count again; leaving state 1 freezes what is left of it.
        if (r->state == 1) {
            r->timerA = AtLeastZero(r->timerA - dt);
            r->stateTimer -= dt;
            if (r->stateTimer <= 0.0f) {
                r->flags &= ~PLAYER_HIT_COOLDOWN;
                r->stateTimer = 0.0f;
            }
        }
    }
}

// Squared distances save a square root. The second test only asks whether the kart's position is
// not behind the camera, so a kart far to the side, outside the picture, still counts as in view.
u32 Players_IsKartInView(const Vector3d* camera, const Vector3d* forward, const Vector3d* kart, f32 farClip) {
    if (Vector3d_DistanceSquared(camera, kart) > farClip * farClip) return 0;
    Vector3d offset;
    Vector3d_Sub(&offset, kart, camera);
    return Vector3d_Dot(forward, &offset) >= 0.0f ? 1 : 0;
}

// The flag sits on the kart's one frame, which all views share, so this has to run anew for each
// view before it is drawn.
void Players_CullKarts(const PlayerRecord* v, const Vector3d* camera, const Vector3d* forward) {
    if (gTable == nullptr || v == nullptr) return;
    for (u32 i = 0; i < gTable->count; ++i) {
        GameObject* kart = gTable->players[i]->kart;
        if (kart == nullptr) continue;
        Vector3d at;
        Truck_GetPosition(kart, &at);
        // The view's own kart is shown whatever the distance or direction, for instance when the
        // camera looks away from it.
        const u32 shown = kart == v->kart || Players_IsKartInView(camera, forward, &at, gTable->farClip);
        FrameNode_SetFlags(kart->frame, FRAMENODE_HIDDEN_BY_VIEW, shown ? 0 : 1);
    }
}

PlayerRecord* Players_GetRecord(u32 i) {
    // Places from `count` up to PLAYERS_MAX are null, so an index past the last player gives null
    // as well.
    if (gTable == nullptr || i >= PLAYERS_MAX) return nullptr;
    return gTable->players[i];
}

u32 Players_GetCount() { return gTable ? gTable->count : 0; }
ObjectPool* Players_GetObjectPool() { return gTable ? gTable->pool : nullptr; }
u32 Players_GetViewCount() { return gTable ? gTable->viewCount : 0; }

void Players_SetStartPlace(u32 i, const Vector3d* position, const Vector3d* axis1, const Vector3d* axis2) {
    PlayerRecord* r = Players_GetRecord(i);
    if (r == nullptr) return;
    r->startPosition = *position;
    r->startAxis1 = *axis1;
    r->startAxis2 = *axis2;
    // Lets Players_RankOnGrid rank by position. Players_Reset does not clear it, so a start place
    // set before a reset still counts.
    r->startPlaced = 1;
}

void Players_OnHit(PlayerRecord* r, f32 impact) {
    // Only impacts above 2 in state 1 count, and one hit blocks the next for 3 s: of hits at 0, 2
    // and 3.5 s, the first and last count.
    if (r == nullptr || impact <= 2.0f || (r->flags & PLAYER_HIT_COOLDOWN) || r->state != 1) return;
    r->flags |= PLAYER_HIT_COOLDOWN;
    r->stateTimer = 3.0f;
    // Anger stops at 1, while hitScore below grows by 0.1 a hit without a limit.
    r->anger = ZeroToOne(r->anger + MissionSettings_GetAngerPerHit(r->missionSettings));
    r->hitScore += 0.1f;
}

void Players_StartIntroTurn(PlayerRecord* r) {
    // The turn runs its progress down from 1 to 0, the vehicle's scene from
    // its first frame: both start from the top.
    r->introTurn = 1;
    r->introTurnProgress = 1.0f;
    if (r->introTurnScene) Scene_SetTime(r->introTurnScene, 0.0f);
}

// This getter and the next accept a null record; the Player_ functions below need a real one.
PlayerCamera* Record_GetWord1(const PlayerRecord* r) { return r ? r->camera : nullptr; }
ViewCamera* Record_GetWord3(const PlayerRecord* r) { return r ? r->viewCamera : nullptr; }
GameObject* Player_GetKart(const PlayerRecord* r) { return r->kart; }
u32 Player_GetRacePosition(const PlayerRecord* r) { return r->racePosition; }
// Points into the record, so the values change with the next Players_Reset and the pointer dies
// with the record.
const f32* Player_GetViewport(const PlayerRecord* r) { return r->viewport; }
f32 Player_GetMoney(const PlayerRecord* r) { return r->money; }
// A charge larger than the balance ends at 0: 5 less 8 is stored as 0, not -3.
void Player_SetMoney(PlayerRecord* r, f32 v) { r->money = AtLeastZero(v); }
f32 Player_GetTimerA(const PlayerRecord* r) { return r->timerA; }
void Player_SetTimerA(PlayerRecord* r, f32 v) { r->timerA = AtLeastZero(v); }
f32 Player_GetTimeRemaining(const PlayerRecord* r) { return r->timeRemaining; }
void Player_SetTimeRemaining(PlayerRecord* r, f32 v) { r->timeRemaining = AtLeastZero(v); }
f32 Player_GetRaceTime(const PlayerRecord* r) { return r->raceTime; }
void Player_SetRaceTime(PlayerRecord* r, f32 v) { r->raceTime = AtLeastZero(v); }
f32 Player_GetValueB(const PlayerRecord* r) { return r->valueB; }
void Player_SetValueB(PlayerRecord* r, f32 v) { r->valueB = ZeroToOne(v); }
f32 Player_GetValueE(const PlayerRecord* r) { return r->valueE; }
void Player_SetValueE(PlayerRecord* r, f32 v) { r->valueE = ZeroToOne(v); }
f32 Player_GetAnger(const PlayerRecord* r) { return r->anger; }
void Player_SetAnger(PlayerRecord* r, f32 v) { r->anger = ZeroToOne(v); }
f32 Player_GetValueC(const PlayerRecord* r) { return r->valueC; }
// Stored as given, with no limits, as are the timer, score and payment fields that follow.
void Player_SetValueC(PlayerRecord* r, f32 v) { r->valueC = v; }
f32 Player_GetStateTimer(const PlayerRecord* r) { return r->stateTimer; }
void Player_SetStateTimer(PlayerRecord* r, f32 v) { r->stateTimer = v; }
f32 Player_GetHitScore(const PlayerRecord* r) { return r->hitScore; }
void Player_SetHitScore(PlayerRecord* r, f32 v) { r->hitScore = v; }
f32 Player_GetFare(const PlayerRecord* r) { return r->fare; }
void Player_SetFare(PlayerRecord* r, f32 v) { r->fare = v; }
f32 Player_GetTip(const PlayerRecord* r) { return r->tip; }
void Player_SetTip(PlayerRecord* r, f32 v) { r->tip = v; }
f32 Player_GetAngerPenalty(const PlayerRecord* r) { return r->angerPenalty; }
void Player_SetAngerPenalty(PlayerRecord* r, f32 v) { r->angerPenalty = v; }
f32 Player_GetTotal(const PlayerRecord* r) { return r->total; }
void Player_SetTotal(PlayerRecord* r, f32 v) { r->total = v; }
u32 Player_GetDeliveries(const PlayerRecord* r) { return r->deliveries; }
void Player_SetDeliveries(PlayerRecord* r, u32 n) { r->deliveries = n; }
const MissionSettings* Player_GetMissionSettings(const PlayerRecord* r) { return r->missionSettings; }
// Keeps the pointer, not a copy: the settings must outlive their use here, as Players_OnHit reads
// them at a later hit.
void Player_SetMissionSettings(PlayerRecord* r, const MissionSettings* settings) { r->missionSettings = settings; }
u32 Player_GetState(const PlayerRecord* r) { return r->state; }
void Player_SetState(PlayerRecord* r, u32 state) {
    // Setting the same state again leaves previousState alone: 1 to 3 to 3 still remembers 1.
    if (state != r->state) r->previousState = r->state;
    r->state = state;
}
u32 Player_GetPreviousState(const PlayerRecord* r) { return r->previousState; }
// `bit` is a position, not a mask: 5 tests 0x20. Shifting a 32-bit value by 32 or more is
// undefined in C++, so such positions read as 0 and Player_SetFlag ignores them.
u32 Player_GetFlag(const PlayerRecord* r, u32 bit) { return bit < 32 ? (r->flags >> bit) & 1 : 0; }
void Player_SetFlag(PlayerRecord* r, u32 bit, u32 on) {
    if (bit >= 32) return;
    if (on) {
        r->flags |= 1u << bit;
    } else {
        r->flags &= ~(1u << bit);
    }
}
