// Picking: pixels of a rendered frame turned into world rays, which hit the
// face of the cube drawn under them.
#include <vector>

#include "renderlib/driver/d3d8/golden.h"
#include "renderlib/plugin/collis/collis.h"
#include "renderlib/tool/pick/pick.h"
#include "support/d3d8_engine.h"
#include "support/world_scene.h"

namespace {

constexpr int FrameWidth = 160;
constexpr int FrameHeight = 120;
// The faces' colours, +x, -x, +y, -y, +z, -z, as the scene's cube orders them.
constexpr u32 FaceColours[6] = {0xE04030, 0x30C040, 0x3050E0, 0xE0D040, 0x40D0D0, 0xD040C0};

struct Nearest {
    i32 triangle = -1;
    f32 distance = 2.0f;
};

CollisionTriangle* KeepNearest(Intersection*, CollisionTriangle* triangle, f32 distance, void* data) {
    auto* nearest = static_cast<Nearest*>(data);
    if (distance < nearest->distance) *nearest = Nearest{triangle->index, distance};
    return triangle;
}

class Pick : public D3D8Engine {
protected:
    void AttachPlugins() override {
        ASSERT_EQ(WorldLibraryAttach(), 1);
        ASSERT_EQ(CollisionPluginAttach(), 1);
    }
    void SetUp() override {
        D3D8Engine::SetUp();
        ASSERT_TRUE(scene.Begin(window, FrameWidth, FrameHeight));
    }
    void BeforeStop() override { scene.Finish(); }

    WorldScene scene;
};

// A cube with each face in one flat colour, turned to show three faces, on
// the dark background, unlit: the picture is exactly the face colours.
TEST_F(Pick, EveryPixelsRayHitsTheFaceDrawnThere) {
    Geometry* cube = scene.Cube(nullptr, {255, 255, 255, 255}, true);
    cube->flags &= ~static_cast<u32>(GeometryLight | GeometryTextured | GeometryNormals);
    for (i32 v = 0; v < cube->numVertices; ++v) {
        const u32 colour = FaceColours[v / 4];
        cube->preLitLum[v] = RGBA{static_cast<u8>(colour >> 16), static_cast<u8>(colour >> 8), static_cast<u8>(colour),
                                  255};
    }
    ASSERT_EQ(CollisionGeometryBuildData(cube), cube);
    Atomic* atomic = scene.Add(cube, WorldScene::Place(scene.NewFrame(), {0.3f, -0.2f, 0}, {1, 1, 0}, 40));
    std::vector<u32> pixels;
    ASSERT_TRUE(scene.Render(&pixels));
    ASSERT_TRUE(MatchesGolden("picked_cube", pixels, FrameWidth, FrameHeight, "renderlib/tool/pick"));

    int checked = 0;
    for (int y = 1; y < FrameHeight - 1; y += 3)
        for (int x = 1; x < FrameWidth - 1; x += 3) {
            const u32 colour = pixels[static_cast<std::size_t>(y * FrameWidth + x)];
            // Pixels at the edge of a face may show either.
            bool edge = false;
            for (int d : {-1, 1})
                edge = edge || pixels[static_cast<std::size_t>((y + d) * FrameWidth + x)] != colour ||
                       pixels[static_cast<std::size_t>(y * FrameWidth + x + d)] != colour;
            if (edge) continue;
            // Direct3D samples a pixel at its integer coordinates.
            const Vector2 pixel{static_cast<f32>(x), static_cast<f32>(y)};
            Intersection line{};
            line.type = IntersectionLineType;
            PickLine ray{};
            ASSERT_EQ(CameraCalcPixelRay(scene.camera, &ray, &pixel), scene.camera);
            line.t.line.start = ray.start;
            line.t.line.end = ray.end;
            Nearest nearest;
            ASSERT_EQ(CollisionGeometryForAllIntersections(atomic, &line, KeepNearest, &nearest), atomic);
            const u32 expected = nearest.triangle < 0 ? WorldScene::Background : FaceColours[nearest.triangle / 2];
            EXPECT_EQ(colour, expected) << x << ", " << y;
            ++checked;
        }
    EXPECT_GT(checked, 1500);
}

TEST_F(Pick, CornerPixelsGiveTheFrustumCorners) {
    ASSERT_EQ(CameraBeginUpdate(scene.camera), scene.camera);
    CameraEndUpdate(scene.camera);
    const Camera* camera = scene.camera;
    PickLine ray{};
    const Vector2 topLeft{0, 0};
    const Vector2 bottomRight{FrameWidth, FrameHeight};
    ASSERT_TRUE(CameraCalcPixelRay(scene.camera, &ray, &topLeft));
    EXPECT_EQ(ray.start.x, camera->frustumCorners[0].x);
    EXPECT_EQ(ray.end.y, camera->frustumCorners[4].y);
    ASSERT_TRUE(CameraCalcPixelRay(scene.camera, &ray, &bottomRight));
    EXPECT_FLOAT_EQ(ray.start.x, camera->frustumCorners[2].x);
    EXPECT_FLOAT_EQ(ray.end.z, camera->frustumCorners[6].z);
    // A camera with a raster of no size has no pixels to pick.
    Camera* empty = CameraCreate();
    Raster* none = RasterCreate(0, 0, 0, RasterTypeCamera);
    empty->frameBuffer = none;
    EXPECT_EQ(CameraCalcPixelRay(empty, &ray, &topLeft), nullptr);
    CameraDestroy(empty);
    RasterDestroy(none);
}

}  // namespace
