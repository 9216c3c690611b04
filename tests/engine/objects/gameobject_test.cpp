#include "engine/objects/gameobject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/blockpool.h"
#include "engine/objects/framenode.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsstep.h"
#include "phdynamics/world/rigidbody.h"
#include "tools/lwomake/description.h"
#include "tools/lwomake/writer.h"
#include "object_fixture.h"

namespace {

std::vector<GameObject*> g_updated;
std::vector<GameObject*> g_destroyed;
GameObject* g_victim = nullptr;  // destroyed by the next update of a Reaper

void Record(GameObject* object, f32) {
    for (GameObject* dead : g_destroyed) EXPECT_NE(dead, object) << "updated after its destruction";
    g_updated.push_back(object);
}

void Reap(GameObject* object, f32) {
    Record(object, 0.0f);
    Object_Destroy(g_victim);
    g_victim = nullptr;
}

void RecordDestroyed(GameObject* object) { g_destroyed.push_back(object); }

class GameObjectTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        g_updated.clear();
        g_destroyed.clear();
        Callback_Register("Probe_Update", Record);
        Callback_Register("Reaper_Update", Reap);
        Callback_Register("Probe_Destructor", RecordDestroyed);
    }
    GameObject* Load(const std::string& name, const std::string& keys) {
        Describe("Tests\\" + name + ".cfg",
                 "Object\n    Description\n        Name = " + name + "\n        VisualModel = NOVISUAL\n" + keys);
        return ObjectDesc_Load(("Tests\\" + name + ".cfg").c_str(), nullptr, pool);
    }
    // A model of the points and polygons (lwomake's lines) in the game
    // folder; with notFinite, its coordinate 12345.5 is written as a NaN.
    static void WriteModel(const std::string& path, const std::string& lines, bool notFinite = false) {
        LwodObject object;
        LwodError error;
        ASSERT_TRUE(Lwod_Parse("surface Grey\nlayer 0\n" + lines, &object, &error)) << error.reason;
        std::vector<u8> bytes = Lwod_Write(object);
        if (notFinite) {
            const u8 marker[4] = {0x46, 0x40, 0xE6, 0x00};  // 12345.5, big-endian
            const u8 nan[4] = {0x7F, 0xC0, 0x00, 0x00};
            auto at = std::search(bytes.begin(), bytes.end(), std::begin(marker), std::end(marker));
            ASSERT_NE(at, bytes.end());
            std::copy(std::begin(nan), std::end(nan), at);
        }
        WriteFile("Data/" + path, std::string(bytes.begin(), bytes.end()));
    }
    // A sphere of the description dropped into the world at the place.
    GameObject* Ball(const std::string& name, const std::string& keys, f32 x = 0.0f) {
        GameObject* object = Load(name, "        PhysicalModel = SPHERE0.5\n        Mass = 1\n" + keys);
        const Vector3d at{x, 5.0f, 0.0f};
        FrameNode_SetPosition(object->frame, &at);
        Object_RefreshPhysics(object, OBJECT_REFRESH_ALL);
        return object;
    }
};

TEST_F(GameObjectTest, AnInvisibleSphereBody) {
    GameObject* object = Load("Orb", "        PhysicalModel = SPHERE2\n        Mass = 4\n");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mesh, nullptr);
    EXPECT_EQ(object->scene, nullptr);
    EXPECT_EQ(FrameNode_GetMesh(object->frame), nullptr);
    ASSERT_NE(object->body, nullptr);
    EXPECT_FLOAT_EQ(Physics_GetMass(object->body), 4.0f);
    // A ray straight down meets the sphere's top two units above its centre.
    Object_RefreshPhysics(object, OBJECT_REFRESH_ALL);
    const f32 from[3] = {0, 10, 0};
    const f32 to[3] = {0, -10, 0};
    f32 hit[3];
    f32 normal[3];
    ASSERT_NE(Physics_PickRay(0, from, to, hit, normal), nullptr);
    EXPECT_NEAR(hit[1], 2.0f, 1e-3f);
    EXPECT_EQ(Physics_GetPrimitiveObject(Physics_PickRay(0, from, to, hit, normal)), object);
}

TEST_F(GameObjectTest, BodySettingsSetTheirFlags) {
    struct Case {
        const char* keys;
        u32 flags;
    } cases[] = {
        {"        Mass = 0\n        Pinned = TRUE\n", OBJECT_FIXED},
        {"        Mass = 2\n        Pinned = TRUE\n", OBJECT_PINNED},
        {"        Mass = 2\n        Phantom = TRUE\n        Active = TRUE\n", OBJECT_PHANTOM | OBJECT_ACTIVE},
        {"        Mass = 2\n        limitSpinXAxis = TRUE\n        limitSpinZAxis = TRUE\n",
         OBJECT_SPIN_LIMIT_X | OBJECT_SPIN_LIMIT_Z},
        {"        Mass = 2\n        RemoveFromPickList = 1\n", OBJECT_NOT_PICKABLE},
    };
    int n = 0;
    for (const Case& c : cases) {
        GameObject* object = Load("Flags" + std::to_string(n++), std::string("        PhysicalModel = SPHERE1\n") + c.keys);
        ASSERT_NE(object, nullptr) << c.keys;
        EXPECT_EQ(object->flags, c.flags) << c.keys;
    }
    EXPECT_EQ(Object_SetFlags(nullptr, OBJECT_SHADOW, 1), nullptr);
    EXPECT_EQ(Object_GetFlags(nullptr), 0u);
}

// A description whose body the physics library refuses is left out with a
// line that names the object and the fault: a sphere or a mass it refuses, or
// a model whose points lie on one line (as a hull or as a mesh) or are not
// finite. One that enters the world with a pose the library refuses stays out
// of the simulation, said the same way. (A model refused was kept as an
// object with no body, named only by the library's own warning.) An object
// whose model file is missing is kept without a body, as before.
TEST_F(GameObjectTest, RefusedBodiesAreReportedAndLeftOut) {
    // Three points on the x axis; a corner whose x is written as a NaN.
    WriteModel("Tests/Line.lwo", "point 0 0 0\npoint 1 0 0\npoint 3 0 0\npolygon Grey 0 1 2\n");
    WriteModel("Tests/NotFinite.lwo",
               "point 0 0 0\npoint 12345.5 0 0\npoint 0 1 0\npoint 0 0 1\npolygon Grey 0 1 2\npolygon Grey 0 2 3\n", true);
    struct Case {
        const char* name;
        const char* keys;
        const char* fault;
    } cases[] = {
        {"NegativeRadius", "        PhysicalModel = SPHERE-1\n        Mass = 1\n", "the sphere's radius is not above 0"},
        {"ZeroRadius", "        PhysicalModel = SPHERE0\n        Mass = 1\n", "the sphere's radius is not above 0"},
        {"NegativeMass", "        PhysicalModel = SPHERE1\n        Mass = -2\n", "the mass is negative"},
        {"LineHull", "        PhysicalModel = Tests\\Line.lwo\n        Mass = 1\n",
         "the geometry of a body with mass lies on one line"},
        {"LineMesh", "        PhysicalModel = Tests\\Line.lwo\n        Concave = TRUE\n        Mass = 1\n",
         "the geometry of a body with mass lies on one line"},
        {"NotFiniteHull", "        PhysicalModel = Tests\\NotFinite.lwo\n        Mass = 1\n",
         "a vertex of the geometry is not finite"},
        {"NotFiniteMesh", "        PhysicalModel = Tests\\NotFinite.lwo\n        Concave = TRUE\n        Mass = 0\n",
         "a vertex of the geometry is not finite"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Load(c.name, c.keys), nullptr) << c.name;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string("Object \"") + c.name + "\" (Tests\\" + c.name +
                            ".cfg): the physics library refuses its body (" + c.fault + "); the object is left out"),
                  std::string::npos)
            << said;
    }
    EXPECT_EQ(Count(), 0u);

    GameObject* absent = Load("Absent", "        PhysicalModel = Tests\\Missing.lwo\n        Mass = 1\n");
    ASSERT_NE(absent, nullptr);
    EXPECT_EQ(absent->body, nullptr);

    GameObject* object = Load("Lost", "        PhysicalModel = SPHERE0.5\n        Mass = 1\n");
    ASSERT_NE(object, nullptr);
    const Vector3d nowhere{0.0f, std::nanf(""), 0.0f};
    FrameNode_SetPosition(object->frame, &nowhere);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Object_RefreshPhysics(object, OBJECT_REFRESH_ALL), 0u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "Object \"Lost\": the physics library refuses its body (the position is not finite); the object is "
                  "left out of the simulation"),
              std::string::npos);
    EXPECT_EQ(object->body->rigidBody->system, nullptr);
}

TEST_F(GameObjectTest, DampingTakesItsShareOfTheVelocityEveryUpdate) {
    struct Case {
        const char* damping;
        f32 factor;
    } cases[] = {{"0.25", 0.75f}, {"1.5", 0.0f}, {"-1", 1.0f}};
    int n = 0;
    for (const Case& c : cases) {
        GameObject* object =
            Ball("Damped" + std::to_string(n), std::string("        MotionDamping = ") + c.damping + "\n", 3.0f * n);
        ++n;
        ASSERT_NE(object, nullptr);
        EXPECT_FLOAT_EQ(object->motionDamping, c.factor);
        const f32 v[3] = {4, 0, 0};
        Physics_SetLinearVelocity(object->body, v);
        Object_UpdatePool(pool, 0.02f);
        f32 after[3];
        Physics_GetLinearVelocity(object->body, after);
        EXPECT_FLOAT_EQ(after[0], 4.0f * c.factor) << c.damping;
        Object_Destroy(object);
    }
}

TEST_F(GameObjectTest, UpdatesRunEveryFrameAndSurviveDestruction) {
    GameObject* a = Ball("A", "        Update = Probe_Update\n        Destructor = Probe_Destructor\n", 0.0f);
    GameObject* reaper = Ball("Reaper", "        Update = Reaper_Update\n", 2.0f);
    GameObject* b = Ball("B", "        Update = Probe_Update\n        Destructor = Probe_Destructor\n", 4.0f);
    ASSERT_NE(b, nullptr);
    auto times = [](GameObject* object) { return std::count(g_updated.begin(), g_updated.end(), object); };
    Object_UpdatePool(pool, 0.02f);
    Object_UpdatePool(pool, 0.02f);
    EXPECT_EQ(times(a), 2);
    EXPECT_EQ(times(reaper), 2);
    EXPECT_EQ(times(b), 2);
    // The reaper destroys b (before or after b's turn in the walk), then
    // itself; no record is updated once destroyed.
    g_victim = b;
    Object_UpdatePool(pool, 0.02f);
    EXPECT_EQ(g_destroyed, std::vector<GameObject*>{b});
    g_victim = reaper;
    Object_UpdatePool(pool, 0.02f);
    Object_UpdatePool(pool, 0.02f);
    EXPECT_EQ(times(a), 5);
    EXPECT_EQ(times(reaper), 4);
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Object_IsLive(pool, a), 1u);
    EXPECT_EQ(Object_IsLive(pool, b), 0u);
}

TEST_F(GameObjectTest, PoolsAreTenAtMostAndDestroyingOneEmptiesIt) {
    std::vector<ObjectPool*> pools;
    while (ObjectPool* extra = Object_CreatePool()) pools.push_back(extra);
    EXPECT_EQ(pools.size(), OBJECT_MAX_POOLS - 1);
    Object_DestroyPool(pools.back());
    EXPECT_NE(Object_CreatePool(), nullptr);
    Ball("Ball", "        Destructor = Probe_Destructor\n");
    ASSERT_NE(ObjectDesc_Load("Tests\\Ball.cfg", nullptr, pools[0]), nullptr);
    EXPECT_EQ(BlockPool_Count(pools[0]), 1u);
    Object_DestroyAllInPool(pool);
    EXPECT_EQ(Count(), 0u);
    EXPECT_EQ(g_destroyed.size(), 1u);
    Object_DestroyPool(nullptr);  // ignored
}

// Objects attached to the root hang under whichever root frame is set; the
// set-up's own root is back in place afterwards.
TEST_F(GameObjectTest, AttachingHangsTheFrameUnderTheRootFrameSet) {
    FrameNode* former = Object_GetRootFrame();
    ASSERT_NE(former, nullptr);
    FrameNode* mine = FrameNode_Create(nullptr);
    Object_SetRootFrame(mine);
    EXPECT_EQ(Object_GetRootFrame(), mine);
    GameObject* object = Load("Probe", "");
    ASSERT_NE(object, nullptr);
    Object_RefreshPhysics(object, OBJECT_REFRESH_ATTACH_ROOT);
    EXPECT_EQ(FrameNode_GetParent(object->frame), mine);
    Object_SetRootFrame(former);
    Object_RefreshPhysics(object, OBJECT_REFRESH_ATTACH_ROOT);
    EXPECT_EQ(FrameNode_GetParent(object->frame), former);
    Object_Destroy(object);
    FrameNode_Destroy(mine);
}

TEST_F(GameObjectTest, TransformGoesToBodyAndFrame) {
    GameObject* object = Ball("Ball", "        Active = TRUE\n");
    const Vector3d position{1, 2, 3};
    const Vector3d up{0, 1, 0};
    const Vector3d at{1, 0, 0};
    Object_SetTransform(object, &position, &up, &at);
    Vector3d p;
    Vector3d u;
    Vector3d a;
    Object_GetTransform(object, &p, &u, &a);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(a.x, 1.0f, 1e-5f);
    EXPECT_NEAR(u.y, 1.0f, 1e-5f);
    FrameNode_GetWorldPosition(object->frame, &p);
    EXPECT_NEAR(p.z, 3.0f, 1e-5f);
    // After a fall the frame follows the body.
    AddFloor();
    Step(1.0f);
    FrameNode_GetWorldPosition(object->frame, &p);
    EXPECT_NEAR(p.y, 0.5f, 0.05f);
}

}  // namespace
