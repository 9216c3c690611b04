#pragma once
// The game-wide state that outlives the front end and the race: the next
// process, start-up switches, settings, the game-data values, stars and
// unlocks, and the rules of progression.
#include "base/types.h"

struct BitmapFont;
struct FrameNode;
struct PhysicsWorld;

constexpr u32 GAME_ENTRY_COUNT = 24;
constexpr u32 GAME_POOL_SIZES = 18;
constexpr u32 GAME_ENGINE_CLASSES = 3;
constexpr u32 GAME_MAX_STARS = 9999;

enum : u32 { NEXT_PROCESS_FRONTEND = 0, NEXT_PROCESS_RACE = 1, NEXT_PROCESS_QUIT = 2 };

// Zeroes the whole state (start-up).
void GameState_Clear();
// The engine pool sizes (listSizes.cfg), in the table's order.
u32* Game_GetPoolSizes();
void Game_SetStartupSwitches(i32 wadProcess, i32 testProcess, i32 engineSpeed, i32 playerOrder, i32 bossTest);
// The game's camera frames, one per player slot.
constexpr u32 GAME_PLAYER_FRAMES = 16;
void Game_SetPlayerFrame(u32 slot, FrameNode* node);
void Game_SetPhysicsWorld(PhysicsWorld* world);
void Game_SetBitmapFont(BitmapFont* font);
void Game_SetMaxVehicles(u32 n);

u32 Game_GetNextProcess();
void Game_SetNextProcess(u32 which);
FrameNode* Game_GetPlayerFrame(u32 slot);
PhysicsWorld* Game_GetPhysicsWorld();
void Game_ResetPhysicsWorld();
void Game_SetFrameTime(f32 seconds);
f32 Game_GetFrameTime();
u32 Game_GetVehicleCount();
void Game_SetVehicleCount(u32 n);
const char* Game_GetMusicName();
void Game_SetMusicName(const char* name);
BitmapFont* Game_GetMainFont();
BitmapFont* Game_GetKartFont();
BitmapFont* Game_GetFont(u32 index);
// Sets a text font's scale so that its lines stand as tall as the main
// font's (text font 0) at that scale: the text fonts take turns on a line
// (once a second, or ten times), which keeps its size whichever's turn it is.
void Game_ScaleLikeMainFont(BitmapFont* font, f32 scale);
BitmapFont* Game_GetBitmapFont();
// Null for every slot: each kart builds its vehicle from its configuration.
// No step of the game asks for one; tests do.
void* Game_GetPrebuiltVehicle(i32 slot);
u32 Game_GetHumanCount();
void Game_SetHumanCount(u32 n);
i32 Game_GetRaceDirection();
void Game_SetRaceDirection(i32 direction);
u32 Game_GetLapCount();
void Game_SetLapCount(u32 n);
i32 Game_GetWadProcess();
i32 Game_GetTestProcess();
i32 Game_GetEngineSpeed();
i32 Game_GetPlayerOrder();
i32 Game_GetBossTest();
void Game_SetAttractTime(f32 seconds);
f32 Game_GetAttractTime();
u32 Game_GetViewCount();
void Game_SetViewCount(u32 n);
u32 Game_GetDifficulty();
void Game_SetDifficulty(u32 difficulty);
u32 Game_NextObjectId();
u32 Pad_GetPadCount();

u32 Progress_GetStars();
void Progress_SetStars(u32 n);
u32 Progress_GetCupsUnlocked(i32 engineClass);
void Progress_SetCupsUnlocked(i32 engineClass, u32 n);
u32 Progress_GetEngineClassesUnlocked();
void Progress_SetEngineClassesUnlocked(u32 n);
u32 Progress_GetFlagA(i32 entry);
void Progress_SetFlagA(i32 entry, u32 value);
i32 Progress_GetStarThreshold(i32 entry);
u32 Progress_GetTimeUnlock(i32 entry);
void Progress_SetTimeUnlock(i32 entry, u32 value);
f32 Progress_GetTrackTime();
void Progress_SetTrackTime(f32 seconds);
u32 Progress_CountUnlocked();
u32 Progress_IsLocked(u32 entry);
i32 Progress_GetNightModeStars();
u32 Progress_IsNightModeOpen();
// Winning the newest cup of the newest class opens the next cup or class.
void Progress_UnlockNext();
// Called once by the race at its end.
void Progress_OnRaceEnd();

void Cheat_AddStars();
void Cheat_UnlockNext();
void Cheat_UnlockAll();
void Cheat_ShowCounter();
void Cheat_SetControlSwitch();
u32 Cheat_GetControlSwitch();

// Reads "GameData_Demo.cfg" or else "GameData.cfg".
void GameData_Load();
u32 GameData_IsDemo();
u32 GameData_GetCupCount();
// The progression reads the class count in the game state itself; no step of
// the game calls this, tests check the file's value.
u32 GameData_GetEngineCount();
i32 GameData_GetExplosionPenalty();
// No step of the game reads it (the pads in use bound the players who join);
// tests check the file's value.
i32 GameData_GetMaxHumans();
u32 GameData_GetMaxVehicles();
u32 GameData_GetUsePodium();
u32 GameData_GetUseDamage();
u32 GameData_GetUseExplosion();
u32 GameData_GetUseNitro();
u32 GameData_GetUseCurrentStars();
u32 GameData_GetOffroadPenalty();
u32 GameData_GetWaterBrakes();
u32 GameData_GetLapChoice();
u32 GameData_GetDamageFlash();
u32 GameData_GetUseTimeUnlock();
u32 GameData_GetUseRandomLoadScreens();
f32 GameData_GetVehicleResetTime();
f32 GameData_GetVehicleResetRadius();
u32 GameData_GetUseDirt();
f32 GameData_GetDirtThreshold();
f32 GameData_GetPickupClipDistanceSq();
u32 GameData_HasSingleRaceMoneyAwards();
u32 GameData_HasCupRaceMoneyAwards();
f32 GameData_GetSingleRaceMoneyAward(i32 place);
f32 GameData_GetCupRaceMoneyAward(i32 place);
