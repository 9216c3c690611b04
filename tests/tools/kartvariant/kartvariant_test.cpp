// The computer drivers' karts made from a kart's configuration and the class
// settings.
#include <gtest/gtest.h>

#include "tools/kartvariant/kartvariant.h"

namespace {

// A kart with uneven grip (1.2 and 1.1) and drive on wheels 2 and 3 only, so that evening out
// either one shows. Comments stand both above the root node and inside a section because the two
// are treated differently.
constexpr const char* kKart =
    "# Pip in the 50cc class: light and quick to turn.\n"
    "# Coordinate system 6.\n"
    "VHRaycastVehicle\n"
    "    General\n"
    "        Name = Pip\n"
    "    Wheel\n"
    "        Wheel0Friction = 1.2\n"
    "        Wheel1Friction = 1.2\n"
    "        Wheel2Friction = 1.1\n"
    "        Wheel3Friction = 1.1\n"
    "    Engine\n"
    "        # the pull of the engine\n"
    "        Torque = 40\n"
    "        TorqueMinimumRPM = 0.6\n"
    "        AbsoluteMaxSpeed = 90\n"
    "    Transmission\n"
    "        Wheel0TorqueRatio = 0\n"
    "        Wheel1TorqueRatio = 0\n"
    "        Wheel2TorqueRatio = 0.5\n"
    "        Wheel3TorqueRatio = 0.5\n";

// The kart's own text with the computer's engine, top speed, grip and the
// engine's torque shared by all four wheels, under a heading of its own;
// nothing else changes.
TEST(KartVariant, ScalesTheEngineSetsTheTopSpeedAndEvensTheGripAndTheDrive) {
    std::vector<ComputerClass> classes;
    std::string error, variant;
    // The settings text has a comment line and a trailing comment; neither may become a class or
    // an extra value.
    ASSERT_TRUE(KartVariant_ReadClasses("# class torque topspeed\n50cc 2.5 66\n100cc 1.25 70 # faster\n", &classes,
                                        &error))
        << error;
    ASSERT_EQ(classes.size(), 2u);
    const ComputerClass* c = KartVariant_FindClass(classes, "50cc");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(KartVariant_Make(kKart, *c, &variant, &error)) << error;
    // The source's own heading, everything above the root node, is dropped, since it describes the
    // kart as it was before the change.
    EXPECT_EQ(variant.find("light and quick"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the new heading. "Pip" comes from the Name key and "50cc" from the class.
    EXPECT_EQ(variant.rfind("# Pip as a computer drives it in the 50cc class", 0), 0u);
    const std::string body = variant.substr(variant.find("VHRaycastVehicle"));
    // Torque is scaled, 40 x 2.5 = 100, while the top speed is replaced, 90 by 66, and its line
    // now follows Torque. The wheels end at a friction of 1.2, the higher of the two values. The
    // torque ratios add up to 1 before and after: 0 + 0 + 0.5 + 0.5 becomes four times 0.25. The
    // comment inside the engine section survives.
    EXPECT_EQ(body,
              "VHRaycastVehicle\n"
              "    General\n"
              "        Name = Pip\n"
              "    Wheel\n"
              "        Wheel0Friction = 1.2\n"
              "        Wheel1Friction = 1.2\n"
              "        Wheel2Friction = 1.2\n"
              "        Wheel3Friction = 1.2\n"
              "    Engine\n"
              "        # the pull of the engine\n"
              "        Torque = 100\n"
              "        AbsoluteMaxSpeed = 66\n"
              "        TorqueMinimumRPM = 0.6\n"
              "    Transmission\n"
              "        Wheel0TorqueRatio = 0.25\n"
              "        Wheel1TorqueRatio = 0.25\n"
              "        Wheel2TorqueRatio = 0.25\n"
              "        Wheel3TorqueRatio = 0.25\n");
}

// Settings or a kart that cannot make a variant are refused with the reason.
TEST(KartVariant, RefusesWhatItCannotRead) {
    // The first four cases fail while the class settings are read: a missing, negative,
    // non-numeric or surplus value. Comment lines count towards the line number. The last two have
    // good settings and fail in KartVariant_Make, for want of a name or of an engine torque.
    const struct {
        const char* classes;
        const char* kart;
        const char* error;
    } cases[] = {
        {"50cc 2.5\n", kKart, "line 1: expected CLASS TORQUE TOPSPEED"},
        {"# fine\n50cc 2.5 -3\n", kKart, "line 2: expected CLASS TORQUE TOPSPEED"},
        {"50cc fast 66\n", kKart, "line 1: expected CLASS TORQUE TOPSPEED"},
        {"50cc 2.5 66 1\n", kKart, "line 1: expected CLASS TORQUE TOPSPEED"},
        {"50cc 2.5 66\n", "VHRaycastVehicle\n    Engine\n        Torque = 40\n", "names no kart"},
        {"50cc 2.5 66\n", "VHRaycastVehicle\n    General\n        Name = Pip\n", "no engine \"Torque\""},
    };
    for (const auto& c : cases) {
        std::vector<ComputerClass> classes;
        std::string error, variant;
        // The second step runs only when the first gave a class, which also keeps classes[0]
        // within bounds.
        if (KartVariant_ReadClasses(c.classes, &classes, &error) && !classes.empty()) {
            EXPECT_FALSE(KartVariant_Make(c.kart, classes[0], &variant, &error)) << c.classes;
        }
        // Both steps report through the same string, so one check serves either. Had nothing been
        // refused, it would be empty and the search would fail.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A refusal must leave the output text empty, with no half-made variant in it.
        EXPECT_TRUE(variant.empty());
    }
}

}  // namespace
