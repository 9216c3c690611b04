/*
 * Builds and tears down the two Direct3D 8 pipelines of 3D immediate mode and the index buffer
 * they draw with. The transform pipeline's node only records the batch in the shared state, from
 * which the render pipeline's node takes it, so the transform must run first. The index buffer
 * lives in the same state together with its write position, and callbacks given to the driver let
 * it be released and made again.
 */
#include "renderlib/src/pipe/p2/d3d8/im3dpipe.h"

#include "renderlib/driver/d3d8/d3d8device.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/src/pipe/p2/immediate.h"
#include "renderlib/src/pipe/p2/pipeedit.h"

namespace {

D3D8Im3DState state{};

NodeDefinition Definition(const char* name, NodeBodyFunction body) {
    NodeDefinition definition{};
    definition.name = name;
    definition.body = body;
    return definition;
}

NodeDefinition immInstance = Definition("ImmInstance.csl", ImmInstanceNodeBody);
NodeDefinition submitNoLight = Definition("nodeD3D8SubmitNoLight.csl", SubmitNoLightNodeBody);

// The primitive types in the order of the render slots.
constexpr i32 RenderSlotTypes[Im3DNumDefaultRenderPipelines] = {PrimTypeTriList, PrimTypeTriFan, PrimTypeTriStrip,
                                                                 PrimTypeLineList, PrimTypePolyLine};

constexpr u32 Im3DPipelineOwner = 1;

Pipeline* BuildPipeline(NodeDefinition* definition) {
    Pipeline* pipeline = PipelineCreate();
    if (!pipeline) return nullptr;
    pipeline->pluginId = Im3DPipelineOwner;
    // The steps depend on each other and stop at the first failure. The half-built pipeline is
    // then destroyed, so callers get a finished one or null.
    if (!PipelineLock(pipeline) || !PipelineAddNodes(pipeline, nullptr, definition) || !PipelineUnlock(pipeline)) {
        PipelineDestroy(pipeline);
        return nullptr;
    }
    return pipeline;
}

}  // namespace

const Im3DDriverPipelines D3D8Im3DPipelines = {Im3DTransformPipelineCreate, Im3DTransformPipelineDestroy,
                                               Im3DRenderPipelinesCreate, Im3DRenderPipelinesDestroy};

D3D8Im3DState& D3D8Im3D() { return state; }

i32 Im3DTransformPipelineCreate(Pipeline** slot) {
    Pipeline* pipeline = BuildPipeline(&immInstance);
    if (!pipeline) return 0;
    *slot = pipeline;
    Im3DSetTransformPipeline(pipeline);
    return 1;
}

void Im3DTransformPipelineDestroy(Pipeline** slot) {
    Pipeline* pipeline = *slot;
    *slot = nullptr;
    Im3DSetTransformPipeline(nullptr);
    PipelineDestroy(pipeline);
    // The state only borrows the batch. Clearing the pointer makes a later submit return 0 rather
    // than draw a stale batch.
    state.currentBatch = nullptr;
}

i32 Im3DRenderPipelinesCreate(Pipeline** slots) {
    Pipeline* pipeline = BuildPipeline(&submitNoLight);
    if (!pipeline) return 0;
    for (u32 i = 0; i < Im3DNumDefaultRenderPipelines; ++i) {
        slots[i] = pipeline;
        Im3DSetRenderPipeline(pipeline, RenderSlotTypes[i]);
    }
    // The slots are filled before this step because the destroyer finds the pipeline through the
    // first slot.
    if (!Im3DIndexBufferCreate()) {
        Im3DRenderPipelinesDestroy(slots);
        return 0;
    }
    D3D8SetIm3DIndexBufferCallBacks(Im3DIndexBufferDestroy, Im3DIndexBufferCreate);
    return 1;
}

void Im3DRenderPipelinesDestroy(Pipeline** slots) {
    // The callbacks go first, so the driver can no longer remake the buffer released next.
    D3D8SetIm3DIndexBufferCallBacks(nullptr, nullptr);
    Im3DIndexBufferDestroy();
    Pipeline* pipeline = slots[0];
    for (u32 i = 0; i < Im3DNumDefaultRenderPipelines; ++i) slots[i] = nullptr;
    for (i32 type : RenderSlotTypes) Im3DSetRenderPipeline(nullptr, type);
    // All five slots held the same pipeline, so it is destroyed once.
    PipelineDestroy(pipeline);
}

i32 Im3DIndexBufferCreate() {
    Im3DIndexBufferDestroy();
    state.nextFreeIndex = 0;
    // Default-pool resources must be released before a Direct3D 8 device can be reset, hence the
    // driver's callbacks.
    const D3DPOOL pool = D3D8HasHardwareTnL() ? D3DPOOL_DEFAULT : D3DPOOL_SYSTEMMEM;
    if (D3D8Failed(d3d8Driver.device->CreateIndexBuffer(Im3DIndexBufferIndices * sizeof(u16),
                                                       D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, pool,
                                                       &state.indexBuffer))) {
        state.indexBuffer = nullptr;
        return 0;
    }
    return 1;
}

i32 Im3DIndexBufferDestroy() {
    if (state.indexBuffer) state.indexBuffer->Release();
    state.indexBuffer = nullptr;
    return 1;
}

i32 ImmInstanceNodeBody(PipelineNode*, const PipelineNodeParam* params) {
    // Only the pointer is kept, so the batch must stay alive until the render pipeline has run.
    state.currentBatch = static_cast<const Im3DBatch*>(params->data);
    return 1;
}
