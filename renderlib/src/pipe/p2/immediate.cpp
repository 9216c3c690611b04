/*
 * Holds the immediate module's open state and forwards render states and 2D primitives to the
 * device. ImmediateModuleOpen records where the module's globals lie in the engine and opens the
 * 3D part, and ImmediateGetGlobals gives them out only while the open flag is set. The render
 * state and 2D drawing calls do not use those globals: they look up the device's function on each
 * call and return 0 when it has none.
 */
#include "renderlib/src/pipe/p2/immediate.h"

#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"

namespace {

i32 immediateModuleOffset = -1;
bool immediateModuleOpen = false;

}  // namespace

ImmediateGlobals* ImmediateGetGlobals() {
    // The flag guards the offset, which is -1 before the first open and out of date after a close.
    return immediateModuleOpen ? EngineModuleGlobals<ImmediateGlobals>(immediateModuleOffset) : nullptr;
}

void* ImmediateModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    immediateModuleOffset = offset;
    ImmediateGlobals* globals = EngineModuleGlobals<ImmediateGlobals>(offset);
    std::memset(globals, 0, sizeof(ImmediateGlobals));
    // The driver's creators make their pipelines current through the
    // module's setters.
    immediateModuleOpen = true;
    if (!Im3DOpen(&globals->im3d)) {
        immediateModuleOpen = false;
        return nullptr;
    }
    return instance;
}

void* ImmediateModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) {
    if (!immediateModuleOpen) return instance;
    Im3DClose(&ImmediateGetGlobals()->im3d);
    // Cleared only after Im3DClose, so the driver's destroyers can still reach the globals through
    // the module's setters.
    immediateModuleOpen = false;
    return instance;
}

i32 RenderStateSet(i32 state, std::uintptr_t value) {
    if (!engineInstance->curCamera) {
        ErrorReport(CoreModuleId, ErrNoCamera);
        return 0;
    }
    RenderStateSetFunction set = engineInstance->device.setRenderState;
    return set ? set(state, value) : 0;
}

// Needs no current camera, unlike RenderStateSet. Without a device getter the value is left
// untouched, so callers should give it a starting value.
i32 RenderStateGet(i32 state, std::uintptr_t* value) {
    RenderStateGetFunction get = engineInstance->device.getRenderState;
    return get ? get(state, value) : 0;
}

f32 Im2DGetNearScreenZ() { return engineInstance->device.zBufferNear; }

f32 Im2DGetFarScreenZ() { return engineInstance->device.zBufferFar; }

i32 Im2DRenderLine(Im2DVertex* vertices, i32 numVertices, i32 vert1, i32 vert2) {
    Im2DRenderLineFunction render = engineInstance->device.im2DRenderLine;
    return render ? render(vertices, numVertices, vert1, vert2) : 0;
}

i32 Im2DRenderTriangle(Im2DVertex* vertices, i32 numVertices, i32 vert1, i32 vert2, i32 vert3) {
    Im2DRenderTriangleFunction render = engineInstance->device.im2DRenderTriangle;
    return render ? render(vertices, numVertices, vert1, vert2, vert3) : 0;
}

i32 Im2DRenderPrimitive(i32 primType, Im2DVertex* vertices, i32 numVertices) {
    Im2DRenderPrimitiveFunction render = engineInstance->device.im2DRenderPrimitive;
    return render ? render(primType, vertices, numVertices) : 0;
}

i32 Im2DRenderIndexedPrimitive(i32 primType, Im2DVertex* vertices, i32 numVertices, u16* indices, i32 numIndices) {
    Im2DRenderIndexedPrimitiveFunction render = engineInstance->device.im2DRenderIndexedPrimitive;
    return render ? render(primType, vertices, numVertices, indices, numIndices) : 0;
}
