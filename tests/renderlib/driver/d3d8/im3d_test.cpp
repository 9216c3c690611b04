/*
 * Draws small batches of coloured or textured 3D vertices through the immediate-mode calls and
 * checks the picture, the device calls and the state of the driver's index buffer. Batches go
 * through Draw, which transforms the vertices, renders them and closes the batch, and which must
 * run between Begin and End of the fixture. Tests that look at device calls install a spy first
 * and clear it just before the part they measure. The whole suite runs twice, with hardware
 * transform and lighting off and on, and both runs must meet the same expectations except for the
 * index buffer's pool.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "golden.h"
#include "immediatefixture.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/src/pipe/p2/d3d8/im3dpipe.h"
#include "spydevice.h"

namespace {

using Draws = std::vector<std::pair<D3DPRIMITIVETYPE, UINT>>;

// A camera at the origin looking along z, 5 units from the drawing.
class Im3DDrawing : public ImmediateTest {
protected:
    // The base SetUp comes first because it creates the camera. With a perspective projection,
    // half extents of 0.5 and 0.375 at distance 1 grow to 2.5 and 1.875 at z = 5, so the shapes
    // placed at that depth must stay within those bounds to be seen whole. The 4:3 ratio matches
    // the 160 x 120 raster.
    void SetUp() override {
        ImmediateTest::SetUp();
        const Vector2 viewWindow = {0.5f, 0.375f};
        CameraSetViewWindow(camera, &viewWindow);
        CameraSetNearClipPlane(camera, 0.1f);
        CameraSetFarClipPlane(camera, 100.0f);
    }

    static Im3DVertex V(f32 x, f32 y, f32 z, u32 colour, f32 u = 0, f32 v = 0) {
        return Im3DVertex{{x, y, z}, {0, 0, -1}, colour, u, v};
    }

    // Transforms and draws one batch.
    i32 Draw(std::vector<Im3DVertex>& vertices, i32 type, std::vector<u16> indices = {}, Matrix* matrix = nullptr,
             u32 flags = Im3DAllOpaque) {
        // A failed transform opens no batch to render, so the 0 returned here looks the same to a
        // test as a refused render call.
        if (!Im3DTransform(vertices.data(), static_cast<u32>(vertices.size()), matrix, flags)) return 0;
        const i32 result = indices.empty()
                               ? Im3DRenderPrimitive(type)
                               : Im3DRenderIndexedPrimitive(type, indices.data(), static_cast<i32>(indices.size()));
        // The batch is closed even when rendering returned 0, so a test can go straight on to its
        // next Draw after a refusal.
        Im3DEnd();
        return result;
    }

    // An 8 x 8 checker of two colours.
    Raster* Checker() {
        Raster* raster = Keep(RasterCreate(8, 8, 32, RasterTypeTexture | RasterFormat8888));
        auto* texture = static_cast<IDirect3DTexture8*>(D3D8RasterGetExt(raster)->resource);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Integer division makes squares of 2 x 2 texels: x = 2, y = 0 gives 1 and white,
                // while x = 2, y = 2 gives 2 and the orange colour.
                const u32 texel = (x / 2 + y / 2) % 2 ? 0xFFFFFFFF : 0xFFE04000;
                // Rows are stepped by the locked pitch, which may be larger than the 32 bytes that
                // eight texels take.
                std::memcpy(static_cast<u8*>(locked.pBits) + y * locked.Pitch + x * 4, &texel, 4);
            }
        texture->UnlockRect(0);
        return raster;
    }
};

TEST_P(Im3DDrawing, PrimitivesMatchTheGoldenImage) {
    Raster* checker = Checker();
    Begin();
    std::vector<Im3DVertex> triangle = {V(-2.2f, 1.6f, 5, 0xFFFF0000), V(-1.4f, 1.6f, 5, 0xFF00FF00),
                                        V(-2.2f, 0.8f, 5, 0xFF0000FF)};
    EXPECT_EQ(Draw(triangle, PrimTypeTriList), 1);

    // A 3 x 3 grid through the index buffer.
    std::vector<Im3DVertex> grid;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            grid.push_back(V(-1.2f + 0.5f * x, 1.6f - 0.5f * y, 5, 0xFF000000 | (x * 0x7F) << 16 | (y * 0x7F) << 8 | 0x80));
    std::vector<u16> gridIndices;
    for (u16 y = 0; y < 2; ++y)
        for (u16 x = 0; x < 2; ++x) {
            const u16 i = static_cast<u16>(y * 3 + x);
            // i is the cell's first corner and i + 3 the vertex one row on. The last cell has i =
            // 4 and gives triangles 4, 5, 8 and 4, 8, 7; the four cells make 24 indices over nine
            // shared vertices.
            gridIndices.insert(gridIndices.end(), {i, static_cast<u16>(i + 1), static_cast<u16>(i + 4), i,
                                                   static_cast<u16>(i + 4), static_cast<u16>(i + 3)});
        }
    EXPECT_EQ(Draw(grid, PrimTypeTriList, gridIndices), 1);

    // A quad whose six indices are expanded.
    std::vector<Im3DVertex> quad = {V(0, 1.6f, 5, 0xFFFFFF00), V(0.8f, 1.6f, 5, 0xFFFFFF00), V(0.8f, 0.8f, 5, 0xFF808000),
                                    V(0, 0.8f, 5, 0xFF808000)};
    EXPECT_EQ(Draw(quad, PrimTypeTriList, {0, 1, 2, 0, 2, 3}), 1);

    std::vector<Im3DVertex> fan = {V(1.6f, 1.2f, 5, 0xFFFFFFFF)};
    // Seven rim points close the circle: point 6 lies at the angle of point 0 and, being even too,
    // has its colour. With the centre that is eight vertices and six triangles.
    for (int i = 0; i <= 6; ++i) {
        const f32 a = static_cast<f32>(i) * 3.14159265f / 3.0f;
        fan.push_back(V(1.6f + 0.5f * std::cos(a), 1.2f + 0.5f * std::sin(a), 5, i % 2 ? 0xFFFF00FF : 0xFF00FFFF));
    }
    EXPECT_EQ(Draw(fan, PrimTypeTriFan), 1);

    std::vector<Im3DVertex> lines = {V(-2.2f, 0.4f, 5, 0xFFFFFFFF), V(2.2f, 0.4f, 5, 0xFFFF0000),
                                     V(-2.2f, 0.2f, 5, 0xFF00FF00), V(2.2f, 0.0f, 5, 0xFF0000FF)};
    EXPECT_EQ(Draw(lines, PrimTypeLineList), 1);
    std::vector<Im3DVertex> zigzag;
    for (int i = 0; i < 6; ++i) zigzag.push_back(V(-2.2f + 0.3f * i, i % 2 ? -0.6f : -0.2f, 5, 0xFFFFFF80));
    EXPECT_EQ(Draw(zigzag, PrimTypePolyLine), 1);
    std::vector<Im3DVertex> strip;
    // i / 2 puts vertices in pairs on one x, the even one above the odd one: x runs -0.4, -0.4,
    // -0.15, -0.15, 0.1, 0.1, which gives four triangles.
    for (int i = 0; i < 6; ++i) strip.push_back(V(-0.4f + 0.25f * (i / 2), i % 2 ? -0.7f : -0.2f, 5, 0xFF40C0FF));
    EXPECT_EQ(Draw(strip, PrimTypeTriStrip), 1);

    // Object vertices placed by a matrix.
    Matrix matrix;
    MatrixSetIdentity(&matrix);
    const Vector3 axis = {0, 0, 1};
    const Vector3 place = {1.4f, -0.9f, 5};
    MatrixRotate(&matrix, &axis, 30.0f, CombineReplace);
    // The translation must follow the rotation. The vertex at the origin then lands exactly on
    // place; in the other order the offset itself would be turned by 30 degrees about z.
    MatrixTranslate(&matrix, &place, CombinePostConcat);
    std::vector<Im3DVertex> placed = {V(0, 0, 0, 0xFFFFFFFF), V(0.6f, 0, 0, 0xFFFF8000), V(0, 0.6f, 0, 0xFF8000FF)};
    EXPECT_EQ(Draw(placed, PrimTypeTriList, {}, &matrix), 1);

    // Textured, with nearest filtering.
    RenderStateSet(RenderStateTextureRaster, reinterpret_cast<std::uintptr_t>(checker));
    RenderStateSet(RenderStateTextureFilter, 1);
    std::vector<Im3DVertex> textured = {V(-2.2f, -0.9f, 5, 0xFFFFFFFF, 0, 0), V(-1.2f, -0.9f, 5, 0xFFFFFFFF, 1, 0),
                                        V(-2.2f, -1.8f, 5, 0xFFFFFFFF, 0, 1), V(-1.2f, -1.8f, 5, 0xFFFFFFFF, 1, 1)};
    // Im3DVertexUV is added because the default flags of Draw do not ask for texture coordinates.
    EXPECT_EQ(Draw(textured, PrimTypeTriStrip, {}, nullptr, Im3DAllOpaque | Im3DVertexUV), 1);
    RenderStateSet(RenderStateTextureRaster, 0);

    // One corner behind the camera: clipped at the near plane.
    std::vector<Im3DVertex> crossing = {V(0.2f, -1.0f, 5, 0xFF00FF80), V(2.4f, -1.0f, 5, 0xFF00FF80),
                                        V(1.0f, -1.8f, -2, 0xFF008040)};
    EXPECT_EQ(Draw(crossing, PrimTypeTriList), 1);
    End();
    // The pixels are read after End has closed the scene. Both parameter runs pass the same image
    // name, so the two ways of transforming are held to one picture.
    EXPECT_TRUE(MatchesGolden("im3d_primitives", BackBufferPixels(), 160, 120));
}

TEST_P(Im3DDrawing, TheDriverBuildsOneTransformAndOneSharedRenderPipeline) {
    const Im3DGlobals& globals = ImmediateGetGlobals()->im3d;
    Pipeline* transform = globals.currentTransformPipeline;
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->pluginId, 1u);
    EXPECT_STREQ(transform->nodes[0].definition->name, "ImmInstance.csl");
    Pipeline* render = globals.defaultRenderPipelines[0];
    ASSERT_NE(render, nullptr);
    EXPECT_STREQ(render->nodes[0].definition->name, "nodeD3D8SubmitNoLight.csl");
    // The slots must hold the very same pipeline object, not equal copies.
    for (u32 slot = 0; slot < Im3DNumDefaultRenderPipelines; ++slot)
        EXPECT_EQ(globals.currentRenderPipelines[slot], render);
    EXPECT_EQ(globals.currentRenderPipelines[Im3DSlotType6], nullptr);

    D3DINDEXBUFFER_DESC desc{};
    ASSERT_NE(D3D8Im3D().indexBuffer, nullptr);
    D3D8Im3D().indexBuffer->GetDesc(&desc);
    // 0x1FFFE is 131070 bytes, room for 65535 indices of two bytes.
    EXPECT_EQ(desc.Size, 0x1FFFEu);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC));
    EXPECT_EQ(desc.Pool, GetParam() ? D3DPOOL_DEFAULT : D3DPOOL_SYSTEMMEM);
}

TEST_P(Im3DDrawing, IndexedBatchesUseTheIndexBufferUnlessSmall) {
    SpyDevice* spy = InstallSpy();
    std::vector<Im3DVertex> six;
    for (int i = 0; i < 6; ++i) six.push_back(V(0.3f * i, (i % 3) * 0.3f, 5, 0xFFFFFFFF));
    struct Case {
        std::vector<u16> indices;
        const char* draw;
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5, 0, 2, 4}, "DrawIndexedPrimitive"},
        {{0, 1, 2, 3, 4, 5}, "DrawPrimitive"},
    };
    Begin();
    for (const Case& c : cases) {
        spy->Clear();
        EXPECT_EQ(Draw(six, PrimTypeTriList, c.indices), 1);
        // In unsigned arithmetic the two sides are equal just when Count is 1, so the expected
        // call happened once, whatever other calls surround it.
        EXPECT_EQ(spy->calls.size() - spy->Count(c.draw), spy->calls.size() - 1) << c.draw;
        // Both routes must yield the same triangles: nine indices give 3, and six give 2 even
        // though they are drawn without an index buffer.
        EXPECT_EQ(spy->draws, (Draws{{D3DPT_TRIANGLELIST, static_cast<UINT>(c.indices.size() / 3)}}));
    }
    End();
}

TEST_P(Im3DDrawing, TheIndexBufferRestartsBeforeItsEnd) {
    // At z = -5 the triangles lie behind the camera, so they leave no pixels but still take up
    // index space.
    std::vector<Im3DVertex> tiny = {V(0, 0, -5, 0xFFFFFFFF), V(0.1f, 0, -5, 0xFFFFFFFF), V(0, 0.1f, -5, 0xFFFFFFFF)};
    std::vector<u16> indices(30000);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<u16>(i % 3);
    Begin();
    // Two batches fill 60000 of the 65535 places. A third would end at 90000, so it starts again
    // at 0 and leaves the cursor at 30000.
    const UINT expected[] = {30000, 60000, 30000};
    for (UINT next : expected) {
        EXPECT_EQ(Draw(tiny, PrimTypeTriList, indices), 1);
        EXPECT_EQ(D3D8Im3D().nextFreeIndex, next);
    }
    End();
}

TEST_P(Im3DDrawing, WithoutTheIndexBufferBatchesAreDrawnFromMemory) {
    SpyDevice* spy = InstallSpy();
    Im3DIndexBufferDestroy();
    std::vector<Im3DVertex> six;
    for (int i = 0; i < 6; ++i) six.push_back(V(-0.5f + 0.3f * i, (i % 2) * 0.5f, 5, 0xFFFFFFFF));
    Begin();
    spy->Clear();
    // Nine indices are enough to use the index buffer when there is one, so the memory draw
    // counted below comes from its absence and not from the batch being small.
    EXPECT_EQ(Draw(six, PrimTypeTriStrip, {0, 1, 2, 3, 4, 5, 4, 5, 3}), 1);
    EXPECT_EQ(spy->Count("DrawIndexedPrimitiveUP"), 1);
    EXPECT_EQ(spy->Count("DrawIndexedPrimitive"), 0);
    End();
    // Puts the index buffer back once drawing is over, which also shows that it can be created
    // again after being destroyed.
    EXPECT_EQ(Im3DIndexBufferCreate(), 1);
}

TEST_P(Im3DDrawing, PrimitiveCountsFollowTheType) {
    SpyDevice* spy = InstallSpy();
    std::vector<Im3DVertex> seven;
    for (int i = 0; i < 7; ++i) seven.push_back(V(0.2f * i, (i % 2) * 0.4f, 5, 0xFFFFFFFF));
    // Seven vertices do not divide evenly, so leftovers show: a line list makes 3 lines and drops
    // one vertex, a triangle list makes 2 triangles and drops one. The joined types use all seven,
    // with 6 segments or 5 triangles.
    const struct {
        i32 type;
        D3DPRIMITIVETYPE device;
        UINT primitives;
    } cases[] = {{PrimTypeLineList, D3DPT_LINELIST, 3},       {PrimTypePolyLine, D3DPT_LINESTRIP, 6},
                 {PrimTypeTriList, D3DPT_TRIANGLELIST, 2},    {PrimTypeTriStrip, D3DPT_TRIANGLESTRIP, 5},
                 {PrimTypeTriFan, D3DPT_TRIANGLEFAN, 5}};
    Begin();
    for (const auto& c : cases) {
        spy->Clear();
        EXPECT_EQ(Draw(seven, c.type), 1);
        EXPECT_EQ(spy->draws, (Draws{{c.device, c.primitives}})) << c.type;
    }
    End();
}

TEST_P(Im3DDrawing, IndicesPastTheBatchDrawNothing) {
    SpyDevice* spy = InstallSpy();
    std::vector<Im3DVertex> three = {V(0, 0, 5, 0xFFFFFFFF), V(1, 0, 5, 0xFFFFFFFF), V(0, 1, 5, 0xFFFFFFFF)};
    Begin();
    spy->Clear();
    // With three vertices the highest valid index is 2, so 3 is the first bad value. The second
    // list hides its bad index at the very end: the whole batch must be refused, including the
    // three good triangles before it.
    EXPECT_EQ(Draw(three, PrimTypeTriList, {0, 1, 3}), 0);
    EXPECT_EQ(Draw(three, PrimTypeTriList, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 9}), 0);
    EXPECT_TRUE(spy->draws.empty());
    EXPECT_EQ(spy->Count("DrawIndexedPrimitiveUP") + spy->Count("DrawPrimitiveUP"), 0);
    End();
}

TEST_P(Im3DDrawing, TheIndexBufferIsMadeAgainAfterADeviceReset) {
    // Without a z raster: the test's z raster does not follow a reset.
    camera->zBuffer = nullptr;
    SpyDevice* spy = InstallSpy();
    std::vector<Im3DVertex> three = {V(0, 0, 5, 0xFFFFFFFF), V(1, 0, 5, 0xFFFFFFFF), V(0, 1, 5, 0xFFFFFFFF)};
    Begin();
    EXPECT_EQ(Draw(three, PrimTypeTriList, {0, 1, 2, 2, 1, 0, 0, 1, 2}), 1);
    End();
    EXPECT_EQ(D3D8Im3D().nextFreeIndex, 9u);
    // Losing and then regaining leaves the device waiting for a reset, which the next Begin has to
    // carry out before it can start a frame.
    D3DRef_LoseDevice(spy->inner);
    D3DRef_RegainDevice(spy->inner);
    spy->Clear();
    Begin();
    EXPECT_EQ(spy->Count("Reset"), 1);
    EXPECT_NE(D3D8Im3D().indexBuffer, nullptr);
    // A cursor left at 9 would belong to the old buffer. It must return to 0 in both runs,
    // including the one whose buffer is in system memory.
    EXPECT_EQ(D3D8Im3D().nextFreeIndex, 0u);
    EXPECT_EQ(Draw(three, PrimTypeTriList, {0, 1, 2, 2, 1, 0, 0, 1, 2}), 1);
    EXPECT_EQ(spy->Count("DrawIndexedPrimitive"), 1);
    End();
}

INSTANTIATE_TEST_SUITE_P(HardwareTnL, Im3DDrawing, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace
