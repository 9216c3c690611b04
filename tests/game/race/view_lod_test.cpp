// Each player's view shows the race's objects at the level of detail for
// its own camera.
#include <gtest/gtest.h>

#include "engine/assets/meshload.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "game/race/playercamera.h"
#include "game/race/players.h"
#include "game/race/trackconfig.h"
#include "game/race/truckmain.h"
#include "raceview_fixture.h"

namespace {

// An object of the track with a full model (the cone) and one simpler level
// (the box) stands 20 units from the first player's camera and 150 from the
// second's: drawn for the first view it shows the cone, for the second the
// box, and for the first again the cone.
TEST_F(RaceViewTest, EachViewShowsTheLevelOfDetailForItsCamera) {
    StartRace(2, 2);
    GameObject* object = Object_AllocRecord(TruckMain_GetScenePool());
    ASSERT_NE(object, nullptr);
    object->frame = FrameNode_Create(Object_GetRootFrame());
    object->mesh = Mesh_Load("Models\\Cone.lwo", 0);
    object->lodMeshes[0] = Mesh_Load("Models\\Box.lwo", 0);
    ASSERT_NE(object->mesh, nullptr);
    ASSERT_NE(object->lodMeshes[0], nullptr);
    object->lodCount = 1;
    const Vector3d where = {500.0f, 0.0f, 500.0f}, nearby = {520.0f, 0.0f, 500.0f}, far = {650.0f, 0.0f, 500.0f};
    FrameNode_SetPosition(object->frame, &where);
    PlayerRecord* views[] = {Players_GetRecord(0), Players_GetRecord(1)};
    FrameNode_SetPosition(views[0]->camera->frame, &nearby);
    FrameNode_SetPosition(views[1]->camera->frame, &far);
    const Mesh* shown[3];
    for (u32 i = 0; i < 3; ++i) {
        BeginFrame(0xFF000000);
        PlayerCamera_RenderView(views[i % 2], TruckMain_GetSkyFrame());
        EndFrame();
        shown[i] = FrameNode_GetMesh(object->frame);
    }
    EXPECT_EQ(shown[0], object->mesh);
    EXPECT_EQ(shown[1], object->lodMeshes[0]);
    EXPECT_EQ(shown[2], object->mesh);
}

}  // namespace
