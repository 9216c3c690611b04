// The sample kart driven round a sample track by a driver that steers for
// the next point of the racing line: it prints its speed, gear and wheel
// contacts once a second.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/objects/framenode.h"
#include "engine/physics/bodymodel.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsstep.h"
#include "engine/scene/scene.h"
#include "vehicle_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr f32 kReached = 12.0f;  // metres from a racing-line point that count as passing it

constexpr f32 kTopSpeed = 50.0f;  // mph on the straights

// The two vectors run parallel: entry i of each belongs to the waypoint whose marker carries the
// number i, so they have to be resized together.
struct Line {
    std::vector<Vector3d> points;
    std::vector<f32> cornerSpeeds;  // share of the top speed
};

// Visitor for FrameNode_ForEach, with arg pointing at the Line to fill. Only the number in the
// name is required. Fields that are absent keep their defaults, so "__Waypoint7_6.0" gives index 7
// and a corner speed of 1.0, while "__Waypoint7_6.0_20_0.5" gives 0.5. The return value is 0 for
// matching and other nodes alike.
u32 CollectWaypoint(FrameNode* node, void* arg) {
    char name[256];
    u32 index = 0;
    f32 width = 0.0f;
    f32 cornerDistance = 0.0f;
    f32 cornerSpeed = 1.0f;
    if (!FrameNode_GetName(node, name, sizeof(name)) ||
        std::sscanf(name, "__Waypoint%u_%f_%f_%f", &index, &width, &cornerDistance, &cornerSpeed) < 1)
        return 0;
    auto* line = static_cast<Line*>(arg);
    // Markers may be visited in any order, so the vectors grow to fit the highest number so far:
    // meeting number 5 first makes both six long. The speeds of numbers not yet met start at 1.0.
    if (line->points.size() <= index) {
        line->points.resize(index + 1);
        line->cornerSpeeds.resize(index + 1, 1.0f);
    }
    line->cornerSpeeds[index] = cornerSpeed;
    // The world transform has to be brought up to date before the position is read from it.
    FrameNode_UpdateWorld(node);
    FrameNode_GetWorldPosition(node, &line->points[index]);
    return 0;
}

class VehicleTrackTest : public VehicleTest {};

TEST_F(VehicleTrackTest, TheSampleKartDrivesRoundTheMeadow) {
    // The loaders' "Tracks\\Meadow\\..." paths resolve below Data in the current folder. copy_file
    // throws if the target already exists, so this needs a folder without these files.
    fs::create_directories("Data/Tracks/Meadow");
    for (const char* file : {"Meadow.lwo", "Meadow.lws"})
        fs::copy_file(fs::path(ORX_BINARY_DIR) / "game/Data/Tracks/Meadow" / file, fs::path("Data/Tracks/Meadow") / file);
    PhysicsBody* track = Physics_CreateBodyFromModelUnscaled("Tracks\\Meadow\\Meadow.lwo", world, 0.0f, BODYMODEL_MESH);
    ASSERT_NE(track, nullptr);
    const f32 origin[3] = {0, 0, 0};
    Physics_AddBody(world, track, origin, nullptr, nullptr);
    Physics_AddToPickList(track);
    FrameNode* markers = FrameNode_Create(nullptr);
    LwsScene* scene = Scene_Load("Tracks\\Meadow\\Meadow.lws", markers, SCENE_LOAD_FRAMES_ONLY);
    ASSERT_NE(scene, nullptr);
    Line line;
    FrameNode_ForEach(markers, CollectWaypoint, &line);
    // The size is the highest waypoint number plus one, so this asks for a number of at least 10.
    // It also keeps the modulo by the size below from dividing by zero.
    ASSERT_GT(line.points.size(), 10u);
    FrameNode* start = FrameNode_FindByName(markers, "__TruckPosition0_00");
    ASSERT_NE(start, nullptr);
    Vector3d startAt;
    Vector3d startUp;
    Vector3d startPosition;
    FrameNode_UpdateWorld(start);
    FrameNode_GetWorldPosition(start, &startPosition);
    FrameNode_GetWorldAxes(start, &startAt, &startUp);

    Configure("Vehicles\\Config\\100cc\\Comet.cfg", SampleText("100cc/Comet.cfg"));
    RaycastVehicle* kart = Load("Vehicles\\Config\\100cc\\Comet.cfg");
    ASSERT_NE(kart, nullptr);
    PhysicsBody* chassis = Vehicle_GetChassisBody(kart);
    const f32 position[3] = {startPosition.x, startPosition.y + 0.3f, startPosition.z};
    const f32 up[3] = {0, 1, 0};
    // Dropping the height keeps the heading at right angles to the vertical up vector, even if the
    // start marker is tilted.
    const f32 at[3] = {startAt.x, 0, startAt.z};
    Physics_SetPosition(chassis, position);
    Physics_SetOrientation(chassis, up, at);

    // The nearest racing-line point ahead of the start.
    size_t next = 0;
    // Squared distances order the points just as true distances would; on a tie the lower index
    // stays.
    for (size_t i = 0; i < line.points.size(); ++i)
        if (Vector3d_DistanceSquared(&line.points[i], &startPosition) <
            Vector3d_DistanceSquared(&line.points[next], &startPosition))
            next = i;
    u32 passed = 0;
    u32 framesOnGround = 0;
    f32 topSpeed = 0.0f;
    // The loop counts 50 frames to the second: 2000 passes, with a line printed at frames 0, 50
    // and so on up to 1950.
    constexpr int kSeconds = 40;
    for (int frame = 0; frame < kSeconds * 50; ++frame) {
        Vector3d p;
        Vector3d heading;
        Vector3d kartUp;
        FrameNode_GetWorldPosition(Vehicle_GetRootFrame(kart), &p);
        FrameNode_GetWorldAxes(Vehicle_GetRootFrame(kart), &heading, &kartUp);
        Vector3d toTarget;
        // Several points can be passed in one frame, and the index wraps at the end of the lap.
        // The loop ends only at a point 12 metres or more away, measured on the level so that
        // slopes don't count.
        for (;;) {
            Vector3d_Sub(&toTarget, &line.points[next], &p);
            toTarget.y = 0.0f;
            if (Vector3d_Length(&toTarget) >= kReached) break;
            next = (next + 1) % line.points.size();
            ++passed;
        }
        // Turning toward the target: positive steering turns left, toward -x.
        Vector3d_Normalize(&toTarget);
        // This is the vertical part of the cross product of heading and target direction. Heading
        // (0,0,1) with the target at (1,0,0) gives 1, and the steering clamps from -2 to -1, which
        // is full right. For a level heading full lock comes at 30 degrees off, where the sine is
        // 0.5.
        const f32 turn = heading.z * toTarget.x - heading.x * toTarget.z;
        const f32 steer = std::fmax(-1.0f, std::fmin(1.0f, -2.0f * turn));
        const f32 mph = Vehicle_GetSpeedMph(kart);
        // Slow for the corner of the point ahead and the one after it.
        const size_t after = (next + 1) % line.points.size();
        const f32 target = kTopSpeed * std::fmin(line.cornerSpeeds[next], line.cornerSpeeds[after]);
        // Shares of 1.0 and 0.5 give a target of 25 mph: the pedal is -1 below 25, 0 from 25 to 30
        // and 0.6 above 30. The gap between the two keeps the driver from switching back and forth
        // around the target.
        const f32 pedal = mph < target ? -1.0f : mph > target + 5.0f ? 0.6f : 0.0f;
        Drive(kart, kFrame, steer, pedal, false);
        u32 contacts = 0;
        for (u32 w = 0; w < 4; ++w) contacts += Vehicle_GetWheelContactFlag(kart, w);
        // Three wheels are enough, so a kart that lifts one wheel in a corner still counts as on
        // the ground.
        framesOnGround += contacts >= 3;
        topSpeed = std::fmax(topSpeed, mph);
        if (frame % 50 == 0)
            std::printf("%3d s  %5.1f mph  gear %u  wheels %u%u%u%u  next point %zu\n", frame / 50, mph,
                        Vehicle_GetCurrentGear(kart), Vehicle_GetWheelContactFlag(kart, 0),
                        Vehicle_GetWheelContactFlag(kart, 1), Vehicle_GetWheelContactFlag(kart, 2),
                        Vehicle_GetWheelContactFlag(kart, 3), next);
    }
    EXPECT_GT(passed, 10u) << "racing-line points passed";
    EXPECT_GT(topSpeed, 25.0f);
    // Nine tenths of 2000 frames is 1800, so at least 1801 must have had three wheels down.
    EXPECT_GT(framesOnGround, static_cast<u32>(kSeconds * 50 * 9 / 10)) << "on its wheels";
    Vehicle_Destroy(world, kart);
    Scene_Free(scene);
    FrameNode_Destroy(markers);
}

}  // namespace
