#pragma once
// The game state block, shared by the files of the game state module.
#include "game/frontend/gamestate.h"

struct PhysicsWorld;

constexpr u32 GAME_MUSIC_CHARS = 64;

struct GameDataValues {
    i32 starThreshold[GAME_ENTRY_COUNT];
    i32 nightModeStars;
    u32 cupCount;
    u32 engineCount;
    u32 demo;
    i32 explosionPenalty;
    i32 maxHumans;
    u32 usePodium, useDamage, useExplosion, useNitro, useCurrentStars, offroadPenalty, waterBrakes, lapChoice,
        damageFlash, useTimeUnlock, useRandomLoadScreens, useDirt;
    f32 vehicleResetTime, vehicleResetRadius, dirtThreshold, pickupClipDistanceSq;
    u32 hasSingleAwards, hasCupAwards;
    f32 singleAwards[GAME_ENTRY_COUNT];
    f32 cupAwards[GAME_ENTRY_COUNT];
};

struct GameProgress {
    u32 nextProcess;
    FrameNode* playerFrames[16];
    PhysicsWorld* physicsWorld;
    f32 frameTime;
    BitmapFont* bitmapFont;
    u32 humanCount;
    i32 raceDirection;
    char musicName[GAME_MUSIC_CHARS];
    GameDataValues data;
    u32 stars;
    u32 cupsUnlocked[GAME_ENGINE_CLASSES];
    u32 engineClassesUnlocked;
    u32 difficulty;
    u32 flagA[GAME_ENTRY_COUNT];
    u32 flagB[GAME_ENTRY_COUNT];
    f32 trackTime;
    i32 wadProcess, testProcess, engineSpeed, playerOrder, bossTest;
    f32 attractTime;
    u32 vehicleCount;
    u32 viewCount;
    u32 laps;
    u32 maxVehicles;
    u32 objectId;
    u32 controlSwitch;
    u32 poolSizes[GAME_POOL_SIZES];
};

GameProgress& GameState();

// The progression update after race number race of the series (-1 when no
// race is known); Progress_OnRaceEnd asks the race for the number.
void Progress_OnRaceEndOf(i32 race);
