/*
 * Keeps the one game state block and the accessors that the rest of the game uses to reach it.
 * Most accessors pass a field straight through, but some setters clamp, and the vehicle and lap
 * counts are overridden by the game type when read. Text fonts come from the game context, so they
 * are null while no context is installed. The vehicle limit must be set before the vehicle count,
 * and the pool sizes before the physics world is rebuilt.
 */
#include "game/frontend/gamestate.h"

#include "engine/draw/font.h"

#include <cstring>

#include "base/format.h"
#include "engine/draw/font.h"
#include "engine/physics/physicsmemory.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsworld.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate_internal.h"
#include "game/frontend/racesetup.h"

namespace {

GameProgress g_state;

// 14 plus four counts makes 18, GAME_POOL_SIZES, so a change to the table's length has to move
// this index too.
constexpr u32 kPhysicsPoolFirst = 14;  // the four physics counts end the pool table

}  // namespace

GameProgress& GameState() { return g_state; }

// Zeroing bytes works because the block holds only plain values, arrays and pointers; a member
// with a constructor would break it. Objects that its pointers refer to are not released.
void GameState_Clear() { std::memset(&g_state, 0, sizeof g_state); }
u32* Game_GetPoolSizes() { return g_state.poolSizes; }

void Game_SetStartupSwitches(i32 wadProcess, i32 testProcess, i32 engineSpeed, i32 playerOrder, i32 bossTest) {
    g_state.wadProcess = wadProcess;
    g_state.testProcess = testProcess;
    g_state.engineSpeed = engineSpeed;
    g_state.playerOrder = playerOrder;
    g_state.bossTest = bossTest;
}

void Game_SetPlayerFrame(u32 slot, FrameNode* node) {
    if (slot < 16) g_state.playerFrames[slot] = node;
}
void Game_SetPhysicsWorld(PhysicsWorld* world) { g_state.physicsWorld = world; }
void Game_SetBitmapFont(BitmapFont* font) { g_state.bitmapFont = font; }
void Game_SetMaxVehicles(u32 n) { g_state.maxVehicles = n; }

u32 Game_GetNextProcess() { return g_state.nextProcess; }
void Game_SetNextProcess(u32 which) { g_state.nextProcess = which; }
FrameNode* Game_GetPlayerFrame(u32 slot) { return slot < 16 ? g_state.playerFrames[slot] : nullptr; }
PhysicsWorld* Game_GetPhysicsWorld() { return g_state.physicsWorld; }

// Replaces the world with an empty one built from the current pool sizes. The pick list goes
// before the old world and returns after the new one exists. Pointers taken earlier from
// Game_GetPhysicsWorld are stale afterwards. Without a world, nothing is created.
void Game_ResetPhysicsWorld() {
    if (!g_state.physicsWorld) return;
    Physics_DestroyPickList();
    Physics_DestroyWorld(g_state.physicsWorld);
    Physics_FreeTrackedMemory();
    g_state.physicsWorld = Physics_CreateWorld(&g_state.poolSizes[kPhysicsPoolFirst]);
    Physics_CreatePickList();
}

void Game_SetFrameTime(f32 seconds) { g_state.frameTime = seconds; }
f32 Game_GetFrameTime() { return g_state.frameTime; }

u32 Game_GetVehicleCount() {
    // Only the answer changes; the stored count returns once the game type differs and the attract
    // time is 0.
    if (RaceSetup_GetGameType() == GAMETYPE_FREE_DRIVE || g_state.attractTime != 0.0f) return 1;
    return g_state.vehicleCount;
}
// The clamp applies at the time of the call, so lowering the limit later does not lower a count
// already stored.
void Game_SetVehicleCount(u32 n) { g_state.vehicleCount = n > g_state.maxVehicles ? g_state.maxVehicles : n; }

const char* Game_GetMusicName() { return g_state.musicName; }
void Game_SetMusicName(const char* name) { Fmt_Copy(g_state.musicName, sizeof g_state.musicName, name ? name : ""); }

BitmapFont* Game_GetMainFont() { return Game_GetFont(0); }
BitmapFont* Game_GetKartFont() {
    const GameContext* context = Game_GetContext();
    return context ? context->titleFont : nullptr;
}
BitmapFont* Game_GetFont(u32 index) {
    const GameContext* context = Game_GetContext();
    return context && index < GAME_TEXT_FONTS ? context->textFonts[index] : nullptr;
}
void Game_ScaleLikeMainFont(BitmapFont* font, f32 scale) {
    BitmapFont* main = Game_GetMainFont();
    Font_SetScale(font, scale);
    if (!font || !main || font == main) return;
    // Measured on a line of letters and digits: the fonts' heights and
    // widths do not keep one ratio, and a line's length shows a change most.
    static constexpr const char* kSample = "The quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The main font is measured at the requested scale, so its own scale is saved here and put
    // back at the end.
    const f32 mainScale = main->scale;  // the main font's own setting stays
    Font_SetScale(main, scale);
    const f32 width = Font_GetTextWidth(font, "%s", kSample);
    // Corrects by the ratio of widths: if the sample is 800 wide in the main font and 1000 in this
    // one, scale 1 becomes 0.8. A zero width skips the division and leaves the plain scale.
    if (width > 0.0f) Font_SetScale(font, scale * Font_GetTextWidth(main, "%s", kSample) / width);
    main->scale = mainScale;
}
BitmapFont* Game_GetBitmapFont() { return g_state.bitmapFont; }
void* Game_GetPrebuiltVehicle(i32) { return nullptr; }

u32 Game_GetHumanCount() { return g_state.humanCount; }
// Keeps the count in 1 to 4: 0 becomes 1 and 7 becomes 4.
void Game_SetHumanCount(u32 n) { g_state.humanCount = n == 0 ? 1 : (n > 4 ? 4 : n); }
i32 Game_GetRaceDirection() { return g_state.raceDirection; }
void Game_SetRaceDirection(i32 direction) { g_state.raceDirection = direction; }

u32 Game_GetLapCount() {
    // Free drive and time unlock ignore the stored laps, which stay unchanged for other game
    // types.
    if (RaceSetup_GetGameType() == GAMETYPE_FREE_DRIVE) return 1000000;
    if (RaceSetup_GetGameType() == GAMETYPE_TIME_UNLOCK) return 1;
    return g_state.laps;
}
void Game_SetLapCount(u32 n) { g_state.laps = n; }

i32 Game_GetWadProcess() { return g_state.wadProcess; }
i32 Game_GetTestProcess() { return g_state.testProcess; }
i32 Game_GetEngineSpeed() { return g_state.engineSpeed; }
i32 Game_GetPlayerOrder() { return g_state.playerOrder; }
i32 Game_GetBossTest() { return g_state.bossTest; }
void Game_SetAttractTime(f32 seconds) { g_state.attractTime = seconds; }
f32 Game_GetAttractTime() { return g_state.attractTime; }
u32 Game_GetViewCount() { return g_state.viewCount; }
void Game_SetViewCount(u32 n) { g_state.viewCount = n; }
u32 Game_GetDifficulty() { return g_state.difficulty; }
void Game_SetDifficulty(u32 difficulty) { g_state.difficulty = difficulty >= 4 ? 3 : difficulty; }
// Returns the number before raising it, so the first id after a clear is 0.
u32 Game_NextObjectId() { return g_state.objectId++; }
u32 Pad_GetPadCount() { return 4; }
