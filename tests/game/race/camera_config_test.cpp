/*
 * Checks how the camera settings are read from a vehicle configuration: text is compiled to a
 * file, loaded over a set of defaults, and the resulting fields are compared. The fixture fills in
 * the defaults before each test, so a key left out of the text shows up as an unchanged default.
 * The last argument of the load is the number of views, and the same compiled file is loaded with
 * 1 and with 2 to show that it changes which offset is used.
 */
#include "game/race/cameraconfig.h"

#include <gtest/gtest.h>

#include "engine/core/config.h"
#include "engine/platform/sound_fixture.h"
#include "tools/cfbc/compile.h"

namespace {

// Vehicle configurations compiled into a temporary game folder.
class CameraConfigTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        Cfg_Init();
        Camera_DefaultSettings(&settings);
    }
    // The text goes through source.cfg, overwritten by each call, and the result is stored under
    // the given name for the load to open. A failed assertion here leaves only this helper, so the
    // test goes on to its load.
    void Compile(const std::string& name, const std::string& text) {
        WriteFile("source.cfg", text);
        std::string error;
        ASSERT_TRUE(Cfbc_Compile("source.cfg", name, ".", &error)) << error;
    }
    CameraSettings settings;
};

TEST_F(CameraConfigTest, MissingKeysKeepTheirDefaults) {
    Compile("Bare.cfg", "VHRaycastVehicle\n    Camera\n");
    ASSERT_EQ(Camera_LoadSettings(&settings, "Bare.cfg", 1), 1u);
    // The table copies the fields as it is built, so it has to come after the load. Flags and
    // counts are cast to f32 to share one column with the real numbers.
    struct Case {
        const char* what;
        f32 value, expected;
    } cases[] = {
        {"Offset0 z", settings.offset[0].z, -8.0f},
        {"Offset2 y", settings.offset[2].y, 4.75f},
        {"InterestOffset1 z", settings.interestOffset[1].z, 0.5f},
        {"LinearSpeed0", settings.linearSpeed[0], 2.0f},
        {"LinearSpeed1", settings.linearSpeed[1], 10.0f},
        {"DropValue", settings.dropValue, 0.5f},
        {"DoPick0", static_cast<f32>(settings.doPick[0]), 1.0f},
        {"DoPick1", static_cast<f32>(settings.doPick[1]), 0.0f},
        {"Use2", static_cast<f32>(settings.use[2]), 1.0f},
        {"TiltAmount0", settings.tiltAmount[0], 0.0f},
        {"Simple", static_cast<f32>(settings.simple), 0.0f},
        {"rear view", static_cast<f32>(settings.rearViewEnabled), 1.0f},
        {"OffsetRear z", settings.rearOffset.z, 25.0f},
        {"InterestOffsetRear y", settings.rearInterestOffset.y, 3.0f},
        {"track cameras", static_cast<f32>(settings.trackCams.count), 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.value, c.expected) << c.what;
    // A file that isn't there gives 0, while the empty Camera block above still counts as a
    // successful load.
    EXPECT_EQ(Camera_LoadSettings(&settings, "Missing.cfg", 1), 0u);
}

TEST_F(CameraConfigTest, KeysAndTheTwoViewOffsets) {
    Compile("Kart.cfg",
            "VHRaycastVehicle\n"
            "    Camera\n"
            "        DisableRearCam = TRUE\n"
            "        Offset1 = 0, 2, -3\n"
            "        2PlayerOffset1 = 0, 6, -9\n"
            "        LinearSpeed2 = 4\n"
            "        DropValue1 = 0.25\n"
            "        DoPick2 = TRUE\n"
            "        Use0 = FALSE\n"
            "        Radius0 = 3\n"
            "        Simple = TRUE\n"
            "        OffsetRear = 1, 2, 3\n"
            "        TrackCam\n"
            "            NumCameras = 5\n"
            "            Cam1\n"
            "                InnerCircle = 8\n"
            "                OuterCircle = 12\n"
            "                TrackHeight = 3\n"
            "                TrackCamInterestOffset_Multi = 7\n"
            "            Cam3\n"
            "                OuterCircle = 20\n");
    ASSERT_EQ(Camera_LoadSettings(&settings, "Kart.cfg", 1), 1u);
    EXPECT_FLOAT_EQ(settings.offset[1].z, -3.0f);
    EXPECT_FLOAT_EQ(settings.linearSpeed[2], 4.0f);
    EXPECT_FLOAT_EQ(settings.dropValue, 0.25f);
    EXPECT_EQ(settings.doPick[2], 1u);
    EXPECT_EQ(settings.use[0], 0u);
    // The radius is kept squared: Radius0 = 3 is stored as 9.
    EXPECT_FLOAT_EQ(settings.radiusSquared[0], 9.0f);
    EXPECT_EQ(settings.simple, 1u);
    EXPECT_EQ(settings.rearViewEnabled, 0u);
    EXPECT_FLOAT_EQ(settings.rearOffset.x, 1.0f);
    // Only Cam1 has its InnerCircle: one preset, selected.
    EXPECT_EQ(settings.trackCams.count, 1u);
    // Cam numbers start at 1 and presets at 0, so this is Cam3, which has only an OuterCircle.
    EXPECT_EQ(settings.trackCams.presets[2].enabled, 0u);
    // The active preset is a pointer into the same settings object, so a plain copy of the
    // settings would still point at the original's presets.
    ASSERT_EQ(settings.trackCams.active, &settings.trackCams.presets[0]);
    EXPECT_FLOAT_EQ(settings.trackCams.active->maxDistance, 12.0f);
    EXPECT_FLOAT_EQ(settings.trackCams.active->lookMulti, 7.0f);

    CameraSettings twoViews;
    Camera_DefaultSettings(&twoViews);
    ASSERT_EQ(Camera_LoadSettings(&twoViews, "Kart.cfg", 2), 1u);
    // With two views 2PlayerOffset1 (0, 6, -9) takes the place of Offset1 (0, 2, -3).
    EXPECT_FLOAT_EQ(twoViews.offset[1].y, 6.0f);
    EXPECT_FLOAT_EQ(twoViews.offset[1].z, -9.0f);
}

}  // namespace
