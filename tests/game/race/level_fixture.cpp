/*
 * Brings up the engine for a test in a temporary folder, takes it down again with a check for
 * leaked frame nodes, and writes the track files a race loads. Configurations are compiled from
 * text, while scenes are written as plain LightWave text under Data.
 */
#include "level_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/blockpool.h"
#include "engine/core/config.h"
#include "engine/core/datacache.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padmap.h"
#include "game/frontend/racesetup.h"
#include "engine/objects/gameobject.h"
#include "game/race/racingline.h"
#include "game/race/truckmain.h"
#include "support/started_engine.h"
#include "tools/cfbc/compile.h"

namespace fs = std::filesystem;

void LevelTest::SetUp() {
    TempFolderTest::SetUp();
    ASSERT_TRUE(StartEngineAndFileSystem(EnginePlugins()));
    Cache_Init(0);
    ASSERT_NE(FrameNode_Init(), nullptr);
    Cfg_Init();
    Scene_Init();
    GameState_Clear();
    RaceSetup_Reset();
    PadMap_Init();  // no input devices: no pad presses
    RaceSetup_SetGameType(GAMETYPE_SINGLE_RACE);
    Game_SetLapCount(3);
}

void LevelTest::TearDown() {
    // The race goes first, then the racing line, objects and scene, so that their frame nodes are
    // given back before the count below.
    TruckMain_Shutdown(nullptr);
    EXPECT_EQ(TruckMain_GetState(), nullptr);
    RacingLine_Free();
    Object_ShutdownPools();
    Scene_Shutdown();
    // Everything the race made is gone again.
    EXPECT_EQ(BlockPool_Count(FrameNode_GetPool()), 0u);
    // The count above reads the frame node pool, so it is taken while the frame nodes are still
    // up.
    FrameNode_Shutdown();
    StopEngineAndFileSystem();
    TempFolderTest::TearDown();
}

void LevelTest::WriteTrackConfig(const std::string& logicalName, const std::string& keys) {
    MakeFile("track.cfg", "TrackConfig\n" + keys);
    std::string error;
    // A failed assertion returns only from this helper; the calling test runs on unless it checks
    // for the failure.
    ASSERT_TRUE(Cfbc_Compile("track.cfg", logicalName, ".", &error)) << error;
}

void LevelTest::WriteScene(const std::string& logicalName, const std::vector<Marker>& markers) {
    std::string text = "LWSC\r\n1\r\n\r\nFirstFrame 1\r\nLastFrame 60\r\nFramesPerSecond 30\r\n\r\n";
    for (const Marker& m : markers) {
        char motion[128];
        // One key of nine channels: position, rotation, scale. A marker at 0, 0.5, 0 gives "0 0.5
        // 0 0 0 0 1 1 1". The name stays out of the fixed buffer, so its length does not matter.
        std::snprintf(motion, sizeof motion, "  %g %g %g 0 0 0 1 1 1\r\n", m.x, m.y, m.z);
        text += "AddNullObject " + m.name + "\r\nShowObject 6 3\r\nObjectMotion (unnamed)\r\n  9\r\n  1\r\n" + motion +
                "  0 0 0 0 0\r\nEndBehavior 1\r\n\r\n";
    }
    // A track scene lights its level: a race is not run in the dark.
    text += "AmbientColor 255 255 255\r\nAmbIntensity 0.25\r\n";
    // Tracks\Meadow\Meadow.lws becomes Data/Tracks/Meadow/Meadow.lws on the host.
    std::string host = "Data/" + logicalName;
    for (char& c : host)
        if (c == '\\') c = '/';
    MakeFile(host, text);
}

void LevelTest::CopySampleTrack(const std::string& name) {
    const fs::path built = fs::path(ORX_BINARY_DIR);
    const std::string logical = "Tracks\\" + name + "\\" + name;
    MakeFile("Data/Tracks/" + name + "/" + name + ".lws",
             HostContents((built / "game/Data/Tracks" / name / (name + ".lws")).string()));
    std::string error;
    ASSERT_TRUE(Cfbc_Compile((built / "track-configs/Tracks" / name / (name + ".cfg")).string(), logical + ".cfg", ".",
                             &error))
        << error;
}
