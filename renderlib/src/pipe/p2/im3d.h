#pragma once
// 3D immediate mode: caller-supplied vertices run through a transform
// pipeline, then through the render pipeline of a primitive type. The
// pipelines are the driver's (set before the engine starts) or the caller's.
#include "base/types.h"
#include "renderlib/src/plcore/matrix.h"
#include "renderlib/src/plcore/vector.h"

struct Pipeline;
struct Raster;

struct Im3DVertex {
    Vector3 position;
    Vector3 normal;
    u32 colour;  // ARGB
    f32 u;
    f32 v;
};
static_assert(sizeof(Im3DVertex) == 36);

// Transform flags.
enum : u32 {
    Im3DVertexUV = 0x01,   // textured
    Im3DAllOpaque = 0x02,  // no vertex alpha
    Im3DNoClip = 0x04,     // all inside the view
    Im3DVertexXYZ = 0x08,
    Im3DVertexRGBA = 0x10,
};

constexpr u32 Im3DMaxVertices = 65535;

struct Im3DRenderPacket {
    Pipeline* pipeline;
    i32 primType;
    u16* indices;  // null: the vertices in order
    u32 numIndices;
    u32 numVertices;
    Raster* textureRaster;  // the texture render state when drawn
};

// The open batch; vertices is null when none is open.
struct Im3DBatch {
    u16 numVertices;
    Im3DVertex* vertices;
    u32 stride;
    u32 flags;
    Matrix* matrix;  // object to world, null for world vertices
    Im3DRenderPacket packet;
};

// Render pipeline slots, by primitive type.
enum : u32 {
    Im3DSlotTriList = 0,
    Im3DSlotTriFan = 1,
    Im3DSlotTriStrip = 2,
    Im3DSlotLineList = 3,
    Im3DSlotPolyLine = 4,
    Im3DSlotType6 = 5,
    Im3DNumRenderSlots = 6,
};

// The five default render slots: triangle list, fan, strip, line list and
// polyline.
constexpr u32 Im3DNumDefaultRenderPipelines = 5;

struct Im3DGlobals {
    Pipeline* currentTransformPipeline;
    Pipeline* currentRenderPipelines[Im3DNumRenderSlots];
    Pipeline* defaultTransformPipeline;
    Pipeline* defaultRenderPipelines[Im3DNumRenderSlots];
    Im3DBatch batch;
};

// How a driver builds its default pipelines when the immediate module opens:
// the transform pipeline into its slot, the render pipelines into the five
// default render slots. Each creator makes what it built current.
struct Im3DDriverPipelines {
    i32 (*transformCreate)(Pipeline** slot);
    void (*transformDestroy)(Pipeline** slot);
    i32 (*renderCreate)(Pipeline** slots);
    void (*renderDestroy)(Pipeline** slots);
};
// Null: the module opens without default pipelines.
void Im3DSetDriverPipelines(const Im3DDriverPipelines* pipelines);

// At most 65535 vertices (error 50).
Im3DVertex* Im3DTransform(Im3DVertex* vertices, u32 numVertices, Matrix* matrix, u32 flags);
i32 Im3DRenderPrimitive(i32 primType);
// Line lists use an even count, triangle lists a multiple of 3.
i32 Im3DRenderIndexedPrimitive(i32 primType, u16* indices, i32 numIndices);
i32 Im3DEnd();
// Null restores the default.
Pipeline* Im3DSetTransformPipeline(Pipeline* pipeline);
Pipeline* Im3DSetRenderPipeline(Pipeline* pipeline, i32 primType);

// The module's open and close, run by the immediate module.
i32 Im3DOpen(Im3DGlobals* globals);
void Im3DClose(Im3DGlobals* globals);
