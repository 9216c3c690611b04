/*
 * Checks how an object's visual model finds its levels of detail and which one is shown at a given
 * distance. Tests place numbered model files beside the main one before loading the description,
 * because levels are looked up at load. A temporary viewer frame then drives the pool's update,
 * and the mesh left on the object's frame tells which level was chosen.
 */
#include "engine/scene/objectmodel.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/objects/framenode.h"
#include "engine/objects/objectdesc.h"
#include "engine/scene/scene.h"
#include "object_fixture.h"

namespace {

class ObjectModelTest : public ObjectTest {
protected:
    GameObject* LoadCone() {
        Describe("Tests\\Cone.cfg",
                 "Object\n    Description\n        Name = Cone\n        VisualModel = Models\\Cone.lwo\n");
        return ObjectDesc_Load("Tests\\Cone.cfg", nullptr, pool);
    }
    // Puts a viewer at the given distance along z, updates the whole pool and returns the mesh now
    // on the object's frame.
    Mesh* ShownFrom(GameObject* object, f32 distance) {
        FrameNode* viewer = FrameNode_Create(nullptr);
        const Vector3d at{0.0f, 0.35f, distance};
        FrameNode_SetPosition(viewer, &at);
        Object_UpdateLodPool(pool, viewer);
        // The viewer belongs to no object, so it must go here; teardown expects the frame pool to
        // be empty.
        FrameNode_Destroy(viewer);
        return FrameNode_GetMesh(object->frame);
    }
};

TEST_F(ObjectModelTest, TwoLevelsOfDetailSwitchAtTheirDistances) {
    // The levels are copies of the same cone, so they can be told apart only by their mesh
    // pointers.
    CopyModel("Models/Cone.lwo", "Models/Cone_LOD0.lwo");
    CopyModel("Models/Cone.lwo", "Models/Cone_LOD1.lwo");
    GameObject* cone = LoadCone();
    ASSERT_NE(cone, nullptr);
    ASSERT_NE(cone->mesh, nullptr);
    ASSERT_EQ(cone->lodCount, 2u);  // no Cone_LOD2.lwo
    // The distances bracket the switches: the first falls between 34 and 40, the second between 69
    // and 80. The closing 10 follows 500, so the full mesh must come back when the viewer returns.
    struct Case {
        f32 distance;  // from the cone's centre; its bounding sphere is under half a unit
        Mesh* shown;
    } cases[] = {
        {0.0f, cone->mesh},        {20.0f, cone->mesh},         {34.0f, cone->mesh},
        {40.0f, cone->lodMeshes[0]}, {69.0f, cone->lodMeshes[0]}, {80.0f, cone->lodMeshes[1]},
        {150.0f, cone->lodMeshes[1]}, {500.0f, cone->lodMeshes[1]}, {10.0f, cone->mesh},
    };
    for (const Case& c : cases) EXPECT_EQ(ShownFrom(cone, c.distance), c.shown) << c.distance;
    // An instance has its own levels.
    GameObject* other = ObjectDesc_Load("Tests\\Cone.cfg", nullptr, pool);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->lodCount, 2u);
    // Both objects read the same file, yet each holds a separate mesh for the level.
    EXPECT_NE(other->lodMeshes[1], cone->lodMeshes[1]);
    EXPECT_EQ(ShownFrom(other, 80.0f), other->lodMeshes[1]);
}

TEST_F(ObjectModelTest, AModelWithoutLevelsKeepsItsMesh) {
    GameObject* cone = LoadCone();
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->lodCount, 0u);
    // With no levels to switch to, even a viewer 500 away leaves the main mesh in place.
    EXPECT_EQ(ShownFrom(cone, 500.0f), cone->mesh);
}

// A scene model finds its levels under the same names counted from 0: each
// level holds the scene of its own file (told apart by their items).
TEST_F(ObjectModelTest, ASceneModelsLevelsAreReadFromTheirOwnFiles) {
    // Builds a minimal scene text with the given number of null objects, each with a single motion
    // key at the origin.
    const auto scene = [](u32 items) {
        std::string text = "LWSC\r\n1\r\n\r\nFirstFrame 1\r\nLastFrame 1\r\n\r\n";
        for (u32 i = 0; i < items; ++i)
            text += "AddNullObject Part\r\nObjectMotion (unnamed)\r\n  9\r\n  1\r\n  0 0 0 0 0 0 1 1 1\r\n"
                    "  0 0 0 0 0\r\nEndBehavior 1\r\n\r\n";
        return text;
    };
    // Item counts of 1, 2 and 3 mark the main file and its two levels, so a level read from the
    // wrong file gives the wrong count.
    WriteFile("Data/Models/Stand.lws", scene(1));
    WriteFile("Data/Models/Stand_LOD0.lws", scene(2));
    WriteFile("Data/Models/Stand_LOD1.lws", scene(3));
    Describe("Tests\\Stand.cfg",
             "Object\n    Description\n        Name = Stand\n        VisualModel = Models\\Stand.lws\n");
    GameObject* stand = ObjectDesc_Load("Tests\\Stand.cfg", nullptr, pool);
    ASSERT_NE(stand, nullptr);
    ASSERT_NE(stand->scene, nullptr);
    EXPECT_EQ(stand->scene->itemCount, 1);
    ASSERT_EQ(stand->lodCount, 2u);  // no Stand_LOD2.lws
    EXPECT_EQ(stand->lodScenes[0]->itemCount, 2);
    EXPECT_EQ(stand->lodScenes[1]->itemCount, 3);
}

}  // namespace
