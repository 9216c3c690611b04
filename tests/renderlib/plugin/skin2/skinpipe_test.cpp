// A two-bone bar bent through the skin pipeline on the reference device,
// against the same bar skinned here and drawn as a plain atomic.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "renderlib/driver/d3d8/golden.h"
#include "renderlib/plugin/hanim/hanim.h"
#include "renderlib/plugin/skin2/skin.h"
#include "support/d3d8_engine.h"
#include "support/world_scene.h"

namespace {

constexpr int FrameWidth = 160;
constexpr int FrameHeight = 120;
constexpr int Segments = 12;
constexpr f32 HalfLength = 1.5f;
constexpr f32 HalfThickness = 0.2f;
constexpr f32 Joint = 0.2f;      // x of the second bone's root
constexpr f32 BendDegrees = 50;  // about z, at the joint

Matrix Affine(Vector3 axis, f32 degrees, Vector3 position) {
    Matrix m;
    MatrixSetIdentity(&m);
    MatrixRotate(&m, &axis, degrees, CombineReplace);
    MatrixTranslate(&m, &position, CombinePostConcat);
    return m;
}

Vector3 Point(const Vector3& p, const Matrix& m) {
    return Vector3{p.x * m.right.x + p.y * m.up.x + p.z * m.at.x + m.pos.x,
                   p.x * m.right.y + p.y * m.up.y + p.z * m.at.y + m.pos.y,
                   p.x * m.right.z + p.y * m.up.z + p.z * m.at.z + m.pos.z};
}

Vector3 Direction(const Vector3& v, const Matrix& m) {
    return Vector3{v.x * m.right.x + v.y * m.up.x + v.z * m.at.x, v.x * m.right.y + v.y * m.up.y + v.z * m.at.y,
                   v.x * m.right.z + v.y * m.up.z + v.z * m.at.z};
}

// Weight of the second bone: 0 left of the joint's blend zone, 1 right of it.
f32 SecondWeight(f32 x) {
    const f32 t = std::clamp((x - (Joint - 0.5f)) / 1.0f, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

class SkinPipeline : public D3D8Engine, public ::testing::WithParamInterface<bool> {
protected:
    void Profile() override { D3DRef_Profile().hardwareTnL = GetParam(); }
    void AttachPlugins() override {
        ASSERT_EQ(WorldLibraryAttach(), 1);
        ASSERT_EQ(SkinPluginAttach(), 1);
        ASSERT_EQ(HAnimPluginAttach(), 1);
    }
    void SetUp() override {
        D3D8Engine::SetUp();
        ASSERT_TRUE(scene.Begin(window, FrameWidth, FrameHeight));
        scene.AddLight(LightAmbient, {0.3f, 0.3f, 0.3f, 1}, scene.NewFrame());
        scene.AddLight(LightDirectional, {0.8f, 0.8f, 0.8f, 1},
                       WorldScene::Place(scene.NewFrame(), {0, 0, 0}, {1, 0, 0}, -30));
        texture = scene.Checker(0xFF3070D0, 0xFFE0E0E0);
    }
    void BeforeStop() override {
        if (hierarchy) HAnimHierarchyDestroy(hierarchy);
        scene.Finish();
    }

    // A square bar along x: four sides of Segments quads, each vertex with
    // its side's normal, or the positions and normals given.
    Geometry* Bar(const std::vector<Vector3>* positions = nullptr, const std::vector<Vector3>* normals = nullptr) {
        const int ring = Segments + 1;
        Geometry* geometry = GeometryCreate(4 * 2 * ring, 4 * 2 * Segments,
                                            GeometryPositions | GeometryNormals | GeometryTextured | GeometryLight);
        const Vector3 sideNormals[4] = {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        MorphTarget& target = geometry->morphTarget[0];
        int t = 0;
        for (int side = 0; side < 4; ++side) {
            const Vector3 n = sideNormals[side];
            const Vector3 across = n.y != 0 ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
            for (int i = 0; i < ring; ++i)
                for (int edge = 0; edge < 2; ++edge) {
                    const int v = (side * ring + i) * 2 + edge;
                    const f32 x = -HalfLength + 2 * HalfLength * static_cast<f32>(i) / Segments;
                    const f32 a = edge ? HalfThickness : -HalfThickness;
                    target.verts[v] = Vector3{x, n.y * HalfThickness + across.y * a, n.z * HalfThickness + across.z * a};
                    target.normals[v] = n;
                    geometry->texCoords[0][v] = TexCoords{static_cast<f32>(i) / 4, static_cast<f32>(edge)};
                    if (positions) target.verts[v] = (*positions)[v];
                    if (normals) target.normals[v] = (*normals)[v];
                }
            for (int i = 0; i < Segments; ++i) {
                const auto base = static_cast<u16>((side * ring + i) * 2);
                geometry->triangles[t++] = GeometryTriangle{{base, static_cast<u16>(base + 1), static_cast<u16>(base + 3)}, 0};
                geometry->triangles[t++] = GeometryTriangle{{base, static_cast<u16>(base + 3), static_cast<u16>(base + 2)}, 0};
            }
        }
        return geometry;
    }

    WorldScene scene;
    Texture* texture = nullptr;
    HAnimHierarchy* hierarchy = nullptr;
};

// The bar's right part turns up by 50 degrees about the joint; the skin
// pipeline's frame matches the bar bent here, vertex by vertex, and drawn
// as an ordinary atomic, but for pixels along edges where rounding differs.
TEST_P(SkinPipeline, ABentBarMatchesTheSameSkinningOnTheProcessor) {
    Geometry* bar = Bar();
    const i32 vertices = bar->numVertices;
    std::vector<f32> weights;
    std::vector<u32> indices(static_cast<std::size_t>(vertices), 0x0100);
    for (i32 v = 0; v < vertices; ++v) {
        const f32 w1 = SecondWeight(bar->morphTarget[0].verts[v].x);
        weights.insert(weights.end(), {1 - w1, w1, 0, 0});
    }
    const Matrix inverse[2] = {Affine({0, 0, 1}, 0, {0, 0, 0}), Affine({0, 0, 1}, 0, {-Joint, 0, 0})};
    SkinGeometrySetSkin(bar, SkinCreate(vertices, 2, weights.data(), indices.data(), inverse));
    scene.Dress(bar, texture, {255, 255, 255, 255});

    Frame* place = WorldScene::Place(scene.NewFrame(), {0, -0.3f, 0}, {0, 1, 0}, 25);
    const Matrix ltm = *FrameGetLTM(place);
    // The bones in the world: the first on the atomic, the second bent at
    // the joint.
    Matrix bones[2];
    bones[0] = ltm;
    const Matrix bend = Affine({0, 0, 1}, BendDegrees, {Joint, 0, 0});
    MatrixMultiply(&bones[1], &bend, &ltm);
    hierarchy = HAnimHierarchyCreate(2, nullptr, nullptr, 0, 0);
    for (int b = 0; b < 2; ++b) HAnimHierarchyGetMatrixArray(hierarchy)[b] = bones[b];
    Atomic* skinned = scene.Add(bar, place);
    SkinAtomicSetHAnimHierarchy(skinned, hierarchy);
    SkinAtomicSetType(skinned, SkinTypeGeneric);
    std::vector<u32> pixels;
    ASSERT_TRUE(scene.Render(&pixels));
    // Without hardware transform the blended normals are not normalised, so
    // the blend zone is lit a little differently.
    EXPECT_TRUE(MatchesGolden(GetParam() ? "bent_bar" : "bent_bar_software", pixels, FrameWidth, FrameHeight,
                              "renderlib/plugin/skin2"));

    // The same bar bent here, in world space, drawn on its own.
    std::vector<Vector3> positions, normals;
    const Skin* skin = SkinGeometryGetSkin(bar);
    for (i32 v = 0; v < vertices; ++v) {
        Vector3 p{0, 0, 0}, n{0, 0, 0};
        for (int k = 0; k < 2; ++k) {
            const f32 w = skin->weights[4 * v + k];
            const int b = static_cast<int>((skin->boneIndices[v] >> (8 * k)) & 0xFF);
            Matrix toWorld;
            MatrixMultiply(&toWorld, &inverse[b], &bones[b]);
            const Vector3 q = Point(bar->morphTarget[0].verts[v], toWorld);
            const Vector3 m = Direction(bar->morphTarget[0].normals[v], toWorld);
            p = Vector3{p.x + w * q.x, p.y + w * q.y, p.z + w * q.z};
            n = Vector3{n.x + w * m.x, n.y + w * m.y, n.z + w * m.z};
        }
        positions.push_back(p);
        normals.push_back(n);
    }
    scene.Remove(skinned);
    scene.Add(scene.Dress(Bar(&positions, &normals), texture, {255, 255, 255, 255}), scene.NewFrame());
    std::vector<u32> reference;
    ASSERT_TRUE(scene.Render(&reference));
    int differing = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((pixels[i] >> shift) & 0xFF) - static_cast<int>((reference[i] >> shift) & 0xFF)) > 16) {
                ++differing;
                break;
            }
    EXPECT_LT(differing, FrameWidth * FrameHeight / 200) << "pixels further apart than 16 in a channel";
}

INSTANTIATE_TEST_SUITE_P(HardwareTransform, SkinPipeline, ::testing::Values(true, false));

}  // namespace
