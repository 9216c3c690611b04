// The sample content in the built game folder: every track configuration,
// object description and vehicle configuration compiles, and the files they
// name are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/config.h"
#include "support/started_engine.h"

namespace {

class SampleGameFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(ORX_BINARY_DIR "/game");
        ASSERT_TRUE(StartEngineAndFileSystem());
        Cfg_Init();
    }
    void TearDown() override {
        StopEngineAndFileSystem();
        std::filesystem::current_path(previous_);
    }

    // The value of a key of the configuration's current section, which
    // must name a file of the data tree.
    static void ExpectFileOf(ConfigFile* cfg, const char* key) {
        char value[260];
        ASSERT_TRUE(Cfg_GetString(cfg, key, value, sizeof value)) << key;
        EXPECT_TRUE(Fs_FileExists(value)) << key << " = " << value;
    }

    std::filesystem::path previous_;
};

}  // namespace

TEST_F(SampleGameFolder, TracksNameTheirScenesSkiesAndObjects) {
    for (const char* track : {"Meadow", "Canyon", "Crossway", "Glacier"}) {
        SCOPED_TRACE(track);
        const std::string name = std::string("Tracks\\") + track + "\\" + track + ".cfg";
        ConfigFile* cfg = Cfg_Open(name.c_str());
        ASSERT_NE(cfg, nullptr);
        Cfg_SetSection(cfg, "TrackConfig");
        ExpectFileOf(cfg, "MapFilename");
        ExpectFileOf(cfg, "SkyDome");
        Cfg_SetSection(cfg, "MiniMap");
        for (const char* key : {"Lws", "Mesh0", "Mesh1", "Mesh2", "Mesh3"}) ExpectFileOf(cfg, key);
        Cfg_SetSection(cfg, "TrackConfig");
        f32 fog[3];
        EXPECT_TRUE(Cfg_GetVector3(cfg, "FogColourRGB", fog));
        char root[260];
        ASSERT_TRUE(Cfg_GetString(cfg, "ConfigRoot", root, sizeof root));
        Cfg_Close(cfg);
        // The descriptions of the scene's nodes: the track itself (and as
        // the night draws it), the pick-ups and the props of every theme.
        for (const std::string& base : {std::string(track), std::string(track) + "Lit", std::string("pickup"),
                                       std::string("Cone"), std::string("Crate")}) {
            ConfigFile* description = Cfg_Open((std::string(root) + "\\" + base + ".cfg").c_str());
            ASSERT_NE(description, nullptr) << base;
            Cfg_SetSection(description, "Object");
            Cfg_SetSubSection(description, "Description");
            ExpectFileOf(description, "VisualModel");
            Cfg_Close(description);
        }
    }
}

TEST_F(SampleGameFolder, EveryKartHasAConfigurationInEachClass) {
    for (const char* engineClass : {"50cc", "100cc", "150cc"})
        for (const char* kart : {"Blaze", "Comet", "Fern", "Sunny"}) {
            SCOPED_TRACE(std::string(engineClass) + " " + kart);
            const std::string name = std::string("Vehicles\\Config\\") + engineClass + "\\" + kart + ".cfg";
            ConfigFile* cfg = Cfg_Open(name.c_str());
            ASSERT_NE(cfg, nullptr);
            Cfg_SetSection(cfg, "VhRaycastVehicle");
            Cfg_SetSubSection(cfg, "General");
            for (const char* key : {"VehicleLws", "FrontEndLws", "ChassisP", "Wheel0V", "Wheel3P"})
                ExpectFileOf(cfg, key);
            // The chassis is seen through its animated scene, named without
            // the scene's extension.
            char chassis[260];
            ASSERT_TRUE(Cfg_GetString(cfg, "ChassisV", chassis, sizeof chassis));
            EXPECT_TRUE(Fs_FileExists((std::string(chassis) + ".lws").c_str())) << chassis;
            Cfg_Close(cfg);
        }
}
