// The material-effects pipeline on the reference device: an environment-
// mapped cube and a dual-textured one, drawn with two texture stages (one
// pass) and with one (the second pass takes over).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "renderlib/driver/d3d8/golden.h"
#include "renderlib/driver/d3d8/spydevice.h"
#include "renderlib/plugin/matfx/matfx.h"
#include "support/d3d8_engine.h"
#include "support/world_scene.h"

namespace {

constexpr int FrameWidth = 160;
constexpr int FrameHeight = 120;

class MatFXPipeline : public D3D8Engine, public ::testing::WithParamInterface<u32> {
protected:
    void Profile() override { D3DRef_Profile().textureStages = GetParam(); }
    void AttachPlugins() override {
        ASSERT_EQ(WorldLibraryAttach(), 1);
        ASSERT_EQ(MatFXPluginAttach(), 1);
    }
    void SetUp() override {
        D3D8Engine::SetUp();
        ASSERT_TRUE(scene.Begin(window, FrameWidth, FrameHeight));
        scene.AddLight(LightAmbient, {0.4f, 0.4f, 0.4f, 1}, scene.NewFrame());
        scene.AddLight(LightDirectional, {0.7f, 0.7f, 0.7f, 1},
                       WorldScene::Place(scene.NewFrame(), {0, 0, 0}, {1, 1, 0}, -40));
    }
    void BeforeStop() override { scene.Finish(); }

    // A 16 x 16 opaque texture: red growing to the right, green downwards,
    // blue falling to the right: a sky-like gradient for reflections.
    Texture* Gradient() {
        Texture* texture = scene.Checker(0, 0);
        Raster* raster = RasterCreate(16, 16, 32, RasterTypeTexture | RasterFormat888);
        u8* pixels = RasterLock(raster, 0, RasterLockWrite);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const u32 texel = 0xFF000000u | u32(x * 16) << 16 | u32(y * 16) << 8 | u32(255 - x * 8);
                std::memcpy(pixels + y * raster->stride + x * 4, &texel, 4);
            }
        RasterUnlock(raster);
        RasterDestroy(texture->raster);
        texture->raster = raster;
        texture->filterAddressing = 2 | 3 << TextureAddressUShift | 3 << TextureAddressVShift;  // linear, clamped
        return texture;
    }

    // A turned cube on the effects pipeline, its material from the caller.
    Material* EffectsCube() {
        Geometry* cube = scene.Cube(scene.Checker(0xFF3070D0, 0xFFE0E0E0), {255, 255, 255, 255}, false);
        Atomic* atomic = scene.Add(cube, WorldScene::Place(scene.NewFrame(), {0, 0, 0}, {1, 1, 0.3f}, 35));
        EXPECT_EQ(MatFXAtomicEnableEffects(atomic), atomic);
        return cube->matList.materials[0];
    }

    // One frame, with the draws the device was asked for.
    std::vector<u32> Render(std::size_t* draws) {
        SpyDevice* spy = InstallSpy();
        std::vector<u32> pixels;
        EXPECT_TRUE(scene.Render(&pixels));
        *draws = spy->draws.size();
        d3d8Driver.device = spy->inner;
        spy->inner = nullptr;
        delete spy;
        return pixels;
    }

    bool OnePass() const { return GetParam() >= 2; }

    WorldScene scene;
};

// Pixels whose channels differ from the other picture's by more than 3.
int Differing(const std::vector<u32>& a, const std::vector<u32>& b) {
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > 3) {
                ++differing;
                break;
            }
    return differing;
}

// The lit checker cube with the gradient added at half strength: its faces
// turn towards the viewer pick up the middle of the gradient, the faces at
// the sides its edges, so each face shows a different tint over the checker.
// With one stage the environment goes on in an additive second pass, which
// gives the same picture.
TEST_P(MatFXPipeline, AnEnvironmentMappedCube) {
    Material* material = EffectsCube();
    ASSERT_TRUE(MatFXMaterialSetEffects(material, MatFXEffectEnvMap));
    ASSERT_TRUE(MatFXMaterialSetupEnvMap(material, Gradient(), nullptr, 1, 0.5f));
    std::size_t draws = 0;
    const std::vector<u32> pixels = Render(&draws);
    EXPECT_EQ(draws, OnePass() ? 1u : 2u);
    EXPECT_TRUE(MatchesGolden(OnePass() ? "envmap_one_pass" : "envmap_two_passes", pixels, FrameWidth, FrameHeight,
                              "renderlib/plugin/matfx"));

    // The same cube without the effect is darker everywhere it is drawn.
    MatFXMaterialSetEffects(material, MatFXEffectNull);
    const std::vector<u32> plain = Render(&draws);
    EXPECT_EQ(draws, 1u);
    int brighter = 0, covered = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (plain[i] == WorldScene::Background) continue;
        ++covered;
        if ((pixels[i] & 0xFF) + ((pixels[i] >> 8) & 0xFF) + (pixels[i] >> 16) >
            (plain[i] & 0xFF) + ((plain[i] >> 8) & 0xFF) + (plain[i] >> 16))
            ++brighter;
    }
    EXPECT_GT(covered, FrameWidth * FrameHeight / 10);
    EXPECT_GT(brighter, covered * 9 / 10);
}

// The checker cube modulated by a green and blue checker of the same size:
// light squares take the second texture's colours, dark blue squares stay
// dark. With one stage the second texture is drawn, lit, over the first with
// the frame buffer's multiply: the same squares, a little darker where the
// light is weak.
TEST_P(MatFXPipeline, ADualTexturedCube) {
    Material* material = EffectsCube();
    ASSERT_TRUE(MatFXMaterialSetEffects(material, MatFXEffectDual));
    Texture* second = scene.Checker(0xFF00FF00, 0xFF40A0FF);
    ASSERT_TRUE(MatFXMaterialSetDualTexture(material, second));
    ASSERT_TRUE(MatFXMaterialSetDualBlendModes(material, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO));
    std::size_t draws = 0;
    const std::vector<u32> pixels = Render(&draws);
    EXPECT_EQ(draws, OnePass() ? 1u : 2u);
    EXPECT_TRUE(MatchesGolden(OnePass() ? "dual_one_pass" : "dual_two_passes", pixels, FrameWidth, FrameHeight,
                              "renderlib/plugin/matfx"));
}

// The checker cube embossed by saw-tooth ridges of a bump texture: the base is
// darkened by the ridges' height, then brightened by the height one texel
// towards the light, so the faces keep their checker, a little lighter on
// each ridge's rising flank, with a dark band where each ridge drops (two
// across a face). Both passes draw the same triangles.
TEST_P(MatFXPipeline, ABumpMappedCube) {
    Material* material = EffectsCube();
    Texture* ridges = scene.Checker(0, 0);
    u8* pixels = RasterLock(ridges->raster, 0, RasterLockWrite);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const u32 height = static_cast<u32>(x % 4) * 85;
            const u32 texel = 0xFF000000u | height << 16 | height << 8 | height;
            std::memcpy(pixels + y * ridges->raster->stride + x * 4, &texel, 4);
        }
    RasterUnlock(ridges->raster);
    ASSERT_TRUE(MatFXMaterialSetEffects(material, MatFXEffectBumpMap));
    ASSERT_TRUE(MatFXMaterialSetBumpTexture(material, ridges));
    ASSERT_TRUE(MatFXMaterialSetBumpCoefficient(material, 1.0f));
    ASSERT_TRUE(MatFXMaterialSetBumpFrame(material, WorldScene::Place(scene.NewFrame(), {-3, 3, -4})));
    std::size_t draws = 0;
    const std::vector<u32> bumped = Render(&draws);
    EXPECT_EQ(draws, 2u);
    EXPECT_TRUE(MatchesGolden("bump", bumped, FrameWidth, FrameHeight, "renderlib/plugin/matfx"));
}

// The base coordinates scaled by 2 and moved a quarter across: each face
// shows the checker twice over in both directions (squares half the size),
// shifted by one square, in one draw.
TEST_P(MatFXPipeline, ACoordinateTransformRepeatsTheTexture) {
    Material* material = EffectsCube();
    Matrix twice;
    MatrixSetIdentity(&twice);
    const Vector3 scale{2, 2, 1};
    const Vector3 shift{0.25f, 0, 0};
    MatrixScale(&twice, &scale, CombineReplace);
    MatrixTranslate(&twice, &shift, CombinePostConcat);
    ASSERT_TRUE(MatFXMaterialSetEffects(material, MatFXEffectUvTransform));
    ASSERT_TRUE(MatFXMaterialSetUvTransformMatrices(material, &twice, nullptr));
    std::size_t draws = 0;
    const std::vector<u32> repeated = Render(&draws);
    EXPECT_EQ(draws, 1u);
    EXPECT_TRUE(MatchesGolden("uv_transform", repeated, FrameWidth, FrameHeight, "renderlib/plugin/matfx"));
    MatFXMaterialSetEffects(material, MatFXEffectNull);
    EXPECT_GT(Differing(Render(&draws), repeated), FrameWidth * FrameHeight / 20);
}

// Strengths above 1 add the environment fully (they saturate, not wrap).
TEST_P(MatFXPipeline, ACoefficientAboveOneSaturates) {
    Material* material = EffectsCube();
    Texture* gradient = Gradient();
    ASSERT_TRUE(MatFXMaterialSetEffects(material, MatFXEffectEnvMap));
    ASSERT_TRUE(MatFXMaterialSetupEnvMap(material, gradient, nullptr, 1, 1.0f));
    std::size_t draws = 0;
    const std::vector<u32> full = Render(&draws);
    MatFXMaterialSetEnvMapCoefficient(material, 1.2f);
    EXPECT_EQ(Differing(Render(&draws), full), 0);
}

INSTANTIATE_TEST_SUITE_P(TextureStages, MatFXPipeline, ::testing::Values(2u, 1u));

}  // namespace
