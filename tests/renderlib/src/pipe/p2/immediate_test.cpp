/*
 * Drives the immediate-mode 2D and 3D calls on a fake device and checks what reaches the device
 * callbacks and the pipelines. The callbacks and the shared node body write to the global seen,
 * which the tests read after each call. 2D calls go straight to the device. In 3D a transform
 * opens a batch, render calls then run the pipeline set for their primitive type on it, and an end
 * call closes it. The fixture installs the callbacks and the driver's pipeline table while the
 * engine starts; the last test starts the engine by hand so that one creation step can fail.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "renderlib/src/engine.h"
#include "renderlib/src/pipe/p2/immediate.h"
#include "renderlib/src/pipe/p2/pipeedit.h"
#include "renderlib/src/startedengine.h"

namespace {

using Strings = std::vector<std::string>;

// What the pipelines and the device saw.
struct Seen {
    Strings calls;
    // Only a pointer to what the last body received, while packet is a copy taken at the time the
    // body ran.
    const Im3DBatch* batch = nullptr;
    Im3DRenderPacket packet{};
    std::vector<std::uintptr_t> args;
    bool failRenderCreate = false;
    bool heapAllocation = false;
};
// Global because the callbacks capture nothing and have no other way to reach the running test.
Seen seen;

i32 RecordBody(PipelineNode* node, const PipelineNodeParam* params) {
    seen.calls.push_back(node->definition->name);
    seen.batch = static_cast<const Im3DBatch*>(params->data);
    seen.packet = seen.batch->packet;
    // Leaves a block of known size in the heap, from which a test can tell whether the heap was
    // reset.
    if (seen.heapAllocation) PipelineHeapAlloc(params->heap, 64);
    return 1;
}

NodeDefinition Node(const char* name) {
    NodeDefinition definition{};
    definition.name = name;
    definition.body = RecordBody;
    return definition;
}

NodeDefinition transformNode = Node("transform");
// Same order as the types in the table's render create function: node i is set for types[i].
NodeDefinition renderNodes[5] = {Node("trilist"), Node("trifan"), Node("tristrip"), Node("linelist"), Node("polyline")};
NodeDefinition customNode = Node("custom");

Pipeline* Build(NodeDefinition* definition) {
    Pipeline* pipeline = PipelineCreate();
    PipelineLock(pipeline);
    PipelineAddNodes(pipeline, nullptr, definition);
    return PipelineUnlock(pipeline);
}

// A driver whose render pipelines differ by primitive type.
const Im3DDriverPipelines testPipelines = {
    [](Pipeline** slot) -> i32 {
        seen.calls.push_back("transformCreate");
        *slot = Build(&transformNode);
        // Filling the slot is not enough: this call makes the pipeline the one that transforms
        // use.
        Im3DSetTransformPipeline(*slot);
        return 1;
    },
    [](Pipeline** slot) {
        seen.calls.push_back("transformDestroy");
        PipelineDestroy(*slot);
        *slot = nullptr;
    },
    [](Pipeline** slots) -> i32 {
        // Fails before building anything, so only the transform pipeline is left to take down.
        if (seen.failRenderCreate) return 0;
        const i32 types[5] = {PrimTypeTriList, PrimTypeTriFan, PrimTypeTriStrip, PrimTypeLineList, PrimTypePolyLine};
        for (int i = 0; i < 5; ++i) {
            slots[i] = Build(&renderNodes[i]);
            Im3DSetRenderPipeline(slots[i], types[i]);
        }
        return 1;
    },
    [](Pipeline** slots) {
        for (int i = 0; i < 5; ++i) PipelineDestroy(slots[i]);
    },
};

class Immediate : public StartedEngine {
protected:
    void SetUp() override {
        // Starting the engine already writes to seen, so it is reset beforehand. Afterwards only
        // the calls recorded by the start, such as transformCreate, are dropped.
        seen = Seen{};
        StartedEngine::SetUp();
        seen.calls.clear();
    }
    void TearDown() override {
        // Tests point this at a dummy that is no camera, so it is cleared before the engine goes
        // down, even if a test stopped early.
        engineInstance->curCamera = nullptr;
        StartedEngine::TearDown();
        // Comes last, once the engine is down, so that no later test starts with this table.
        Im3DSetDriverPipelines(nullptr);
    }
    void RegisterPlugins() override {
        Device& device = Fake().record;
        // 0.25 and 0.75 are exact in binary, so the tests can compare them with plain equality.
        device.zBufferNear = 0.25f;
        device.zBufferFar = 0.75f;
        device.setRenderState = [](i32 state, std::uintptr_t value) -> i32 {
            seen.calls.push_back("set");
            seen.args = {static_cast<std::uintptr_t>(state), value};
            // An unusual result: RenderStateSet returning 7 proves that the device's own value is
            // passed on. The 0 from the indexed call serves the same purpose.
            return 7;
        };
        // 0x1234 is a marker, not a real raster. Tests only compare it, also as the textureRaster
        // of a render packet.
        device.getRenderState = [](i32 state, std::uintptr_t* value) -> i32 {
            *value = state == RenderStateTextureRaster ? 0x1234 : 0;
            return 1;
        };
        device.im2DRenderLine = [](Im2DVertex*, i32 n, i32 a, i32 b) -> i32 {
            seen.calls.push_back("line");
            seen.args = {std::uintptr_t(n), std::uintptr_t(a), std::uintptr_t(b)};
            return 1;
        };
        device.im2DRenderTriangle = [](Im2DVertex*, i32 n, i32 a, i32 b, i32 c) -> i32 {
            seen.calls.push_back("triangle");
            seen.args = {std::uintptr_t(n), std::uintptr_t(a), std::uintptr_t(b), std::uintptr_t(c)};
            return 1;
        };
        device.im2DRenderPrimitive = [](i32 type, Im2DVertex*, i32 n) -> i32 {
            seen.calls.push_back("primitive");
            seen.args = {std::uintptr_t(type), std::uintptr_t(n)};
            return 1;
        };
        device.im2DRenderIndexedPrimitive = [](i32 type, Im2DVertex*, i32 n, u16*, i32 ni) -> i32 {
            seen.calls.push_back("indexed");
            seen.args = {std::uintptr_t(type), std::uintptr_t(n), std::uintptr_t(ni)};
            return 0;
        };
        // Must be in place before the engine start creates the pipelines through this table.
        Im3DSetDriverPipelines(&testPipelines);
    }

    Im3DVertex vertices_[9]{};
};

TEST_F(Immediate, RenderStatesAreSetOnlyDuringACameraUpdate) {
    EXPECT_EQ(RenderStateSet(RenderStateSrcBlend, 2), 0);
    EXPECT_EQ(TakeError(), CoreError(ErrNoCamera));
    EXPECT_TRUE(seen.calls.empty());
    // Only its address matters: setting a state needs a current camera that is not null.
    static int camera;
    engineInstance->curCamera = reinterpret_cast<Camera*>(&camera);
    EXPECT_EQ(RenderStateSet(RenderStateSrcBlend, 2), 7);
    EXPECT_EQ(seen.args, (std::vector<std::uintptr_t>{RenderStateSrcBlend, 2}));
    engineInstance->curCamera = nullptr;
    std::uintptr_t value = 0;
    EXPECT_EQ(RenderStateGet(RenderStateTextureRaster, &value), 1);
    EXPECT_EQ(value, 0x1234u);
}

TEST_F(Immediate, TwoDimensionalDrawingGoesToTheDevice) {
    Im2DVertex v[4]{};
    u16 indices[6]{};
    EXPECT_EQ(Im2DGetNearScreenZ(), 0.25f);
    EXPECT_EQ(Im2DGetFarScreenZ(), 0.75f);
    EXPECT_EQ(Im2DRenderLine(v, 4, 1, 3), 1);
    // args holds the latest call alone, so each check has to follow its own call directly.
    EXPECT_EQ(seen.args, (std::vector<std::uintptr_t>{4, 1, 3}));
    EXPECT_EQ(Im2DRenderTriangle(v, 4, 0, 2, 3), 1);
    EXPECT_EQ(seen.args, (std::vector<std::uintptr_t>{4, 0, 2, 3}));
    EXPECT_EQ(Im2DRenderPrimitive(PrimTypeTriFan, v, 4), 1);
    EXPECT_EQ(seen.args, (std::vector<std::uintptr_t>{PrimTypeTriFan, 4}));
    EXPECT_EQ(Im2DRenderIndexedPrimitive(PrimTypeTriList, v, 4, indices, 6), 0);
    EXPECT_EQ(seen.args, (std::vector<std::uintptr_t>{PrimTypeTriList, 4, 6}));
    EXPECT_EQ(seen.calls, (Strings{"line", "triangle", "primitive", "indexed"}));
}

TEST_F(Immediate, TransformRunsTheTransformPipelineOnANewBatch) {
    Matrix matrix{};
    // Makes the heap non-empty before the transform. Without a reset this block would still take
    // up space next to the one the body allocates.
    PipelineHeapAlloc(PipelineGetHeap(), 64);
    seen.heapAllocation = true;
    EXPECT_EQ(Im3DTransform(vertices_, 9, &matrix, Im3DVertexUV), vertices_);
    EXPECT_EQ(seen.calls, (Strings{"transform"}));
    ASSERT_NE(seen.batch, nullptr);
    EXPECT_EQ(seen.batch->vertices, vertices_);
    EXPECT_EQ(seen.batch->numVertices, 9u);
    EXPECT_EQ(seen.batch->stride, 36u);
    EXPECT_EQ(seen.batch->flags, 0x19u);
    EXPECT_EQ(seen.batch->matrix, &matrix);
    // The heap was reset before the run: only the body's block is in use.
    EXPECT_EQ(PipelineGetHeap()->freeEntries[0].size, 4096u - 96u - 64u - 32u);

    // Rendering keeps what the transform pass left in the heap.
    EXPECT_EQ(Im3DRenderPrimitive(PrimTypeTriList), 1);
    // Each 64-byte block costs 32 more, so two blocks leave 4096 - 96 - 192 = 3808 bytes, against
    // 3904 after the transform alone.
    EXPECT_EQ(PipelineGetHeap()->freeEntries[0].size, 4096u - 96u - 2 * (64u + 32u));
}

TEST_F(Immediate, EachPrimitiveTypeHasItsRenderPipeline) {
    Im3DTransform(vertices_, 9, nullptr, 0);
    // A null pipeline marks a type that must be refused without running a body. The one batch
    // opened above serves all cases, since rendering does not close it.
    const struct {
        i32 type;
        const char* pipeline;
    } cases[] = {{PrimTypeLineList, "linelist"}, {PrimTypePolyLine, "polyline"}, {PrimTypeTriList, "trilist"},
                 {PrimTypeTriStrip, "tristrip"}, {PrimTypeTriFan, "trifan"},     {PrimTypeNone, nullptr},
                 {PrimTypePointList, nullptr},   {7, nullptr}};
    for (const auto& c : cases) {
        seen.calls.clear();
        const i32 result = Im3DRenderPrimitive(c.type);
        if (!c.pipeline) {
            EXPECT_EQ(result, 0) << c.type;
            EXPECT_EQ(TakeError(), CoreError(ErrPrimitiveType)) << c.type;
            EXPECT_TRUE(seen.calls.empty());
            continue;
        }
        EXPECT_EQ(result, 1) << c.type;
        EXPECT_EQ(seen.calls, (Strings{c.pipeline}));
        EXPECT_EQ(seen.packet.primType, c.type);
        EXPECT_EQ(seen.packet.indices, nullptr);
        // Without indices the count is the number of vertices, and it is not cut to whole
        // primitives: the line list also gets 9, though 9 is odd.
        EXPECT_EQ(seen.packet.numIndices, 9u);
        EXPECT_EQ(seen.packet.numVertices, 9u);
        EXPECT_EQ(seen.packet.textureRaster, reinterpret_cast<Raster*>(0x1234));
    }
}

TEST_F(Immediate, IndexCountsAreCutToWholePrimitives) {
    Im3DTransform(vertices_, 9, nullptr, 0);
    u16 indices[9]{};
    // Lists drop the incomplete tail: 7 indices make two triangles, so 6, and 5 make two lines, so
    // 4. Strips and polylines keep their count.
    const struct {
        i32 type;
        i32 count;
        u32 drawn;
    } cases[] = {{PrimTypeTriList, 7, 6}, {PrimTypeTriList, 9, 9}, {PrimTypeLineList, 5, 4},
                 {PrimTypeTriStrip, 5, 5}, {PrimTypePolyLine, 3, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(Im3DRenderIndexedPrimitive(c.type, indices, c.count), 1);
        EXPECT_EQ(seen.packet.indices, indices);
        EXPECT_EQ(seen.packet.numIndices, c.drawn) << c.type << " " << c.count;
    }
}

TEST_F(Immediate, RenderingNeedsAnOpenBatch) {
    EXPECT_EQ(Im3DRenderPrimitive(PrimTypeTriList), 0);
    EXPECT_EQ(TakeError(), CoreError(ErrNoImmediateBatch));
    Im3DTransform(vertices_, 3, nullptr, 0);
    EXPECT_EQ(Im3DEnd(), 1);
    // The first call closed the batch, so a second one has nothing to end.
    EXPECT_EQ(Im3DEnd(), 0);
    u16 indices[3]{};
    EXPECT_EQ(Im3DRenderIndexedPrimitive(PrimTypeTriList, indices, 3), 0);
    EXPECT_EQ(TakeError(), CoreError(ErrNoImmediateBatch));
}

TEST_F(Immediate, BatchesStopAt65535Vertices) {
    // One more than a 16-bit count can hold. The array has just nine vertices, so the refusal must
    // come before any of them is read.
    EXPECT_EQ(Im3DTransform(vertices_, 65536, nullptr, 0), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrTooManyVertices));
    EXPECT_TRUE(seen.calls.empty());
    // The refused transform opened no batch, so rendering fails as well.
    EXPECT_EQ(Im3DRenderPrimitive(PrimTypeTriList), 0);
}

TEST_F(Immediate, SetPipelinesReplaceTheDefaultsUntilNull) {
    Pipeline* custom = Build(&customNode);
    EXPECT_EQ(Im3DSetRenderPipeline(custom, PrimTypeTriStrip), custom);
    EXPECT_EQ(Im3DSetTransformPipeline(custom), custom);
    Im3DTransform(vertices_, 4, nullptr, 0);
    Im3DRenderPrimitive(PrimTypeTriStrip);
    Im3DRenderPrimitive(PrimTypeTriFan);
    // The setter changes one type only: the transform and the strip run custom, the fan keeps its
    // default.
    EXPECT_EQ(seen.calls, (Strings{"custom", "custom", "trifan"}));

    seen.calls.clear();
    // Null brings back the default, and the setter returns the pipeline now in force, so the
    // result is not null.
    EXPECT_NE(Im3DSetRenderPipeline(nullptr, PrimTypeTriStrip), nullptr);
    EXPECT_NE(Im3DSetTransformPipeline(nullptr), custom);
    Im3DTransform(vertices_, 4, nullptr, 0);
    Im3DRenderPrimitive(PrimTypeTriStrip);
    EXPECT_EQ(seen.calls, (Strings{"transform", "tristrip"}));

    // Type 6 has a slot only for the setter.
    EXPECT_EQ(Im3DSetRenderPipeline(custom, PrimTypePointList), custom);
    EXPECT_EQ(Im3DSetRenderPipeline(custom, 9), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrPrimitiveType));
    PipelineDestroy(custom);
}

// Stands outside the fixture, whose SetUp starts the engine, because here the start itself has to
// fail.
TEST(ImmediateOpen, AFailedRenderPipelineTakesTheTransformPipelineDown) {
    seen = Seen{};
    seen.failRenderCreate = true;
    FakeDeviceInstall();
    ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
    Im3DSetDriverPipelines(&testPipelines);
    static int window;
    const EngineOpenParams params{&window};
    ASSERT_EQ(EngineOpen(&params), 1);
    // The transform pipeline is created first; when the render step then returns 0, it must be
    // destroyed again and the start must report failure.
    EXPECT_EQ(EngineStart(), 0);
    EXPECT_EQ(seen.calls, (Strings{"transformCreate", "transformDestroy"}));
    Im3DSetDriverPipelines(nullptr);
    EngineUnwind();
    // Without driver pipelines the engine starts, and 3D batches have none.
    FakeDeviceInstall();
    ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
    ASSERT_EQ(EngineOpen(&params), 1);
    ASSERT_EQ(EngineStart(), 1);
    Im3DVertex v[3]{};
    // No table means no transform pipeline, so the batch cannot be processed and the result is
    // null.
    EXPECT_EQ(Im3DTransform(v, 3, nullptr, 0), nullptr);
    EngineUnwind();
}

}  // namespace
