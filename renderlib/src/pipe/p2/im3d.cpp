/*
 * Keeps one open batch of 3D vertices and draws it on demand. Im3DTransform opens the batch in the
 * module's globals and runs it through the current transform pipeline. The render calls then fill
 * the batch's packet and run the render pipeline that belongs to the primitive type, as often as
 * wanted, until Im3DEnd clears the batch. The pipelines in use are the defaults built by the
 * driver table at open, or ones put in through the setters. While the immediate module is closed,
 * Globals returns null and these calls fail.
 */
#include "renderlib/src/pipe/p2/im3d.h"

#include "renderlib/src/pipe/p2/immediate.h"
#include "renderlib/src/pipe/p2/pipeline.h"
#include "renderlib/src/plcore/error.h"

namespace {

const Im3DDriverPipelines* driverPipelines = nullptr;

Im3DGlobals* Globals() {
    ImmediateGlobals* globals = ImmediateGetGlobals();
    return globals ? &globals->im3d : nullptr;
}

// The render slot of a primitive type (6 only for the setter), or -1.
i32 RenderSlot(i32 primType) {
    switch (primType) {
    case PrimTypeTriList:
        return Im3DSlotTriList;
    case PrimTypeTriFan:
        return Im3DSlotTriFan;
    case PrimTypeTriStrip:
        return Im3DSlotTriStrip;
    case PrimTypeLineList:
        return Im3DSlotLineList;
    case PrimTypePolyLine:
        return Im3DSlotPolyLine;
    case PrimTypePointList:
        return Im3DSlotType6;
    default:
        return -1;
    }
}

i32 Render(i32 primType, u16* indices, u32 numIndices) {
    Im3DGlobals* globals = Globals();
    if (!globals || !globals->batch.vertices) {
        ErrorReport(CoreModuleId, ErrNoImmediateBatch);
        return 0;
    }
    const i32 slot = RenderSlot(primType);
    if (slot < 0 || slot == Im3DSlotType6) {
        ErrorReport(CoreModuleId, ErrPrimitiveType);
        return 0;
    }
    Im3DBatch& batch = globals->batch;
    // Starts at zero because RenderStateGet writes nothing when the device has no getter; the
    // packet then carries a null raster.
    std::uintptr_t raster = 0;
    RenderStateGet(RenderStateTextureRaster, &raster);
    batch.packet = Im3DRenderPacket{globals->currentRenderPipelines[slot], primType, indices, numIndices,
                                    batch.numVertices, reinterpret_cast<Raster*>(raster)};
    // The heap still holds what the transform pipeline made.
    return PipelineExecute(batch.packet.pipeline, &batch, 0) ? 1 : 0;
}

}  // namespace

// Keeps the pointer and copies nothing, so the table must outlive the open module. Im3DClose calls
// whichever table is set at that moment, so it has to be the one Im3DOpen used.
void Im3DSetDriverPipelines(const Im3DDriverPipelines* pipelines) { driverPipelines = pipelines; }

i32 Im3DOpen(Im3DGlobals* globals) {
    *globals = Im3DGlobals{};
    if (!driverPipelines) return 1;
    if (!driverPipelines->transformCreate(&globals->defaultTransformPipeline)) return 0;
    if (!driverPipelines->renderCreate(globals->defaultRenderPipelines)) {
        // The immediate module does not run Im3DClose after a failed open, so the transform
        // pipeline is undone here.
        driverPipelines->transformDestroy(&globals->defaultTransformPipeline);
        return 0;
    }
    return 1;
}

void Im3DClose(Im3DGlobals* globals) {
    if (driverPipelines) {
        driverPipelines->renderDestroy(globals->defaultRenderPipelines);
        driverPipelines->transformDestroy(&globals->defaultTransformPipeline);
    }
    *globals = Im3DGlobals{};
}

Im3DVertex* Im3DTransform(Im3DVertex* vertices, u32 numVertices, Matrix* matrix, u32 flags) {
    Im3DGlobals* globals = Globals();
    if (!globals) return nullptr;
    // Checked before the cast to u16 below, where 65536 would turn into 0.
    if (numVertices > Im3DMaxVertices) {
        ErrorReport(CoreModuleId, ErrTooManyVertices);
        return nullptr;
    }
    if (!vertices) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return nullptr;
    }
    globals->batch = Im3DBatch{static_cast<u16>(numVertices), vertices, sizeof(Im3DVertex),
                               flags | Im3DVertexXYZ | Im3DVertexRGBA, matrix, Im3DRenderPacket{}};
    if (!PipelineExecute(globals->currentTransformPipeline, &globals->batch, 1)) {
        // A cleared batch has null vertices, so a later render call reports ErrNoImmediateBatch
        // instead of drawing vertices that were not transformed.
        globals->batch = Im3DBatch{};
        return nullptr;
    }
    return vertices;
}

i32 Im3DRenderPrimitive(i32 primType) {
    Im3DGlobals* globals = Globals();
    return Render(primType, nullptr, globals ? globals->batch.numVertices : 0);
}

i32 Im3DRenderIndexedPrimitive(i32 primType, u16* indices, i32 numIndices) {
    if (!indices || numIndices < 0) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return 0;
    }
    u32 count = static_cast<u32>(numIndices);
    // Leftover indices that make no whole line or triangle are cut: 7 line indices become 6, and 8
    // triangle indices become 6. Strips, fans and polylines keep their count.
    if (primType == PrimTypeLineList) count -= count % 2;
    if (primType == PrimTypeTriList) count -= count % 3;
    return Render(primType, indices, count);
}

i32 Im3DEnd() {
    Im3DGlobals* globals = Globals();
    if (!globals || !globals->batch.vertices) return 0;
    // Only the batch's references are cleared; the vertices and the matrix stay with the caller.
    globals->batch = Im3DBatch{};
    return 1;
}

Pipeline* Im3DSetTransformPipeline(Pipeline* pipeline) {
    Im3DGlobals* globals = Globals();
    if (!globals) return nullptr;
    globals->currentTransformPipeline = pipeline ? pipeline : globals->defaultTransformPipeline;
    return globals->currentTransformPipeline;
}

Pipeline* Im3DSetRenderPipeline(Pipeline* pipeline, i32 primType) {
    Im3DGlobals* globals = Globals();
    if (!globals) return nullptr;
    const i32 slot = RenderSlot(primType);
    if (slot < 0) {
        ErrorReport(CoreModuleId, ErrPrimitiveType);
        return nullptr;
    }
    globals->currentRenderPipelines[slot] = pipeline ? pipeline : globals->defaultRenderPipelines[slot];
    return globals->currentRenderPipelines[slot];
}
