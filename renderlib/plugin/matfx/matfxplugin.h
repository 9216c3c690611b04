#pragma once
// What the material-effects files share: the record a material carries, its
// slots, and the pipelines' life with the module.
#include "renderlib/plugin/matfx/matfx.h"

struct Pipeline;
struct Stream;

// The kind of a slot (0: empty).
enum MatFXSlotKind : i32 {
    MatFXSlotEmpty = 0,
    MatFXSlotBump = 1,
    MatFXSlotEnv = 2,
    MatFXSlotDual = 4,
    MatFXSlotUvTransform = 5,
};

struct MatFXBumpData {
    Frame* frame;             // the light's position; null: the camera's
    Texture* bumpedTexture;   // base texture with the bump mask applied (owned)
    Texture* bumpTexture;     // as given (owned)
    f32 coefficient;
    f32 invBumpWidth;         // 1 / width of the bumped texture's raster
};

struct MatFXEnvData {
    Frame* frame;  // null: camera-relative
    Texture* texture;  // owned
    f32 coefficient;
    i32 useFrameBufferAlpha;
};

struct MatFXDualData {
    Texture* texture;  // owned
    i32 srcBlend;
    i32 dstBlend;
};

struct MatFXUvTransformData {
    const Matrix* base;  // not owned
    const Matrix* dual;
};

struct MatFXSlot {
    union {
        MatFXBumpData bump;
        MatFXEnvData env;
        MatFXDualData dual;
        MatFXUvTransformData uv;
    };
    i32 kind;
};

struct MaterialEffects {
    MatFXSlot slots[2];
    i32 type;
};

// The material's record, or null.
MaterialEffects* MatFXMaterialGetData(const Material* material);
// The first slot of the kind, or null.
MatFXSlot* MatFXFindSlot(const Material* material, i32 kind);

// The material extension's registered offset.
// The game does not call it; part of the plug-in's interface.
i32 MatFXMaterialOffset();

// Stream callbacks of the material, atomic and sector extensions.
Stream* MatFXMaterialStreamRead(Stream* stream, i32 length, void* material, i32 offset, i32 size);
Stream* MatFXMaterialStreamWrite(Stream* stream, i32 length, const void* material, i32 offset, i32 size);
i32 MatFXMaterialStreamGetSize(const void* material, i32 offset, i32 size);
Stream* MatFXAtomicStreamRead(Stream* stream, i32 length, void* atomic, i32 offset, i32 size);
Stream* MatFXWorldSectorStreamRead(Stream* stream, i32 length, void* sector, i32 offset, i32 size);
Stream* MatFXObjectStreamWrite(Stream* stream, i32 length, const void* object, i32 offset, i32 size);
i32 MatFXObjectStreamGetSize(const void* object, i32 offset, i32 size);
// Marks a sector (read with the word set) and gives it the effects pipeline.
WorldSector* MatFXWorldSectorEnableEffects(WorldSector* sector);

// The pipelines, made at the module's first open.
i32 MatFXPipelinesCreate();
i32 MatFXPipelinesDestroy();
void MatFXAtomicSetPipeline(Atomic* atomic);
void MatFXWorldSectorSetPipeline(WorldSector* sector);
