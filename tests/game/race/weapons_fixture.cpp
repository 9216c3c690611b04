/*
 * Builds the physical scene that weapon tests race on, by writing box models to disk and loading
 * them back as fixed bodies. SetUp compiles the weapons data and lays the floor, and StartRace
 * then turns start places and extra markers into the level and its karts. Walls and boxes enter
 * the physics world as soon as they are added, while a ground pad appears only if its marker is
 * passed to StartRace. Run advances objects, players and physics together. Kart and PlaceKart need
 * a race that has been started.
 */
#include "weapons_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/blockpool.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/bodymodel.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/gamestate_internal.h"
#include "game/race/kart/truckground.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "tools/cfbc/compile.h"
#include "tools/lwomake/description.h"
#include "tools/lwomake/writer.h"

namespace fs = std::filesystem;

namespace {

// A box object from (x0, y0, z0) to (x1, y1, z1) at a logical name.
void WriteBox(const std::string& host, f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1) {
    // Eight lines of three %g numbers need at most about 45 characters each, some 360 in all, so
    // the text is not cut short.
    char points[512];
    std::snprintf(points, sizeof points,
                  "point %g %g %g\npoint %g %g %g\npoint %g %g %g\npoint %g %g %g\n"
                  "point %g %g %g\npoint %g %g %g\npoint %g %g %g\npoint %g %g %g\n",
                  x0, y0, z0, x1, y0, z0, x1, y0, z1, x0, y0, z1, x0, y1, z0, x1, y1, z0, x1, y1, z1, x0, y1, z1);
    // Points 0 to 3 go round the bottom and 4 to 7 lie above them in the same order. Each face is
    // wound so that the cross product of its first two edges points outwards: 0 1 2 3 gives -y, 4
    // 7 6 5 gives +y. This holds only while each lower bound is below its upper one.
    const std::string text = std::string("surface Grey\n    colour 0.5 0.55 0.5\nlayer 0\n") + points +
                             "polygon Grey 0 1 2 3\npolygon Grey 4 7 6 5\npolygon Grey 0 4 5 1\n"
                             "polygon Grey 1 5 6 2\npolygon Grey 2 6 7 3\npolygon Grey 3 7 4 0\n";
    LwodObject object;
    LwodError error;
    // A failed assertion here leaves only WriteBox; the caller carries on.
    ASSERT_TRUE(Lwod_Parse(text, &object, &error)) << error.reason;
    const std::vector<u8> bytes = Lwod_Write(object);
    fs::create_directories(fs::path(host).parent_path());
    std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

PhysicsBody* FixedBody(PhysicsWorld* world, const char* name) {
    PhysicsBody* body = Physics_CreateBodyFromModelUnscaled(name, world, 0.0f, BODYMODEL_CONVEX);
    if (!body) return nullptr;
    // The pose is the origin because the model's points are already world coordinates.
    const f32 origin[3] = {0.0f, 0.0f, 0.0f};
    Physics_AddBody(world, body, origin, nullptr, nullptr);
    Physics_AddToPickList(body);
    return body;
}

}  // namespace

void WeaponsTest::SetUp() {
    RaceWorldTest::SetUp();
    std::string error;
    ASSERT_TRUE(Cfbc_Compile(std::string(ORX_SOURCE_DIR) + "/data/WeaponsData.cfg", "WeaponsData.cfg", ".", &error))
        << error;
    WriteBox("Data/Test/Floor.lwo", -200, -1, -200, 200, 0, 200);
    floor = FixedBody(world, "Test\\Floor.lwo");
    ASSERT_NE(floor, nullptr);
    GameState().data.useDamage = 1;
}

void WeaponsTest::StartRace(u32 karts, const std::vector<Marker>& objects) {
    std::vector<Marker> markers;
    for (u32 i = 0; i < karts; ++i)
        markers.push_back({"__TruckPosition" + std::to_string(i), 10.0f * static_cast<f32>(i), 0.5f, 0.0f});
    markers.insert(markers.end(), objects.begin(), objects.end());
    // The qualified name is needed because this class's StartRace hides the base's.
    RaceWorldTest::StartRace(markers, karts, true);
    ASSERT_EQ(Players_GetCount(), karts);
}

LevelTest::Marker WeaponsTest::AddGroundPad(f32 x0, f32 z0, f32 x1, f32 z1, u32 kind) {
    // Every pad uses this one file, so a second call overwrites the first pad's model.
    WriteBox("Data/Test/Pad.lwo", x0, -0.5f, z0, x1, 0.02f, z1);
    Describe("pad", "        PhysicalModel = Test\\Pad.lwo\n        Mass = 0\n"
                    "        Constructor = Ground_Constructor\n        Destructor = Ground_Destructor\n"
                    "        U32Val0 = " + std::to_string(kind) + "\n");
    return {"pad", 0.0f, 0.0f, 0.0f};
}

void WeaponsTest::AddWall(f32 z) { AddBox("Wall", -20, z, 20, z + 2, 6); }

void WeaponsTest::AddBox(const std::string& name, f32 x0, f32 z0, f32 x1, f32 z1, f32 height) {
    WriteBox("Data/Test/" + name + ".lwo", x0, 0, z0, x1, height, z1);
    ASSERT_NE(FixedBody(world, ("Test\\" + name + ".lwo").c_str()), nullptr);
}

void WeaponsTest::Run(f32 seconds, f32 dt) {
    Game_SetFrameTime(dt);
    // The small tolerance stops rounding in t from adding a frame: 0.1 s at 1/30 runs three
    // frames. A part frame counts as a whole one, so 0.05 s runs two.
    for (f32 t = 0.0f; t < seconds - 1e-4f; t += dt) {
        Object_UpdatePool(TruckMain_GetScenePool(), dt);
        Object_UpdatePool(TruckMain_GetDynamicPool(), dt);
        Players_Update();
        Physics_StepWorld(world, dt);
        // Probing after the step looks at the ground from where physics left the karts.
        for (u32 i = 0; i < Players_GetCount(); ++i) Truck_ProbeGround(Players_GetRecord(i)->kart);
    }
}

GameObject* WeaponsTest::Kart(u32 i) { return Players_GetRecord(i)->kart; }

void WeaponsTest::PlaceKart(u32 i, const Vector3d& position, const Vector3d& at) {
    GameObject* kart = Kart(i);
    const Vector3d up = {0.0f, 1.0f, 0.0f};
    Object_SetTransform(kart, &position, &up, &at);
    Physics_ZeroVelocities(kart->body, 0);
    Physics_SetActive(kart->body, true);  // a kart set down somewhere else wakes up
    Physics_CopyPose(kart->body);
}

// The list holds the pool's objects at the moment of the call, so ones spawned by a later Run need
// a new call.
std::vector<GameObject*> WeaponsTest::Dynamic(void (*constructor)(GameObject*, ObjectParams*)) {
    struct Find {
        void (*constructor)(GameObject*, ObjectParams*);
        std::vector<GameObject*> found;
    } find{constructor, {}};
    // The lambda captures nothing, so the wanted constructor and the result list travel through
    // the void pointer.
    BlockPool_Iterate(
        TruckMain_GetDynamicPool(),
        [](void* block, void* arg) -> u32 {
            auto* f = static_cast<Find*>(arg);
            auto* object = static_cast<GameObject*>(block);
            if (object->constructor == f->constructor) f->found.push_back(object);
            return 0;
        },
        &find);
    return find.found;
}
