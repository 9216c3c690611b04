#pragma once
// The Direct3D 8 pipelines of 3D immediate mode: a transform pipeline whose
// one node takes the batch, and one render pipeline, shared by the five
// primitive types, whose one node draws it without lighting through a
// dynamic vertex buffer and a shared 16-bit index buffer.
#include "base/types.h"
#include "os/d3d8/d3d8.h"
#include "renderlib/src/pipe/p2/im3d.h"
#include "renderlib/src/pipe/p2/pipeline.h"

// The creators and destroyers the immediate module runs on this driver.
extern const Im3DDriverPipelines D3D8Im3DPipelines;

i32 Im3DTransformPipelineCreate(Pipeline** slot);
void Im3DTransformPipelineDestroy(Pipeline** slot);
// Slots: triangle list, fan, strip, line list, polyline.
i32 Im3DRenderPipelinesCreate(Pipeline** slots);
void Im3DRenderPipelinesDestroy(Pipeline** slots);

// The shared index buffer; made again after a device reset.
i32 Im3DIndexBufferCreate();
i32 Im3DIndexBufferDestroy();

i32 ImmInstanceNodeBody(PipelineNode* node, const PipelineNodeParam* params);
i32 SubmitNoLightNodeBody(PipelineNode* node, const PipelineNodeParam* params);

constexpr UINT Im3DIndexBufferIndices = 65535;

struct D3D8Im3DState {
    const Im3DBatch* currentBatch;  // set by the transform node
    IDirect3DIndexBuffer8* indexBuffer;
    UINT nextFreeIndex;
};
D3D8Im3DState& D3D8Im3D();
