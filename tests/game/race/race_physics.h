#pragma once
// The race's physics world for a test: made with the pick list and handed
// to the game, and taken down again.
#include <gtest/gtest.h>

#include "engine/physics/physicsray.h"
#include "engine/physics/physicsworld.h"
#include "game/frontend/gamestate.h"

inline PhysicsWorld* RacePhysics_Start() {
    Physics_InitMemory();
    const u32 sizes[PHYSICS_LIST_COUNT] = {256, 64, 256, 8};
    testing::internal::CaptureStdout();  // the library's banner
    PhysicsWorld* world = Physics_CreateWorld(sizes);
    testing::internal::GetCapturedStdout();
    if (world == nullptr) return nullptr;
    Physics_CreatePickList();
    Game_SetPhysicsWorld(world);
    return world;
}

inline void RacePhysics_Stop(PhysicsWorld* world) {
    Game_SetPhysicsWorld(nullptr);
    Physics_DestroyPickList();
    if (world != nullptr) Physics_DestroyWorld(world);
    Physics_Shutdown();
}
