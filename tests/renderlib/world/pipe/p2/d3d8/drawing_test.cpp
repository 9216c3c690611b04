// Atomics in a world drawn through the world pipelines on the reference
// device.
#include <algorithm>
#include <cstring>
#include <vector>

#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/driver/d3d8/golden.h"
#include "renderlib/src/pipe/p2/pipeline.h"
#include "renderlib/src/plcore/resource.h"
#include "renderlib/world/mesh.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8instance.h"
#include "renderlib/world/pipe/p2/wrldpipe.h"
#include "support/d3d8_engine.h"
#include "support/world_scene.h"

namespace {

constexpr int FrameWidth = 160;
constexpr int FrameHeight = 120;
constexpr u32 Orange = 0xFFE08020;
constexpr u32 Cream = 0xFFF0E8D0;

class WorldDrawing : public D3D8Engine {
protected:
    void AttachPlugins() override { ASSERT_EQ(WorldLibraryAttach(), 1); }
    void SetUp() override {
        D3D8Engine::SetUp();
        ASSERT_TRUE(scene.Begin(window, FrameWidth, FrameHeight));
    }
    void BeforeStop() override { scene.Finish(); }

    // Ambient light, a white light from the upper left and front, a red
    // point light to the right.
    void LightTheScene() {
        scene.AddLight(LightAmbient, {0.25f, 0.25f, 0.3f, 1}, scene.NewFrame());
        Frame* sun = WorldScene::Place(scene.NewFrame(), {0, 0, 0}, {1, -1, 0}, 45);
        scene.AddLight(LightDirectional, {0.9f, 0.9f, 0.85f, 1}, sun);
        Light* point = scene.AddLight(LightPoint, {1.0f, 0.2f, 0.1f, 1}, WorldScene::Place(scene.NewFrame(), {3, 0, -2}));
        LightSetRadius(point, 6.0f);
    }

    // The cube turned about (1, 1, 0) by 0, 25 and 50 degrees, one frame
    // each, side by side.
    std::vector<u32> ThreeFrames(Atomic* cube) {
        std::vector<u32> strip(static_cast<std::size_t>(3 * FrameWidth * FrameHeight));
        for (int f = 0; f < 3; ++f) {
            WorldScene::Place(AtomicGetFrame(cube), {0, 0, 0}, {1, 1, 0}, 25.0f * f);
            std::vector<u32> pixels;
            EXPECT_TRUE(scene.Render(&pixels));
            for (int y = 0; y < FrameHeight; ++y)
                std::memcpy(&strip[static_cast<std::size_t>(y * 3 * FrameWidth + f * FrameWidth)], &pixels[y * FrameWidth],
                            FrameWidth * sizeof(u32));
        }
        return strip;
    }

    static u32 At(const std::vector<u32>& pixels, int x, int y, int width = FrameWidth) {
        return pixels[static_cast<std::size_t>(y * width + x)];
    }

    WorldScene scene;
};

// The lit faces show the checker, shaded by the sun from the upper left and
// reddened on the right by the point light; the background stays clear.
TEST_F(WorldDrawing, ALitTexturedCubeTurnsOverThreeFrames) {
    LightTheScene();
    Atomic* cube = scene.Add(scene.Cube(scene.Checker(Orange, Cream), {255, 255, 255, 255}, false), scene.NewFrame());
    const std::vector<u32> strip = ThreeFrames(cube);
    EXPECT_EQ(At(strip, 2, 2, 3 * FrameWidth), WorldScene::Background);
    EXPECT_NE(At(strip, 80, 60, 3 * FrameWidth), WorldScene::Background) << "the cube covers the middle";
    EXPECT_TRUE(MatchesGolden("lit_cube_turning", strip, 3 * FrameWidth, FrameHeight, "renderlib/world"));
}

// Prelight colours (yellow above, blue below) light the texture under a dim
// ambient light, tinted by the material's blue; linear fog from 3 to 9 pulls
// the faces towards the fog's grey, the far corners most.
TEST_F(WorldDrawing, APrelitCubeInFog) {
    scene.AddLight(LightAmbient, {0.2f, 0.2f, 0.2f, 1}, scene.NewFrame());
    Atomic* cube = scene.Add(scene.Cube(scene.Checker(Orange, Cream), {200, 220, 255, 255}, true), scene.NewFrame());
    scene.camera->fogPlane = 3.0f;
    CameraSetFarClipPlane(scene.camera, 9.0f);
    scene.fogColour = 0xFF9098A0;
    const std::vector<u32> strip = ThreeFrames(cube);
    EXPECT_TRUE(MatchesGolden("prelit_cube_fog", strip, 3 * FrameWidth, FrameHeight, "renderlib/world"));
}

// Two hundred small cubes on one geometry: the geometry is instanced once
// and its vertices take one range of one pooled buffer.
TEST_F(WorldDrawing, TwoHundredAtomicsShareOneGeometry) {
    LightTheScene();
    Geometry* cube = scene.Cube(scene.Checker(Orange, Cream), {255, 255, 255, 255}, false);
    for (int i = 0; i < 200; ++i) {
        const f32 x = -3.8f + 0.4f * static_cast<f32>(i % 20);
        const f32 y = -1.35f + 0.3f * static_cast<f32>(i / 20);
        Frame* frame = WorldScene::Place(scene.NewFrame(), {x, y, 2.0f}, {1, 1, 0}, 20.0f * static_cast<f32>(i % 7));
        const Vector3 small{0.12f, 0.12f, 0.12f};
        MatrixScale(&frame->modelling, &small, CombinePreConcat);
        FrameUpdateObjects(frame);
        scene.Add(cube, frame);
    }
    std::vector<u32> pixels;
    ASSERT_TRUE(scene.Render(&pixels));
    ASSERT_NE(cube->repEntry, nullptr);
    const InstancedMeshHeader* instanced = InstancedData(cube->repEntry);
    EXPECT_EQ(instanced->numMeshes, 1);
    EXPECT_EQ(InstancedMeshes(const_cast<InstancedMeshHeader*>(instanced))[0].numVertices, 24u);
    EXPECT_TRUE(MatchesGolden("two_hundred_cubes", pixels, FrameWidth, FrameHeight, "renderlib/world"));
}

// What the lights of a world put on the device for one lit atomic: the
// ambient sum, one directional light, the point and spot lights in reach,
// all enabled and lighting on.
TEST_F(WorldDrawing, WorldLightsReachTheDevice) {
    scene.AddLight(LightAmbient, {0.25f, 0.5f, 0.125f, 1}, scene.NewFrame());
    scene.AddLight(LightAmbient, {0.25f, 0.0f, 0.125f, 1}, scene.NewFrame());
    scene.AddLight(LightDirectional, {1, 1, 1, 1}, scene.NewFrame());
    LightSetRadius(scene.AddLight(LightPoint, {1, 0, 0, 1}, WorldScene::Place(scene.NewFrame(), {2, 0, 0})), 3.0f);
    Light* spot = scene.AddLight(LightSpot, {0, 1, 0, 1}, WorldScene::Place(scene.NewFrame(), {0, 2, 0}));
    LightSetConeAngle(LightSetRadius(spot, 4.0f), 0.5f);
    // Out of reach: 20 units away with a radius of 2.
    LightSetRadius(scene.AddLight(LightPoint, {0, 0, 1, 1}, WorldScene::Place(scene.NewFrame(), {20, 0, 0})), 2.0f);
    scene.Add(scene.Cube(scene.Checker(Orange, Cream), {255, 255, 255, 255}, false), scene.NewFrame());
    ASSERT_TRUE(scene.Render());

    std::vector<D3DLIGHTTYPE> enabled;
    for (DWORD i = 0; i < 8; ++i) {
        BOOL on = FALSE;
        D3DLIGHT8 light{};
        if (d3d8Driver.device->GetLightEnable(i, &on) != D3D_OK || !on) continue;
        d3d8Driver.device->GetLight(i, &light);
        enabled.push_back(light.Type);
    }
    std::sort(enabled.begin(), enabled.end());
    EXPECT_EQ(enabled, (std::vector<D3DLIGHTTYPE>{D3DLIGHT_POINT, D3DLIGHT_SPOT, D3DLIGHT_DIRECTIONAL}));
    EXPECT_FLOAT_EQ(d3d8Driver.ambientColour[0], 0.5f);
    EXPECT_FLOAT_EQ(d3d8Driver.ambientColour[1], 0.5f);
    EXPECT_FLOAT_EQ(d3d8Driver.ambientColour[2], 0.25f);
    DWORD lighting = 0, ambient = 0;
    d3d8Driver.device->GetRenderState(D3DRS_LIGHTING, &lighting);
    d3d8Driver.device->GetRenderState(D3DRS_AMBIENT, &ambient);
    EXPECT_EQ(lighting, 1u);
    EXPECT_EQ(ambient, 0xFFFFFFFFu);
}

TEST_F(WorldDrawing, EmptyGeometryDrawsNothingAndSucceeds) {
    Geometry* empty = GeometryCreate(0, 0, GeometryPositions);
    Atomic* atomic = scene.Add(empty, scene.NewFrame());
    EXPECT_TRUE(scene.Render());
    EXPECT_EQ(empty->repEntry, nullptr);
    GeometryDestroy(empty);
    static_cast<void>(atomic);
}

// Locking only the prelight colours refills them and leaves the positions
// in the buffer as they were; a new mesh header makes new instanced data.
TEST_F(WorldDrawing, GeometryChangesRefillWhatChanged) {
    Geometry* cube = scene.Cube(scene.Checker(Orange, Cream), {255, 255, 255, 255}, true);
    scene.Add(cube, scene.NewFrame());
    ASSERT_TRUE(scene.Render());
    ASSERT_NE(cube->repEntry, nullptr);
    auto vertexAt = [&](u32 vertex) {
        InstancedMesh& mesh = InstancedMeshes(InstancedData(cube->repEntry))[0];
        std::vector<u8> bytes(mesh.stride);
        BYTE* data = nullptr;
        mesh.vertexBuffer->Lock((mesh.baseVertex + vertex) * mesh.stride, mesh.stride, &data, D3DLOCK_READONLY);
        std::memcpy(bytes.data(), data, mesh.stride);
        mesh.vertexBuffer->Unlock();
        return bytes;
    };
    // Vertex 0 of the mesh is the cube's vertex 0 (its indices start there).
    const std::vector<u8> before = vertexAt(0);
    const ResourceEntry* entry = cube->repEntry;
    cube->morphTarget[0].verts[0].x += 5.0f;
    cube->preLitLum[0] = RGBA{1, 2, 3, 4};
    cube->lockedSinceLastInst = GeometryLockPrelight;
    ASSERT_TRUE(scene.Render());
    EXPECT_EQ(cube->repEntry, entry) << "refilled in place";
    const std::vector<u8> after = vertexAt(0);
    EXPECT_EQ(std::memcmp(after.data(), before.data(), 24), 0) << "position and normal untouched";
    u32 colour = 0;
    std::memcpy(&colour, &after[24], 4);
    EXPECT_EQ(colour, 0x04010203u);
    EXPECT_EQ(InstancedMeshes(InstancedData(cube->repEntry))[0].vertexAlpha, 1);

    GeometryLock(cube, GeometryLockPolygons);
    GeometryUnlock(cube);
    ASSERT_TRUE(scene.Render());
    EXPECT_EQ(InstancedData(cube->repEntry)->serialNum, cube->mesh->serialNum);
    std::vector<u8> moved = vertexAt(0);
    f32 x = 0;
    std::memcpy(&x, moved.data(), 4);
    EXPECT_FLOAT_EQ(x, cube->morphTarget[0].verts[0].x) << "instanced anew";
}

TEST_F(WorldDrawing, AMaterialAlphaBelowOpaqueBlends) {
    for (u8 alpha : {255, 254}) {
        scene.Add(scene.Cube(scene.Checker(Orange, Cream), {255, 255, 255, alpha}, false), scene.NewFrame());
        ASSERT_TRUE(scene.Render());
        D3D8RenderStateFlush();
        DWORD blending = 7;
        d3d8Driver.device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
        EXPECT_EQ(blending, alpha < 255 ? 1u : 0u) << int{alpha};
        scene.Finish();
        scene = WorldScene{};
        ASSERT_TRUE(scene.Begin(window, FrameWidth, FrameHeight));
    }
}

TEST_F(WorldDrawing, DefaultPipelinesComeBackAfterAReplacement) {
    Pipeline* driverAtomic = AtomicGetDefaultPipeline();
    Pipeline* driverSector = WorldSectorGetDefaultPipeline();
    ASSERT_NE(driverAtomic, nullptr);
    EXPECT_EQ(driverAtomic->pluginId, 2u);
    EXPECT_EQ(driverSector->pluginId, 2u);
    Pipeline* other = PipelineCreate();
    AtomicSetDefaultPipeline(other);
    WorldSectorSetDefaultPipeline(other);
    EXPECT_EQ(AtomicGetDefaultPipeline(), other);
    AtomicSetDefaultPipeline(nullptr);
    WorldSectorSetDefaultPipeline(nullptr);
    EXPECT_EQ(AtomicGetDefaultPipeline(), driverAtomic);
    EXPECT_EQ(WorldSectorGetDefaultPipeline(), driverSector);
    PipelineDestroy(other);
    // The new world's one sector has no polygons: nothing to draw.
    auto* sector = reinterpret_cast<WorldSector*>(WorldGetRootSector(scene.world));
    EXPECT_EQ(WorldSectorRender(sector), sector);
}

// The world's one sector made a floor: a 2 x 2 grid of quads below the
// camera, lit by the world's directional light and a green point light
// tied to the sector; its vertices in the pool.
TEST_F(WorldDrawing, AWorldSectorDrawsItsStaticGeometry) {
    scene.AddLight(LightDirectional, {0.7f, 0.7f, 0.7f, 1}, WorldScene::Place(scene.NewFrame(), {0, 0, 0}, {1, 0, 0}, 60));
    Light* green = scene.AddLight(LightPoint, {0.0f, 1.0f, 0.0f, 1}, WorldScene::Place(scene.NewFrame(), {1.5f, -1.0f, 0}));
    LightSetRadius(green, 5.0f);
    auto* sector = reinterpret_cast<WorldSector*>(WorldGetRootSector(scene.world));
    World* world = scene.world;
    world->formatFlags = GeometryPositions | GeometryNormals | GeometryTextured | GeometryLight;
    Material* material = MaterialCreate();
    MaterialSetTexture(material, scene.Checker(Orange, Cream));
    MaterialListAppendMaterial(&world->matList, material);
    MaterialDestroy(material);
    constexpr int Side = 3;
    auto alloc = [](std::size_t bytes) { return engineInstance->memoryFuncs.alloc(bytes); };
    sector->vertices = static_cast<Vector3*>(alloc(sizeof(Vector3) * Side * Side));
    sector->normals = static_cast<PackedNormal*>(alloc(sizeof(PackedNormal) * Side * Side));
    sector->texCoords[0] = static_cast<TexCoords*>(alloc(sizeof(TexCoords) * Side * Side));
    sector->polygons = static_cast<WorldSectorPolygon*>(alloc(sizeof(WorldSectorPolygon) * 8));
    for (int z = 0; z < Side; ++z)
        for (int x = 0; x < Side; ++x) {
            const int i = z * Side + x;
            sector->vertices[i] = Vector3{-3.0f + 3.0f * x, -1.5f, -2.0f + 4.0f * z};
            sector->normals[i] = PackedNormal{0, 127, 0, 0};
            sector->texCoords[0][i] = TexCoords{static_cast<f32>(x), static_cast<f32>(z)};
        }
    MeshHeader* header = MeshHeaderCreate(MeshHeaderTriList, 1, 24);
    u16* indices = MeshHeaderGetIndices(header);
    int n = 0;
    for (int z = 0; z < Side - 1; ++z)
        for (int x = 0; x < Side - 1; ++x) {
            const auto i = static_cast<u16>(z * Side + x);
            const u16 quad[6] = {i, static_cast<u16>(i + Side), static_cast<u16>(i + Side + 1), i,
                                 static_cast<u16>(i + Side + 1), static_cast<u16>(i + 1)};
            for (u16 v : quad) indices[n++] = v;
            sector->polygons[n / 3 - 2] = WorldSectorPolygon{0, {quad[0], quad[1], quad[2]}};
            sector->polygons[n / 3 - 1] = WorldSectorPolygon{0, {quad[3], quad[4], quad[5]}};
        }
    MeshHeaderGetMeshes(header)[0] = MeshEntry{indices, 24, world->matList.materials[0]};
    sector->numVertices = Side * Side;
    sector->numPolygons = 8;
    MeshHeaderDestroy(sector->mesh);
    sector->mesh = header;

    std::vector<u32> pixels;
    ASSERT_TRUE(scene.Render(&pixels));
    ASSERT_NE(sector->repEntry, nullptr);
    EXPECT_EQ(InstancedMeshes(InstancedData(sector->repEntry))[0].sharedPool, 1);
    int enabled = 0;
    for (DWORD i = 0; i < 8; ++i) {
        BOOL on = FALSE;
        enabled += d3d8Driver.device->GetLightEnable(i, &on) == D3D_OK && on;
    }
    EXPECT_EQ(enabled, 2) << "the directional and the point light";
    EXPECT_EQ(At(pixels, FrameWidth / 2, 5), WorldScene::Background) << "above the floor";
    EXPECT_NE(At(pixels, FrameWidth / 2, FrameHeight - 5), WorldScene::Background) << "the floor";
    EXPECT_TRUE(MatchesGolden("lit_floor_sector", pixels, FrameWidth, FrameHeight, "renderlib/world"));
}

// A lost device is reset on the next frame; the pooled vertices are
// managed and survive it, so the frame after is the same.
TEST_F(WorldDrawing, AfterADeviceLossTheSameFrameIsDrawn) {
    LightTheScene();
    scene.Add(scene.Cube(scene.Checker(Orange, Cream), {255, 255, 255, 255}, true), scene.NewFrame());
    std::vector<u32> before;
    ASSERT_TRUE(scene.Render(&before));
    D3DRef_LoseDevice(d3d8Driver.device);
    EXPECT_FALSE(scene.Render()) << "no frame while the device is lost";
    D3DRef_RegainDevice(d3d8Driver.device);
    scene.Render();
    std::vector<u32> after;
    ASSERT_TRUE(scene.Render(&after));
    EXPECT_EQ(after, before);
}

// An atomic between two morph targets: its own vertex buffer (the device
// transforms in hardware), positions halfway, then refilled when the
// interpolator moves on.
TEST_F(WorldDrawing, AMorphingAtomicFollowsItsInterpolator) {
    Geometry* cube = scene.Cube(scene.Checker(Orange, Cream), {255, 255, 255, 255}, false);
    ASSERT_EQ(GeometryAddMorphTarget(cube), 1);
    for (i32 v = 0; v < cube->numVertices; ++v) {
        const Vector3 p = cube->morphTarget[0].verts[v];
        cube->morphTarget[1].verts[v] = Vector3{2 * p.x, 2 * p.y, 2 * p.z};
        cube->morphTarget[1].normals[v] = cube->morphTarget[0].normals[v];
    }
    Atomic* atomic = scene.Add(cube, scene.NewFrame());
    atomic->interpolator = Interpolator{AtomicInterpolatorDirtyInstance, 0, 1, 1.0f, 1.0f, 0.5f};
    auto firstX = [&] {
        InstancedMesh& mesh = InstancedMeshes(InstancedData(atomic->repEntry))[0];
        BYTE* data = nullptr;
        mesh.vertexBuffer->Lock(mesh.baseVertex * mesh.stride, mesh.stride, &data, D3DLOCK_READONLY);
        f32 x = 0;
        std::memcpy(&x, data, 4);
        mesh.vertexBuffer->Unlock();
        return x;
    };
    ASSERT_TRUE(scene.Render());
    ASSERT_NE(atomic->repEntry, nullptr) << "the atomic's own instanced data";
    EXPECT_EQ(cube->repEntry, nullptr);
    EXPECT_EQ(InstancedMeshes(InstancedData(atomic->repEntry))[0].sharedPool, 0);
    const f32 start = cube->morphTarget[0].verts[0].x;
    EXPECT_FLOAT_EQ(firstX(), 1.5f * start);
    EXPECT_EQ(atomic->interpolator.flags & AtomicInterpolatorDirtyInstance, 0u);

    atomic->interpolator.position = 1.0f;
    ASSERT_TRUE(scene.Render());
    EXPECT_FLOAT_EQ(firstX(), 1.5f * start) << "nothing says the interpolator moved";
    atomic->interpolator.flags |= AtomicInterpolatorDirtyInstance;
    ASSERT_TRUE(scene.Render());
    EXPECT_FLOAT_EQ(firstX(), 2.0f * start);

    // A device reset makes the buffer again, empty: it is filled anew.
    D3DRef_LoseDevice(d3d8Driver.device);
    D3DRef_RegainDevice(d3d8Driver.device);
    scene.Render();
    ASSERT_TRUE(scene.Render());
    EXPECT_FLOAT_EQ(firstX(), 2.0f * start);
}

}  // namespace
