// The chase camera's wall test reaches the drawn models of what it hits
// through the line test the mesh module hands on in its callback slot.
#include <gtest/gtest.h>

#include "engine/assets/mesh.h"
#include "engine/assets/meshload.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/meshline.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsstep.h"
#include "game/race/playercamera.h"
#include "game/race/truckmain.h"
#include "raceview_fixture.h"
#include "renderlib/plugin/collis/collis.h"

namespace {

u32 g_calls = 0;

u32 CountingLineTest(Mesh* mesh, const Vector3d* start, const Vector3d* direction, f32 length,
                     MeshLineCallback callback, void* arg) {
    ++g_calls;
    return Mesh_ForAllLineIntersections(mesh, start, direction, length, callback, arg);
}

class DrawnWallTest : public RaceViewTest {
protected:
    PluginAttach EnginePlugins() override { return CollisionPluginAttach; }
};

// High above the track, a post (a fixed ball of radius 2, drawn as the
// sample box) stands between a kart stand-in and its chase camera: each
// time the camera's ray meets the ball, the post's drawn box is asked too,
// through the slot; the ball, nearer the camera's look point than the box
// inside it, keeps the camera on its near side.
TEST_F(DrawnWallTest, TheChaseCamerasRayAsksTheDrawnModelThroughTheSlot) {
    StartRace(1, 1);
    const Vector3d post = {500.0f, 104.5f, 494.0f};
    GameObject* object = Object_AllocRecord(TruckMain_GetScenePool());
    ASSERT_NE(object, nullptr);
    object->frame = FrameNode_Create(Object_GetRootFrame());
    FrameNode_SetPosition(object->frame, &post);
    object->mesh = Mesh_Load("Models\\Box.lwo", 0);
    ASSERT_NE(object->mesh, nullptr);
    PhysicsBody* ball = Physics_CreateSphereBody(world, 2.0f, 0.0f);
    ASSERT_NE(ball, nullptr);
    Physics_AddBody(world, ball, &post.x, nullptr, nullptr);
    Physics_SetUserData(ball, object);
    Physics_AddToPickList(ball);

    Util_Function* slot = Mesh_GetLineTest();
    ASSERT_NE(slot, nullptr);
    const Util_Function registered = *slot;
    *slot = reinterpret_cast<Util_Function>(&CountingLineTest);
    GameObject kart = {};
    kart.frame = FrameNode_Create(Object_GetRootFrame());
    const Vector3d at = {0, 0, 1}, up = {0, 1, 0}, position = {500.0f, 100.5f, 500.0f};
    FrameNode_SetOrientation(kart.frame, &at, &up);
    FrameNode_SetPosition(kart.frame, &position);
    PlayerCamera* camera = PlayerCamera_Create(0, &kart, nullptr, 1);
    ASSERT_NE(camera, nullptr);
    Camera_SetMode(camera, CAMERA_MODE_CHASE);
    g_calls = 0;
    for (u32 i = 0; i < 20; ++i) Camera_Update(camera, 0.05f);
    *slot = registered;
    EXPECT_EQ(camera->chase.blocked, 1u);
    EXPECT_GT(g_calls, 0u);
    EXPECT_GT(camera->chase.hit.z, post.z + 1e-3f);  // on the ball's near side

    PlayerCamera_Destroy(camera);
    FrameNode_Destroy(kart.frame);
    Physics_RemoveFromPickList(ball);
    Physics_RemoveBody(world, ball);
    Physics_DestroyBody(world, ball);
}

}  // namespace
