#pragma once
// A physics world with a large flat floor in the pick list, in a temporary
// game folder holding the sample karts' models and layout scenes; vehicle
// configurations compiled from data/ or from text.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/vehicle.h"
#include "support/temp_folder.h"

struct FrameNode;
struct PhysicsBody;
struct PhysicsWorld;

class VehicleTest : public testing::Test, public TempFolder {
protected:
    static constexpr f32 kFrame = 0.02f;

    void SetUp() override;
    void TearDown() override;

    // The configuration text of a sample kart ("100cc/Comet.cfg").
    static std::string SampleText(const std::string& classAndName);
    // Compiles text at a logical name.
    static void Configure(const std::string& logicalName, const std::string& text);
    // The sample configuration with one line "key = old" changed to
    // "key = value", or removed when value is empty.
    static std::string WithKey(const std::string& text, const std::string& key, const std::string& value);
    RaycastVehicle* Load(const std::string& logicalName, u32 flags = 0);
    // The chassis at (x, 0.7, z) facing +z, at rest.
    void Place(RaycastVehicle* vehicle, f32 x, f32 z);
    // Frames of the world with the input held.
    void Drive(RaycastVehicle* vehicle, f32 seconds, f32 steer, f32 pedal, bool handbrake);
    f32 Speed(RaycastVehicle* vehicle) const;

    PhysicsWorld* world = nullptr;
    FrameNode* root = nullptr;
    PhysicsBody* floor = nullptr;
};
