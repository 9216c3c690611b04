// Karts built from their configurations, driven, damaged and refused.
#include "engine/physics/vehicle.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/blockpool.h"
#include "engine/objects/framenode.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "phvehicle/component/vehiclebrake.h"
#include "engine/scene/scene.h"
#include "phvehicle/component/vehiclesetups.h"
#include "phvehicle/vehicleframework.h"
#include "phvehicle/vehicleinstance.h"
#include "vehicle_fixture.h"

namespace {

// The logical name, with backslashes, that Configure compiles to and Load looks up. SampleText
// takes the same kart as a path with a slash.
const char* kComet = "Vehicles\\Config\\100cc\\Comet.cfg";

TEST_F(VehicleTest, EverySampleKartOfEveryClassIsBuilt) {
    for (const char* engineClass : {"50cc", "100cc", "150cc"}) {
        for (const char* kart : {"Comet", "Blaze", "Fern", "Sunny"}) {
            const std::string name = std::string(engineClass) + "/" + kart + ".cfg";
            const std::string logical = std::string("Vehicles\\Config\\") + engineClass + "\\" + kart + ".cfg";
            Configure(logical, SampleText(name));
            RaycastVehicle* vehicle = Load(logical);
            ASSERT_NE(vehicle, nullptr) << name;
            EXPECT_STREQ(Vehicle_GetName(vehicle), kart);
            EXPECT_EQ(vehicle->numWheels, 4u);
            EXPECT_GE(Vehicle_GetNumberOfGears(vehicle), 1u);
            for (u32 i = 0; i < 4; ++i) EXPECT_NE(Vehicle_GetWheelFrame(vehicle, i), nullptr);
            // Four wheels have the indices 0 to 3; the first index past them must give null rather
            // than read beyond the array.
            EXPECT_EQ(Vehicle_GetWheelFrame(vehicle, 4), nullptr);
            // The world has room for only four vehicles and the loops build twelve, so each kart
            // has to give its place back.
            Vehicle_Destroy(world, vehicle);
        }
    }
    EXPECT_EQ(BlockPool_Count(world->vehicles), 0u);
}

// A kart whose configuration names a camera scene finds its camera node and
// field of view there; one without a camera scene finds none.
TEST_F(VehicleTest, TheCameraSceneGivesTheCameraNode) {
    // A scene with one camera at (0, 1, -3) and a zoom factor of 2. It has to be on disk before
    // the kart that names it is loaded.
    std::ofstream("Data/Karts/Cam.lws") << "LWSC\n1\n\nFirstFrame 0\nLastFrame 1\nFrameStep 1\nFramesPerSecond 30\n\n"
                                           "ShowCamera 1 2\nCameraMotion (unnamed)\n  9\n  1\n  0 1 -3 0 0 0 1 1 1\n"
                                           "  0 0 0 0 0\nEndBehavior 1\nZoomFactor 2.0\n";
    const std::string sample = SampleText("100cc/Comet.cfg");
    Configure(kComet, sample);
    RaycastVehicle* plain = Load(kComet);
    ASSERT_NE(plain, nullptr);
    // Starts as null so that the check after the failed lookup can tell that no frame was handed
    // out.
    FrameNode* frame = nullptr;
    f32 fov = 0.0f;
    EXPECT_EQ(Vehicle_FindCameraNode(plain, &frame, &fov), nullptr);
    EXPECT_EQ(frame, nullptr);
    Vehicle_Destroy(world, plain);

    std::string withCamera = sample;
    const size_t line = withCamera.find("VehicleLws");
    ASSERT_NE(line, std::string::npos);
    // The search stops at the key itself, behind its indentation. The new line therefore takes
    // over that indentation, and the spaces after its newline indent VehicleLws again, so both
    // keys stay in the same section.
    withCamera.insert(line, "CameraLws = Karts\\Cam.lws\n        ");
    // Compiled over the same logical name, so this load must see the new text and not the first
    // kart's configuration.
    Configure(kComet, withCamera);
    RaycastVehicle* kart = Load(kComet);
    ASSERT_NE(kart, nullptr);
    EXPECT_NE(Vehicle_FindCameraNode(kart, &frame, &fov), nullptr);
    EXPECT_NE(frame, nullptr);
    // The field of view is 2 * atan(1 / zoom) in radians; a zoom of 2 gives about 0.927, or 53
    // degrees.
    EXPECT_NEAR(fov, 2.0f * std::atan(0.5f), 1e-5f);
    Vehicle_Destroy(world, kart);
}

// The rev counter's top is MaximumDisplayRPM where the engine names it, and
// the engine's MaximumRPM where it does not.
TEST_F(VehicleTest, TheRevCounterTopFallsBackToTheMaximumRpm) {
    const std::string sample = SampleText("100cc/Comet.cfg");
    // AbsoluteMaxSpeed is a key of the engine section, so a line inserted in front of it belongs
    // to the engine too.
    const size_t line = sample.find("AbsoluteMaxSpeed");
    ASSERT_NE(line, std::string::npos);
    struct Case {
        // The text to insert: nothing for the fallback, or a whole line with the indentation for
        // the key it pushes down.
        const char* key;
        f32 top;
    } cases[] = {{"", 7000.0f}, {"MaximumDisplayRPM = 8500\n        ", 8500.0f}};
    for (const Case& c : cases) {
        std::string text = sample;
        text.insert(line, c.key);
        Configure(kComet, text);
        RaycastVehicle* kart = Load(kComet);
        ASSERT_NE(kart, nullptr) << c.key;
        EXPECT_FLOAT_EQ(Vehicle_GetMaximumDisplayRpm(kart), c.top) << c.key;
        // The displayed top must not alter the engine's own limit, which stays at 7000 in both
        // cases.
        EXPECT_FLOAT_EQ(kart->maximumRpm, 7000.0f) << c.key;
        Vehicle_Destroy(world, kart);
    }
}

TEST_F(VehicleTest, TheSampleKartReadsItsKeys) {
    Configure(kComet, SampleText("100cc/Comet.cfg"));
    RaycastVehicle* v = Load(kComet);
    ASSERT_NE(v, nullptr);
    // Values with a unit are converted on reading: 28 degrees become about 0.489 radians.
    EXPECT_NEAR(Vehicle_GetMaxSteeringAngle(v), 28.0f * 3.14159265f / 180.0f, 1e-5f);  // "28 deg"
    // Miles per hour become metres per second, so 20 gives about 8.94.
    EXPECT_NEAR(Vehicle_GetMaxSpeedFullSteeringAngle(v), 20.0f * 0.44702727f, 1e-5f);  // "20 mph"
    EXPECT_FLOAT_EQ(Vehicle_GetMinimumRpm(v), 1000.0f);
    EXPECT_FLOAT_EQ(Vehicle_GetOptimumRpm(v), 4000.0f);
    EXPECT_FLOAT_EQ(v->maximumRpm, 7000.0f);
    EXPECT_EQ(v->setups.transmission->gearCount, 4);
    EXPECT_FLOAT_EQ(v->setups.transmission->gearRatio[2], 1.4f);
    // The key is spelled this way in the configuration. Its number counts from 1 and the array
    // from 0, so key 2 lands at index 1.
    EXPECT_FLOAT_EQ(v->setups.transmission->changeDownSpeed[1], 15.0f);  // "ChangdownSpeed2"
    EXPECT_EQ(v->autoReverse, 1);
    // The handbrake is set for each wheel: wheel 0 stays free and wheel 3 is braked.
    EXPECT_EQ(v->setups.brake->handbrake[0], 0);
    EXPECT_EQ(v->setups.brake->handbrake[3], 1);
    EXPECT_EQ(Vehicle_GetNumExhausts(v), 1u);
    EXPECT_EQ(Vehicle_GetNumEngines(v), 1u);
    EXPECT_NE(Vehicle_GetExhaustPosition(v, 0), nullptr);
    // The kart has one exhaust, so index 1 is already past the end and must give null.
    EXPECT_EQ(Vehicle_GetExhaustPosition(v, 1), nullptr);
    // The wheels hang from the axle tops, straight down.
    for (i32 i = 0; i < 4; ++i) {
        EXPECT_GT(v->setups.suspension->restLength[i], 0.0f);
        EXPECT_NEAR(v->setups.suspension->direction[i].y, -1.0f, 1e-4f);
    }
    EXPECT_EQ(v->mode, u32{VEHICLE_MODE_DRIVING});
    Vehicle_Destroy(world, v);
}

TEST_F(VehicleTest, MissingKeysTakeTheirDefaults) {
    // Only what a kart cannot do without.
    std::string text = SampleText("100cc/Comet.cfg");
    // An empty value makes WithKey drop the line, so the loader finds no such key.
    for (const char* key : {"MaxSteeringAngle", "MaxSpeedFullSteeringAngle", "MinimumRPM", "OptimumRPM", "MaximumRPM",
                            "Torque", "ClutchSlipRPM", "AutoReverse", "Wheel0ViscosityFriction", "NumberOfSkidPoints",
                            "Mass", "YawInertia", "SteerDecay", "AbsoluteMaxSpeed", "OtherVehicleCollisionDamage"})
        text = WithKey(text, key, "");
    // Appended sections add to those already in the text. AbsoluteMaxSpeed was removed above and
    // comes back as 90 to show that DisplayMaxSpeed follows it. Only wheel 1 gets a brake
    // viscosity of its own, so wheel 0 shows the fallback to its ordinary viscosity.
    text += "    Engine\n        AbsoluteMaxSpeed = 90\n    Wheel\n        Wheel1BrakeViscosityFriction = 0.9\n";
    Configure("Tests\\Plain.cfg", text);
    RaycastVehicle* v = Load("Tests\\Plain.cfg");
    ASSERT_NE(v, nullptr);
    // The values are read from the loaded kart when the table is built. The MaximumRPM default of
    // 6000 differs from the sample's 7000, which shows that the removed key no longer counts.
    struct Case {
        const char* what;
        f32 value;
        f32 expected;
    } cases[] = {
        {"MinimumRPM", v->minimumRpm, 1000.0f},
        {"OptimumRPM", v->optimumRpm, 4000.0f},
        {"MaximumRPM", v->maximumRpm, 6000.0f},
        {"MaximumDisplayRPM is MaximumRPM", v->maximumDisplayRpm, 6000.0f},
        {"Torque", v->setups.engine->torque, 800.0f},
        {"ClutchSlipRPM", v->setups.engine->clutchSlipRpm, 2000.0f},
        {"AbsoluteMaxSpeed (given)", v->absoluteMaxSpeed, 90.0f},
        {"DisplayMaxSpeed is AbsoluteMaxSpeed", v->displayMaxSpeed, 90.0f},
        {"Chassis Mass", v->setups.chassis->mass, 1000.0f},
        {"YawInertia", v->setups.raycast->yawInertia, 1.0f},
        {"Wheel0ViscosityFriction", v->wheelViscosity[0], 0.1f},
        {"Wheel0BrakeViscosityFriction is ViscosityFriction", v->wheelBrakeViscosity[0], 0.1f},
        {"Wheel1BrakeViscosityFriction (given)", v->wheelBrakeViscosity[1], 0.9f},
        {"DamageNRVCutoff", v->damageNrvCutoff, 10.0f},
        {"DamageNRVMultiplier", v->damageNrvMultiplier, 0.25f},
        {"OtherVehicleNRVCutoff", v->otherVehicleNrvCutoff, 5.0f},
        {"OtherVehicleCollisionDamage", v->otherVehicleCollisionDamage, 10.0f},
        {"camera 0 offset y", v->cameraOffsets[0][1], 5.0f},
        {"camera 0 offset z", v->cameraOffsets[0][2], -15.0f},
        {"camera 0 linear speed", v->cameraLinearSpeeds[0], 2.0f},
        {"camera 1 linear speed", v->cameraLinearSpeeds[1], 0.0f},
        {"damage multiplier", v->damageMultipliers[DAMAGE_REAR], 1.0f},
        {"health", v->damageHealth[DAMAGE_LEFT], 100.0f},
        {"steer decay", Vehicle_GetSteerDecay(v), 0.0f},
        {"skid points", static_cast<f32>(v->setups.framework->numberOfSkidPoints), 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.value, c.expected) << c.what;
    EXPECT_EQ(v->autoReverse, 1) << "AutoReverse defaults to on";
    EXPECT_EQ(v->cameraDoPick[0], 1);
    EXPECT_EQ(v->damageEnabled, 0u);
    const f32 point[3] = {0, 0, 5};
    EXPECT_FLOAT_EQ(Vehicle_ApplyDamage(v, point, 7.0f), 7.0f) << "no damage models: the amount passes through";
    Vehicle_Destroy(world, v);
}

TEST_F(VehicleTest, TheGearboxIsAutomaticWhenForced) {
    Configure("Tests\\Manual.cfg", WithKey(SampleText("100cc/Comet.cfg"), "ManualGearbox", "TRUE"));
    RaycastVehicle* manual = Load("Tests\\Manual.cfg");
    ASSERT_NE(manual, nullptr);
    // ManualGearbox is the only key changed and the plain sample has automatic reverse on, so the
    // manual gearbox is what turns it off.
    EXPECT_EQ(manual->autoReverse, 0);
    EXPECT_EQ(manual->setups.transmission->manualGearbox, 1);
    Vehicle_Destroy(world, manual);
    // The same compiled file is loaded again, so the flag alone accounts for the difference: it
    // overrides the configured gearbox and brings automatic reverse back.
    RaycastVehicle* forced = Load("Tests\\Manual.cfg", 1);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(forced->autoReverse, 1);
    EXPECT_EQ(forced->setups.transmission->manualGearbox, 0);
    Vehicle_Destroy(world, forced);
}

TEST_F(VehicleTest, FullPedalDrivesThroughTheGearsSteersAndTheHandbrakeStops) {
    Configure(kComet, SampleText("100cc/Comet.cfg"));
    RaycastVehicle* v = Load(kComet);
    ASSERT_NE(v, nullptr);
    Place(v, 0.0f, -300.0f);
    Drive(v, 1.0f, 0.0f, 0.0f, false);  // settle on the suspension
    // Each wheel must rest on the floor before the drive starts; a wheel in the air could not push
    // the kart.
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(Vehicle_GetWheelContactFlag(v, i), 1u) << i;
    EXPECT_EQ(Vehicle_GetWheelContactFlag(v, 4), 0u);
    f32 normal[3] = {};
    Vehicle_GetWheelContactNormal(v, 2, normal);
    EXPECT_NEAR(normal[1], 1.0f, 1e-3f);
    u32 highestGear = 0;
    // 250 frames of 0.02 s make 5 s. They are run one at a time so that the highest gear is caught
    // even if the gearbox changes down again later.
    for (int i = 0; i < 250; ++i) {
        // A negative pedal drives forwards, so -1 is full throttle.
        Drive(v, kFrame, 0.0f, -1.0f, false);
        highestGear = std::max(highestGear, Vehicle_GetCurrentGear(v));
    }
    const f32 mph = Vehicle_GetSpeedMph(v);
    EXPECT_GT(mph, 25.0f) << "5 s at full pedal";
    EXPECT_LT(mph, 90.0f);
    EXPECT_GE(highestGear, 3u);
    EXPECT_GT(Vehicle_GetEngineValue(v), 1000.0f);
    f32 p[3];
    Physics_GetPosition(Vehicle_GetChassisBody(v), p);
    EXPECT_NEAR(p[0], 0.0f, 1.0f) << "straight ahead";
    // The kart started at z = -300 facing +z, so it must have covered more than 30 units.
    EXPECT_GT(p[2], -300.0f + 30.0f);
    // Steering turns the kart.
    Vector3d before;
    Vector3d up;
    // The call fills in both axes, but only the forward one is compared below.
    FrameNode_GetWorldAxes(Vehicle_GetRootFrame(v), &before, &up);
    Drive(v, 1.0f, 1.0f, -0.5f, false);
    Vector3d after;
    FrameNode_GetWorldAxes(Vehicle_GetRootFrame(v), &after, &up);
    // The dot product of two unit vectors is the cosine of the angle between them, so below 0.95
    // the kart has turned by more than about 18 degrees.
    EXPECT_LT(Vector3d_Dot(&before, &after), 0.95f) << "heading changed";
    // The handbrake brings it to rest.
    Drive(v, 6.0f, 0.0f, 0.0f, true);
    // 0.25 is also the speed below which the handbrake stops a kart dead, as the crawl test shows.
    EXPECT_LT(Speed(v), 0.25f);
    Vehicle_Destroy(world, v);
}

// A wheel's contact value is what its tyre slides: nothing while the kart
// coasts straight, and on the locked rear wheels of a fast handbrake turn
// enough between the four for the skid sound's threshold (50).
TEST_F(VehicleTest, AWheelsContactValueIsItsSkid) {
    Configure(kComet, SampleText("100cc/Comet.cfg"));
    RaycastVehicle* v = Load(kComet);
    ASSERT_NE(v, nullptr);
    Place(v, 0.0f, -300.0f);
    Drive(v, 1.0f, 0.0f, 0.0f, false);
    // Half throttle builds up speed. The half second without pedal that follows takes the drive
    // off the wheels, so that no slip from the engine remains when the values are read.
    Drive(v, 3.0f, 0.0f, -0.5f, false);
    Drive(v, 0.5f, 0.0f, 0.0f, false);
    // Compared exactly: a rolling wheel must report zero, not merely a small value.
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(Vehicle_GetWheelContactValue(v, i), 0.0f) << i;
    f32 most = 0.0f;
    // One second of full steering with the handbrake on, sampled in every frame because the skid
    // rises and fades.
    for (int i = 0; i < 50; ++i) {
        Drive(v, kFrame, 1.0f, 0.0f, true);
        f32 total = 0.0f;
        // The threshold applies to the four wheels together, so they are summed within a frame
        // before the peak is taken.
        for (u32 w = 0; w < 4; ++w) total += Vehicle_GetWheelContactValue(v, w);
        most = std::max(most, total);
    }
    EXPECT_GT(most, 50.0f);
    // An index past the last wheel gives 0.
    EXPECT_EQ(Vehicle_GetWheelContactValue(v, 4), 0.0f);
    Vehicle_Destroy(world, v);
}

TEST_F(VehicleTest, TheHandbrakeStopsACrawlDeadAndSwapsTheWheelViscosityOnce) {
    // Wheel 2 gets two clearly different values, 0.05 when rolling and 2.5 when braked, so each
    // swap can be read from the setup. The second key goes into an appended Wheel section.
    Configure(kComet, WithKey(SampleText("100cc/Comet.cfg"), "Wheel2ViscosityFriction", "0.05") +
                          "    Wheel\n        Wheel2BrakeViscosityFriction = 2.5\n");
    RaycastVehicle* v = Load(kComet);
    ASSERT_NE(v, nullptr);
    Place(v, 0.0f, 0.0f);
    PhysicsBody* chassis = Vehicle_GetChassisBody(v);
    // The two speeds lie on either side of the 0.25 limit: 0.2 is stopped and 0.3 is not.
    for (f32 speed : {0.2f, 0.3f}) {
        const f32 velocity[3] = {0, 0, speed};
        Physics_SetLinearVelocity(chassis, velocity);
        Vehicle_SetInput(v, 0.0f, 0.0f, true, false);
        // No frame has been stepped since the speed was set, so the stop happens inside
        // Vehicle_SetInput itself.
        EXPECT_EQ(Speed(v) == 0.0f, speed < 0.25f) << speed;
        // Letting go makes the press in the next round a new one and puts the rolling viscosity
        // back.
        Vehicle_SetInput(v, 0.0f, 0.0f, false, false);
    }
    EXPECT_FLOAT_EQ(v->setups.wheels->viscosityFriction[2], 0.05f);
    Vehicle_SetInput(v, 0.0f, 0.0f, true, false);
    EXPECT_FLOAT_EQ(v->setups.wheels->viscosityFriction[2], 2.5f);
    v->setups.wheels->viscosityFriction[2] = 7.0f;  // a second press does not apply it again
    Vehicle_SetInput(v, 0.0f, 0.0f, true, false);
    EXPECT_FLOAT_EQ(v->setups.wheels->viscosityFriction[2], 7.0f);
    Vehicle_SetInput(v, 0.0f, 0.0f, false, false);
    // The release restores the configured value, not the 7 that was in place when the handbrake
    // was let go.
    EXPECT_FLOAT_EQ(v->setups.wheels->viscosityFriction[2], 0.05f);
    Vehicle_Destroy(world, v);
}

TEST_F(VehicleTest, ParkedKartsHoldStillAndDriveAgain) {
    Configure(kComet, SampleText("100cc/Comet.cfg"));
    RaycastVehicle* v = Load(kComet);
    ASSERT_NE(v, nullptr);
    Place(v, 0.0f, 0.0f);
    // Parking pins the wheel bodies as well as the chassis; both are checked below.
    Vehicle_SetMode(world, v, VEHICLE_MODE_PARKED);
    EXPECT_EQ(Physics_IsPinned(Vehicle_GetChassisBody(v)), 1u);
    EXPECT_EQ(Physics_IsPinned(v->wheelBodies[3]), 1u);
    Vehicle_SetMode(world, v, VEHICLE_MODE_PARKED);  // the same mode: nothing
    // A full second at full throttle must not move a pinned kart.
    Drive(v, 1.0f, 0.0f, -1.0f, false);
    EXPECT_EQ(Vehicle_GetSpeedMph(v), 0.0f);
    Vehicle_SetMode(world, v, VEHICLE_MODE_DRIVING);
    EXPECT_EQ(Physics_IsPinned(Vehicle_GetChassisBody(v)), 0u);
    // Driving away shows that the pins are gone and that the kart was not left asleep.
    Drive(v, 2.0f, 0.0f, -1.0f, false);
    EXPECT_GT(Vehicle_GetSpeedMph(v), 5.0f);
    // Limits of 0 re-apply the configured steering.
    Vehicle_SetSteeringLimits(v, 0.0f, 0.0f);
    EXPECT_NEAR(v->setups.steering->maxSteeringAngle, Vehicle_GetMaxSteeringAngle(v), 1e-6f);
    // 0.4 radians is about 23 degrees, less than the configured 28. The limit goes into the live
    // steering setup only, so that a later call with zeros can bring the configured one back.
    Vehicle_SetSteeringLimits(v, 0.4f, 50.0f);
    EXPECT_FLOAT_EQ(v->setups.steering->maxSteeringAngle, 0.4f);
    EXPECT_NEAR(Vehicle_GetMaxSteeringAngle(v), 28.0f * 3.14159265f / 180.0f, 1e-5f) << "the configured value stays";
    Vehicle_Destroy(world, v);
}

TEST_F(VehicleTest, HitsLandInTheirDamageZones) {
    // The layout scene stands in for a damage model with keys.
    std::string text = SampleText("100cc/Comet.cfg") + "    Damage\n";
    // Only these three zones get a model. The right side is left without one but has a multiplier,
    // which covers the zone that scales damage and loses no health.
    for (const char* zone : {"DamageFront", "DamageRear", "DamageLeft"})
        text += std::string("        ") + zone + " = Karts\\Comet\\Kart.lws\n";
    text += "        DamageRearMultiplier = 2\n        DamageRightMultiplier = 0.5\n";
    Configure(kComet, text);
    RaycastVehicle* v = Load(kComet);
    ASSERT_NE(v, nullptr);
    // Naming damage models switches damage on; the kart without any had 0 here.
    ASSERT_EQ(v->damageEnabled, 1u);
    // The kart's frame at the origin facing +z; its left is -x.
    struct Case {
        f32 point[3];
        u32 zone;
    } zones[] = {
        {{0, 0, 5}, DAMAGE_FRONT},       {{0, 0, -5}, DAMAGE_REAR},        {{-5, 0, 0}, DAMAGE_LEFT},
        {{5, 0, 0}, DAMAGE_RIGHT},       {{-5, 0, 5}, DAMAGE_LEFT_FRONT},  {{5, 0, -5}, DAMAGE_RIGHT_REAR},
        {{0, 0, 0}, DAMAGE_FRONT},
    };
    // Points on a diagonal fall into the corner zones, such as (-5, 0, 5) into left front. The
    // kart's own origin has no direction and counts as front.
    for (const Case& c : zones) EXPECT_EQ(Vehicle_GetDamageZone(v, c.point), c.zone) << c.point[0] << "," << c.point[2];
    const f32 ahead[3] = {0, 0, 5};
    // The front has no multiplier of its own, so 15 stays 15 and its health falls from 100 to 85.
    EXPECT_FLOAT_EQ(Vehicle_ApplyDamage(v, ahead, 15.0f), 15.0f);
    EXPECT_FLOAT_EQ(v->damageHealth[DAMAGE_FRONT], 85.0f);
    const f32 behind[3] = {0, 0, -5};
    // The rear multiplier of 2 turns 15 into 30. The scaled amount is both returned and taken from
    // the health, which leaves 70.
    EXPECT_FLOAT_EQ(Vehicle_ApplyDamage(v, behind, 15.0f), 30.0f);
    EXPECT_FLOAT_EQ(v->damageHealth[DAMAGE_REAR], 70.0f);
    // A zone without a model scales the damage and keeps its health.
    const f32 right[3] = {5, 0, 0};
    // The right multiplier of 0.5 still applies and turns 10 into 5.
    EXPECT_FLOAT_EQ(Vehicle_ApplyDamage(v, right, 10.0f), 5.0f);
    EXPECT_FLOAT_EQ(v->damageHealth[DAMAGE_RIGHT], 100.0f);
    // Without a point there is no zone, so the amount comes back unscaled.
    EXPECT_FLOAT_EQ(Vehicle_ApplyDamage(v, nullptr, 10.0f), 10.0f);
    // Every damaged zone gains 20 but never goes above 100: the front goes from 85 to 100, not
    // 105, and the rear from 70 to 90.
    Vehicle_RecoverDamage(v, 20.0f);
    EXPECT_FLOAT_EQ(v->damageHealth[DAMAGE_FRONT], 100.0f);
    EXPECT_FLOAT_EQ(v->damageHealth[DAMAGE_REAR], 90.0f);
    // A level overwrites the health of every zone, including those without a model.
    Vehicle_SetDamageLevel(v, 2);
    for (f32 health : v->damageHealth) EXPECT_FLOAT_EQ(health, 40.0f);
    LwsScene* slots[VEHICLE_DAMAGE_ZONES];
    // Fills one slot for each zone and leaves null where the zone has no model.
    Vehicle_GetDamageSlotNodes(v, slots, root);
    EXPECT_NE(slots[DAMAGE_FRONT], nullptr);
    EXPECT_EQ(slots[DAMAGE_RIGHT], nullptr);
    // The scenes belong to the caller and are freed here; the empty slots are passed on as null.
    for (LwsScene* slot : slots) Scene_Free(slot);
    Vehicle_Destroy(world, v);
}

TEST_F(VehicleTest, TheSecondBuildReadsTheBodyCache) {
    Configure(kComet, SampleText("100cc/Comet.cfg"));
    // The first build works from the models and leaves the body cache behind, which must outlast
    // the kart.
    RaycastVehicle* first = Load(kComet);
    ASSERT_NE(first, nullptr);
    Vehicle_Destroy(world, first);
    // Without its models only the cache can give the kart its bodies.
    std::filesystem::remove("Data/Karts/Comet/Chassis.lwo");
    // Only the copies in the temporary folder are deleted, so other tests still find the models.
    std::filesystem::remove("Data/Karts/Comet/Wheel.lwo");
    RaycastVehicle* second = Load(kComet);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(Vehicle_GetChassisBody(second), nullptr);
    Vehicle_Destroy(world, second);
}

TEST_F(VehicleTest, ConfigurationsThatCannotDriveAreRefused) {
    const std::string comet = SampleText("100cc/Comet.cfg");
    std::string oneAxle = comet;
    // Moves wheels 2 and 3 to axle 0, so that all four wheels hang on one axle.
    for (const char* key : {"Wheel2AttachedToAxle", "Wheel3AttachedToAxle"}) oneAxle = WithKey(oneAxle, key, "0");
    // Each text breaks one rule of an otherwise sound kart, so a refusal can be traced to it. The
    // engine speeds must rise strictly: an optimum of 1000 equals the minimum, and a maximum of
    // 3000 lies below the optimum of 4000. An empty value removes the Wheel3P line altogether.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"no wheels", WithKey(comet, "NumberOfWheels", "0")},
        {"five wheels", WithKey(comet, "NumberOfWheels", "5")},
        {"negative wheels", WithKey(comet, "NumberOfWheels", "-1")},
        {"no gears", WithKey(comet, "NumberOfGears", "0")},
        {"negative gears", WithKey(comet, "NumberOfGears", "-3")},
        {"negative EVCs", WithKey(comet, "NumberOfEVCs", "-1")},
        {"one axle", oneAxle},
        {"equal RPMs", WithKey(comet, "OptimumRPM", "1000")},
        {"unordered RPMs", WithKey(comet, "MaximumRPM", "3000")},
        {"coordinate system 12", WithKey(comet, "CoordinateSystem", "12")},
        {"zero wheel radius", WithKey(comet, "Wheel1Radius", "0")},
        {"no layout scene", WithKey(comet, "VehicleLws", "Karts\\Comet\\Missing.lws")},
        {"no chassis model", WithKey(comet, "ChassisP", "Karts\\Comet\\Missing.lwo")},
        {"no wheel model", WithKey(comet, "Wheel3P", "")},
    };
    // Refusals are reported on the error stream, which is caught here so that its text can be
    // checked.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        Configure("Tests\\Refused.cfg", c.text);
        EXPECT_EQ(Load("Tests\\Refused.cfg"), nullptr) << c.what;
        // A refused kart must give back all it had taken, however far the build got. The vehicle
        // pool has only four places, so blocks left behind would soon fill it and later cases
        // would fail for the wrong reason.
        EXPECT_EQ(BlockPool_Count(world->vehicles), 0u) << c.what;
        EXPECT_EQ(BlockPool_Count(world->bodies), 1u) << c.what << ": only the floor";
    }
    // Nothing was ever compiled under this name, so the file itself is missing.
    EXPECT_EQ(Load("Tests\\Missing.cfg"), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    // The report has to name both the key at fault and the configuration, or nobody could find the
    // mistake.
    EXPECT_NE(log.find("NumberOfWheels"), std::string::npos) << log;
    EXPECT_NE(log.find("Tests\\Refused.cfg"), std::string::npos) << log;
    // The sound kart is built after all of them.
    Configure(kComet, comet);
    // Shows that the refusals left nothing behind in the world that hinders a good kart.
    RaycastVehicle* v = Load(kComet);
    ASSERT_NE(v, nullptr);
    Vehicle_Destroy(world, v);
}

TEST_F(VehicleTest, AWorldWithNoRoomForTheKartsBodiesRefusesItAloud) {
    Configure(kComet, SampleText("100cc/Comet.cfg"));
    // The chassis and its four wheels need five entries of the simulated
    // list (the floor holds one): leave room for none, then for the chassis
    // alone.
    std::vector<PhysicsBody*> fillers;
    // Adds balls until the simulated list refuses one. The list holds 32 and the body pool 64, so
    // the list is full first and the pool still has room for the kart's own bodies.
    for (;;) {
        PhysicsBody* filler = Physics_CreateSphereBody(world, 0.5f, 1.0f);
        ASSERT_NE(filler, nullptr);
        if (!Physics_SetBodySimulated(world, filler, true)) {
            // The refused ball is in no list but still holds a pool block, so it is destroyed to
            // keep the counts below exact.
            Physics_DestroyBody(world, filler);
            break;
        }
        fillers.push_back(filler);
    }
    // The last step frees five entries by index, so at least five fillers must exist.
    ASSERT_GE(fillers.size(), 5u);
    for (int room : {0, 1}) {
        // The second round frees one entry: the chassis gets in, the first wheel does not, and the
        // build has to undo a kart that is partly in the world.
        for (int i = 0; i < room; ++i) Physics_SetBodySimulated(world, fillers[i], false);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Load(kComet), nullptr) << room;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("simulated-body list is full"), std::string::npos) << log;
        EXPECT_EQ(BlockPool_Count(world->vehicles), 0u);
        // The fillers and the floor are all that may remain.
        EXPECT_EQ(BlockPool_Count(world->bodies), fillers.size() + 1) << "the refused kart's bodies are gone";
    }
    // With room for all five it is built.
    for (int i = 0; i < 5; ++i) Physics_SetBodySimulated(world, fillers[i], false);
    RaycastVehicle* v = Load(kComet);
    ASSERT_NE(v, nullptr);
    Vehicle_Destroy(world, v);
    for (PhysicsBody* body : fillers) Physics_DestroyBody(world, body);
}

}  // namespace
