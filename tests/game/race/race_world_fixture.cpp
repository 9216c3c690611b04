/*
 * Puts a race into a test: it compiles the configs a race loads into the test's folder, fills in
 * the race setup, runs TruckMain_Init and then advances the result by hand. A test gets its race
 * either from StartRace, on a small scene it describes itself, or from StartSampleTrack, on one of
 * the sample tracks. Both write their files and set up the karts before the init that reads them.
 * The physics world made in SetUp outlives the race and is stepped directly by Step and
 * RaceFrames.
 */
#include "race_world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/assets/lwobject.h"
#include "engine/core/blockpool.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/scene/animinstance.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "race_physics.h"
#include "support/game_folder.h"
#include "tools/atfmake/atfset.h"
#include "tools/cfbc/compile.h"

namespace fs = std::filesystem;

void RaceWorldTest::SetUp() {
    LevelTest::SetUp();
    CopyGameFolder(fs::path(ORX_BINARY_DIR) / "game/Data", "Data");
    std::string error;
    ASSERT_TRUE(Cfbc_Compile(std::string(ORX_SOURCE_DIR) + "/data/Vehicles/Config/100cc/Comet.cfg", kKart, ".", &error))
        << error;
    LwoObject_Init();
    AnimInstance_Init();
    world = RacePhysics_Start();
    // GoogleTest calls TearDown even after a failure here, and RacePhysics_Stop accepts a null
    // world.
    ASSERT_NE(world, nullptr);
}

// The race goes first, while the physics world still exists, because its objects release their
// bodies and constraints into that world. A test may already have shut the race down itself, so
// this can be the second shutdown.
void RaceWorldTest::TearDown() {
    TruckMain_Shutdown(nullptr);
    AnimInstance_FreeAll();
    RacePhysics_Stop(world);
    LevelTest::TearDown();
}

// The keys are appended as they are, so they must bring their own indentation and line breaks to
// fall inside the Description block.
void RaceWorldTest::Describe(const std::string& name, const std::string& keys) {
    MakeFile("desc.cfg", "Object\n    Description\n        Name = " + name + "\n" + keys);
    std::string error;
    ASSERT_TRUE(Cfbc_Compile("desc.cfg", "Tests\\" + name + ".cfg", ".", &error)) << error;
}

namespace {

void WriteAtf(const std::string& logicalName, const std::string& description) {
    AtfSet set;
    std::string error;
    ASSERT_TRUE(AtfSet_Parse(description, &set, &error)) << error;
    const std::string path = AtfSet_OutputPath(fs::current_path().string(), logicalName);
    // An ofstream creates the file but not its folders.
    fs::create_directories(fs::path(path).parent_path());
    const std::vector<u8> bytes = AtfSet_Encode(set);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void RaceWorldTest::WriteAnimationSet(const std::string& name, const std::string& description) {
    WriteAtf("Tests\\" + name + "ANIM", description);
}

void RaceWorldTest::WriteSampleAnimationSet(const std::string& logicalName) {
    std::string file = logicalName;
    // Only the path of the source text gets forward slashes; the set is written under the
    // unchanged logical name.
    std::replace(file.begin(), file.end(), '\\', '/');
    std::ifstream in(std::string(ORX_SOURCE_DIR) + "/data/" + file + ".atfd");
    ASSERT_TRUE(in) << logicalName;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WriteAtf(logicalName, text);
}

namespace {

void SetUpKarts(const char* vehicle, u32 karts, bool computer) {
    Game_SetMaxVehicles(16);
    Game_SetVehicleCount(karts);
    for (u32 slot = 0; slot < karts; ++slot) {
        RaceSetup_SetComputerDriven(computer ? 1 : 0, static_cast<i32>(slot));
        RaceSetup_SetVehicleConfig(vehicle, slot);
    }
}

}  // namespace

void RaceWorldTest::StartRace(const std::vector<Marker>& nodes, u32 karts, bool computer, const std::string& keys) {
    WriteScene("Tests\\Level.lws", nodes);
    WriteTrackConfig("Tests\\Level.cfg", "    MapFilename = Tests\\Level.lws\n    ConfigRoot = Tests\n" + keys);
    RaceSetup_SetTrackConfig("Tests\\Level.cfg", 0);
    SetUpKarts(kKart, karts, computer);
    // The capture must be ended before another starts, since GoogleTest allows one stderr capture
    // at a time.
    testing::internal::CaptureStderr();  // no racing line on a test level
    TruckMain_Init(nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(TruckMain_GetQuit(), 0u);
}

// A null list compiles every sample object, an empty one none of them; the configs from the build
// folder are compiled either way. The samples come last, so where both folders have a file of the
// same name, the sample is compiled second to that name.
void RaceWorldTest::CompileTrackObjects(const std::vector<std::string>* objects) {
    const fs::path samples = fs::path(ORX_SOURCE_DIR) / "data/Tracks/Objects";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(ORX_BINARY_DIR) / "track-configs/Tracks/Objects"))
        files.push_back(entry.path());
    if (objects) {
        for (const std::string& name : *objects) files.push_back(samples / (name + ".cfg"));
    } else {
        for (const auto& entry : fs::directory_iterator(samples)) files.push_back(entry.path());
    }
    for (const fs::path& file : files) {
        std::string error;
        ASSERT_TRUE(Cfbc_Compile(file.string(), "Tracks\\Objects\\" + file.filename().string(), ".", &error))
            << error;
    }
}

void RaceWorldTest::StartSampleTrack(const std::string& track, u32 karts, bool computer,
                                     const std::vector<std::string>& objects) {
    CopySampleTrack(track);
    CompileTrackObjects(&objects);
    // Fills race 0 only, so a cup test can set race 1 beforehand.
    RaceSetup_SetTrackConfig(("Tracks\\" + track + "\\" + track + ".cfg").c_str(), 0);
    SetUpKarts(kKart, karts, computer);
    TruckMain_Init(nullptr);
    ASSERT_EQ(TruckMain_GetQuit(), 0u);
    ASSERT_EQ(TruckMain_GetState()->trackFailed, 0u);
}

// Objects carry only the hash of their name, so it is taken from the description, which must be
// loaded by then. Look the object up again after TruckMain_NextRace, which loads the track afresh.
GameObject* RaceWorldTest::SceneObject(const std::string& name) {
    struct Search {
        u32 hash;
        GameObject* found;
    } search = {ObjectDesc_Find(name.c_str()) ? ObjectDesc_Find(name.c_str())->nameHash : 0, nullptr};
    BlockPool_Iterate(
        TruckMain_GetScenePool(),
        [](void* block, void* arg) -> u32 {
            auto* s = static_cast<Search*>(arg);
            auto* object = static_cast<GameObject*>(block);
            if (object->nameHash != s->hash) return 0;
            s->found = object;
            // A nonzero result ends the iteration, so the first match is returned.
            return 1;
        },
        &search);
    return search.found;
}

Vector3d RaceWorldTest::PositionOf(GameObject* object) {
    Vector3d p;
    // Brings the world transform up to date before it is read.
    FrameNode_UpdateWorld(object->frame);
    FrameNode_GetWorldPosition(object->frame, &p);
    return p;
}

// Moves scene objects and physics only; Players_Update is left to RaceFrames.
void RaceWorldTest::Step(f32 dt) {
    Game_SetFrameTime(dt);
    Object_UpdatePool(TruckMain_GetScenePool(), dt);
    Physics_StepWorld(world, dt);
}

void RaceWorldTest::RaceFrames(f32 seconds, f32 dt) {
    Game_SetFrameTime(dt);
    // The margin absorbs rounding in the summed time: for 0.1 seconds at 0.02, five frames may add
    // up to slightly under 0.1, and a sixth would run without it.
    for (f32 t = 0.0f; t < seconds - 1e-4f; t += dt) {
        Object_UpdatePool(TruckMain_GetScenePool(), dt);
        Players_Update();
        Physics_StepWorld(world, dt);
    }
}
