#include "game/race/missions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>

#include "engine/core/hash.h"
#include "engine/core/memory.h"
#include "engine/objects/framenode.h"
#include "engine/objects/objectdesc.h"
#include "engine/scene/sceneobjects.h"
#include "engine/objects/gameobject.h"
#include "game/frontend/racesetup.h"
#include "game/race/truckmain.h"
#include "game/race/world/trigger.h"
#include "level_fixture.h"
#include "tools/cfbc/compile.h"

namespace {

class MissionsTest : public LevelTest {
protected:
    void TearDown() override {
        Missions_Shutdown();
        LevelTest::TearDown();
    }
    static void WriteSettings(const std::string& logicalName, const std::string& text) {
        MakeFile("settings.cfg", text);
        std::string error;
        ASSERT_TRUE(Cfbc_Compile("settings.cfg", logicalName, ".", &error)) << error;
    }
};

// Every sub-section is one mission in file order, found by its name with
// blanks skipped and case folded; a key a mission leaves out reads 0, and a
// name the file lacks finds nothing.
TEST_F(MissionsTest, SettingsAreReadByMissionName) {
    WriteSettings("Missions\\Town.cfg",
                  "MissionSettings\n"
                  "    Station Run\n        timeAllowed = 45\n        fare = 12.5\n        TimeRemainingTip = 0.5\n"
                  "        AngerPerHit = 0.2\n"
                  "    Harbour\n        timeAllowed = 30\n        fare = 8\n");
    Missions_ReadSettings("Missions\\Town.cfg");
    ASSERT_EQ(Missions_GetSettingsCount(), 2u);
    const MissionSettings* station = Missions_FindSettings(Hash_String("stationrun", 1, 1));
    ASSERT_NE(station, nullptr);
    EXPECT_FLOAT_EQ(station->timeAllowed, 45.0f);
    EXPECT_FLOAT_EQ(station->fare, 12.5f);
    EXPECT_FLOAT_EQ(station->timeRemainingTip, 0.5f);
    EXPECT_FLOAT_EQ(MissionSettings_GetAngerPerHit(station), 0.2f);
    const MissionSettings* harbour = Missions_FindSettings(Hash_String("HARBOUR", 1, 1));
    ASSERT_NE(harbour, nullptr);
    EXPECT_FLOAT_EQ(harbour->timeAllowed, 30.0f);
    EXPECT_FLOAT_EQ(MissionSettings_GetAngerPerHit(harbour), 0.0f);
    EXPECT_EQ(Missions_FindSettings(Hash_String("Airport", 1, 1)), nullptr);
    EXPECT_FLOAT_EQ(MissionSettings_GetAngerPerHit(nullptr), 0.0f);

    // Reading again replaces the table; a file that is not there empties it.
    Missions_ReadSettings("Missions\\Missing.cfg");
    EXPECT_EQ(Missions_GetSettingsCount(), 0u);
    EXPECT_EQ(Missions_FindSettings(Hash_String("Harbour", 1, 1)), nullptr);
}

// Ten objectives fill the slots in order; an eleventh is dropped until a
// slot is cleared, and slots past the tenth read nothing.
TEST_F(MissionsTest, TheEleventhObjectiveWaitsForAFreeSlot) {
    GameObject objects[11] = {};
    for (GameObject& o : objects) TruckMain_MissionObjectiveActivated(&o, nullptr, nullptr);
    for (u32 i = 0; i < MISSION_OBJECTIVES; ++i) EXPECT_EQ(Missions_GetObjective(i), &objects[i]) << i;
    EXPECT_EQ(Missions_GetObjective(MISSION_OBJECTIVES), nullptr);
    Missions_SetObjective(MISSION_OBJECTIVES, &objects[10]);
    Missions_SetObjective(3, nullptr);
    TruckMain_MissionObjectiveActivated(&objects[10], nullptr, nullptr);
    EXPECT_EQ(Missions_GetObjective(3), &objects[10]);
    Missions_ClearObjectives();
    for (u32 i = 0; i < MISSION_OBJECTIVES; ++i) EXPECT_EQ(Missions_GetObjective(i), nullptr);
}

// The kinds are the names' hashes; a level without mission points collects
// none, and the lists read nothing past their ends.
TEST_F(MissionsTest, KindsAndEmptyLists) {
    EXPECT_EQ(Missions_KindMission(), Hash_String("mission", 1, 1));
    EXPECT_EQ(Missions_KindDropOff(), Hash_String("DROPOFF", 1, 1));
    EXPECT_EQ(Missions_KindDropOffFinal(), Hash_String("DROPOFF_FINAL", 1, 1));
    EXPECT_EQ(Missions_KindVisit(), Hash_String("VISIT", 1, 1));
    EXPECT_EQ(Missions_KindVisitFinal(), Hash_String("VISIT_FINAL", 1, 1));
    Missions_Collect();
    EXPECT_EQ(Missions_GetMissionCount(), 0u);
    EXPECT_EQ(Missions_GetMission(0), nullptr);
    EXPECT_EQ(Missions_GetRespawnCount(), 0u);
    EXPECT_EQ(Missions_GetRespawn(0), nullptr);
}

// The scene's triggers whose descriptions name "MISSION" are the mission
// points and those naming "RESPAWN" the respawn points, in pool order;
// other kinds and other objects are left out.
TEST_F(MissionsTest, TheSceneTriggersAreCollectedByKind) {
    WriteScene("Tracks\\Ring\\Ring.lws", {{"__Waypoint0_10", 0, 0, 0}, {"__Waypoint1_10", 0, 0, 50}});
    WriteTrackConfig("Tracks\\Ring\\Ring.cfg", "    MapFilename = Tracks\\Ring\\Ring.lws\n    ConfigRoot = Tracks\n");
    RaceSetup_SetTrackConfig("Tracks\\Ring\\Ring.cfg", 0);
    TruckMain_Init(nullptr);
    ASSERT_NE(TruckMain_GetScenePool(), nullptr);
    Object_SetSpawnFrame(nullptr);
    const char* kinds[] = {"Mission", "DROPOFF", "", " respawn", "MISSION", "VISIT"};
    GameObject* objects[std::size(kinds) + 1] = {};
    for (u32 i = 0; i < std::size(kinds); ++i) {
        GameObject* o = objects[i] = Object_AllocRecord(TruckMain_GetScenePool());
        ASSERT_NE(o, nullptr);
        o->frame = FrameNode_Create(nullptr);
        o->update = Trigger_Update;
        ObjectParams params = {};
        std::snprintf(params.stringVal[0], sizeof(params.stringVal[0]), "%s", kinds[i]);
        Trigger_Constructor(o, &params);
    }
    objects[std::size(kinds)] = Object_AllocRecord(TruckMain_GetScenePool());  // no trigger at all
    Missions_Collect();
    ASSERT_EQ(Missions_GetMissionCount(), 2u);
    EXPECT_EQ(Missions_GetMission(0)->object, objects[0]);
    EXPECT_EQ(Missions_GetMission(1)->object, objects[4]);
    ASSERT_EQ(Missions_GetRespawnCount(), 1u);
    EXPECT_EQ(Missions_GetRespawn(0), objects[3]);
    for (GameObject* o : objects) {
        FrameNode_Destroy(o->frame);
        o->frame = nullptr;
        Mem_FreeAligned(o->userData);
        o->userData = nullptr;
        o->update = nullptr;
    }
}

}  // namespace
