#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/lwobject.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsworld.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/kart/truck.h"
#include "game/race/players.h"
#include "game/race/racingline.h"
#include "game/race/truckmain.h"
#include "level_fixture.h"
#include "tools/cfbc/compile.h"

namespace {

using KartRaceTest = LevelTest;

// The racers of a sample track's level get their karts from the vehicle
// configurations of the race set-up.
TEST_F(KartRaceTest, RacersOfASampleTrackGetTheirKarts) {
    // The whole built game folder: the track's models and the karts.
    std::filesystem::copy(std::filesystem::path(ORX_BINARY_DIR) / "game/Data", "Data",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    CopySampleTrack("Meadow");
    std::string error;
    ASSERT_TRUE(Cfbc_Compile(std::string(ORX_SOURCE_DIR) + "/data/Vehicles/Config/100cc/Comet.cfg",
                             "Vehicles\\Config\\100cc\\Comet.cfg", ".", &error))
        << error;
    RaceSetup_SetTrackConfig("Tracks\\Meadow\\Meadow.cfg", 0);
    Game_SetMaxVehicles(16);
    Game_SetVehicleCount(4);
    for (i32 slot = 0; slot < 4; ++slot) {
        RaceSetup_SetComputerDriven(1, slot);
        RaceSetup_SetVehicleConfig("Vehicles\\Config\\100cc\\Comet.cfg", static_cast<u32>(slot));
    }
    LwoObject_Init();
    Physics_InitMemory();
    const u32 sizes[PHYSICS_LIST_COUNT] = {256, 64, 256, 8};
    testing::internal::CaptureStdout();  // the library's banner
    PhysicsWorld* world = Physics_CreateWorld(sizes);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(world, nullptr);
    Physics_CreatePickList();
    Game_SetPhysicsWorld(world);
    TruckMain_Init(nullptr);
    ASSERT_EQ(TruckMain_GetQuit(), 0u);
    ASSERT_EQ(Players_GetCount(), 4u);
    for (u32 i = 0; i < 4; ++i) ASSERT_NE(Players_GetRecord(i)->kart, nullptr) << i;
    // Each racer's kart stands on its start place.
    for (u32 i = 0; i < 4; ++i) {
        const PlayerRecord* r = Players_GetRecord(i);
        EXPECT_EQ(Truck_IsTruck(r->kart), 1u);
        Vector3d p;
        Truck_GetPosition(r->kart, &p);
        EXPECT_NEAR(p.x, r->startPosition.x, 1e-3f) << i;
        EXPECT_NEAR(p.z, r->startPosition.z, 1e-3f) << i;
        EXPECT_EQ(Truck_GetWaypointCounter(r->kart), 1u);
        EXPECT_EQ(Truck_IsFinished(r->kart), 0u);
    }
    TruckMain_Shutdown(nullptr);
    Game_SetPhysicsWorld(nullptr);
    Physics_DestroyPickList();
    Physics_DestroyWorld(world);
    Physics_Shutdown();
}

}  // namespace
