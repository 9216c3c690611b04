/*
 * Sets up and takes down the world the kart tests run in, and wraps the steps they repeat. SetUp
 * starts the engine in a temporary folder, copies the kart models there and makes a world with a
 * pick list and a floor. A test then turns sample text, altered by WithKey if need be, into a
 * compiled configuration with Configure, and Load builds a kart from it in the fixture's world.
 * Place and Drive then move that kart, and the world advances only through Drive.
 */
#include "vehicle_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/lwobject.h"
#include "engine/core/blockpool.h"
#include "engine/core/config.h"
#include "engine/core/datacache.h"
#include "engine/objects/framenode.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsscene.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "engine/scene/scene.h"
#include "phcollide/trianglestore.h"
#include "support/started_engine.h"
#include "tools/cfbc/compile.h"

namespace fs = std::filesystem;

namespace {

// The floor spans -400 to 400, so a kart placed at z = -300 and facing +z has 700 units ahead of
// it.
constexpr f32 kFloorHalf = 400.0f;

}  // namespace

void VehicleTest::SetUp() {
    ASSERT_TRUE(EnterTempFolder("orx-vehicle"));
    ASSERT_TRUE(StartEngineAndFileSystem());
    Cache_Init(0);
    Cfg_Init();
    LwoObject_Init();
    ASSERT_NE(FrameNode_Init(), nullptr);
    Scene_Init();
    // The copy creates only the last folder of its target path, so the parents must exist first.
    fs::create_directories("Data/Karts");
    // A copy, because tests add scenes to this folder and delete models from it.
    fs::copy(fs::path(ORX_BINARY_DIR) / "game/Data/Karts", "Data/Karts", fs::copy_options::recursive);
    Physics_InitMemory();
    const u32 sizes[PHYSICS_LIST_COUNT] = {64, 32, 128, 4};
    testing::internal::CaptureStdout();  // the library's banner
    world = Physics_CreateWorld(sizes);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(world, nullptr);
    // The list must exist before the floor is added below and before Load passes it to a kart.
    Physics_CreatePickList();
    root = FrameNode_Create(nullptr);
    // A flat square of two triangles facing up.
    PhysicsGeometryRecord* record = Physics_AllocGeometryRecord(world);
    record->geometry = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
    const f32 corners[4][4] = {
        {-kFloorHalf, 0, -kFloorHalf, 0}, {kFloorHalf, 0, -kFloorHalf, 0}, {-kFloorHalf, 0, kFloorHalf, 0},
        {kFloorHalf, 0, kFloorHalf, 0}};
    record->geometry->addVertices(&corners[0][0], 4);
    // The index order decides the facing: for 0, 2, 1 the edges along +z and +x have a cross
    // product along +y.
    const IndexTriangle triangles[2] = {{{0, 2, 1}}, {{1, 2, 3}}};
    record->geometry->addTriangles(triangles, 2);
    // This block counts as one of the world's bodies, which is why tests expect a count of 1
    // without karts.
    floor = static_cast<PhysicsBody*>(BlockPool_Alloc(world->bodies));
    floor->rigidBody = world->scene->createGeometryBody(record->geometry, false, 0.0f);
    floor->geometry = record->geometry;
    const f32 origin[3] = {0, 0, 0};
    Physics_AddBody(world, floor, origin, nullptr, nullptr);
    Physics_AddToPickList(floor);
}

void VehicleTest::TearDown() {
    // The list links to primitives of the world, so it goes first.
    Physics_DestroyPickList();
    Physics_DestroyWorld(world);
    Physics_Shutdown();
    Scene_Shutdown();
    FrameNode_Shutdown();
    StopEngineAndFileSystem();
    LeaveTempFolder();
}

// A file that cannot be opened gives an empty string, not a failure.
std::string VehicleTest::SampleText(const std::string& classAndName) {
    std::ifstream in(std::string(ORX_SOURCE_DIR) + "/data/Vehicles/Config/" + classAndName);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void VehicleTest::Configure(const std::string& logicalName, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // compiler reads it.
    std::ofstream("source.cfg") << text;
    std::string error;
    ASSERT_TRUE(Cfbc_Compile("source.cfg", logicalName, ".", &error)) << error;
}

std::string VehicleTest::WithKey(const std::string& text, const std::string& key, const std::string& value) {
    std::istringstream in(text);
    std::string out;
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(' ');
        // Only "key = " with single spaces right after the indentation matches, so Mass does not
        // match a longer key that begins with it. A key that is absent leaves the text unchanged.
        if (start != std::string::npos && line.compare(start, key.size() + 3, key + " = ") == 0) {
            if (value.empty()) continue;
            line = line.substr(0, start) + key + " = " + value;
        }
        // The last line always ends in a newline, so callers can append sections directly.
        out += line + "\n";
    }
    return out;
}

RaycastVehicle* VehicleTest::Load(const std::string& logicalName, u32 flags) {
    return Vehicle_Load(world, logicalName.c_str(), root, Physics_GetPickList(), flags);
}

void VehicleTest::Place(RaycastVehicle* vehicle, f32 x, f32 z) {
    PhysicsBody* chassis = Vehicle_GetChassisBody(vehicle);
    const f32 position[3] = {x, 0.7f, z};
    const f32 up[3] = {0, 1, 0};
    const f32 at[3] = {0, 0, 1};
    Physics_SetPosition(chassis, position);
    Physics_SetOrientation(chassis, up, at);
    Physics_ZeroVelocities(chassis, 0);
    // A chassis that had gone to rest at its old place must wake to take part in the next step.
    Physics_SetActive(chassis, true);
}

void VehicleTest::Drive(RaycastVehicle* vehicle, f32 seconds, f32 steer, f32 pedal, bool handbrake) {
    // Adding 0.5 rounds to the nearest frame, so 1 s gives 50 frames and kFrame exactly one.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
        Vehicle_SetInput(vehicle, steer, pedal, handbrake, false);
        Physics_StepWorld(world, kFrame);
    }
}

f32 VehicleTest::Speed(RaycastVehicle* vehicle) const { return Physics_GetSpeed(Vehicle_GetChassisBody(vehicle)); }
