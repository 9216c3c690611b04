#pragma once
// What the skin plug-in's files share.
#include "renderlib/plugin/skin2/skin.h"

struct Pipeline;
struct Stream;

// Offset of the geometry's skin extension.
i32 SkinGeometryOffset();

// A zeroed skin record with its block laid out for the counts; null when
// out of memory or a count is out of range.
Skin* SkinAllocate(i32 numVertices, i32 numBones, i32 numUsedBones);
// The maximum weight count and the used bones, worked out from the
// weights and indices of a skin made with room for every bone.
void SkinCountWeightsAndBones(i32 numVertices, const f32* weights, const u32* indices, i32* maxWeights,
                              u8* usedBones, i32* numUsedBones);
// Each vertex's weights in descending order with their bones, and the used
// bones ascending.
void SkinSortWeights(Skin* skin);

// The geometry extension's stream callbacks and the old atomic data.
Stream* SkinGeometryStreamRead(Stream* stream, i32 length, void* geometry, i32 offset, i32 size);
Stream* SkinGeometryStreamWrite(Stream* stream, i32 length, const void* geometry, i32 offset, i32 size);
i32 SkinGeometryStreamGetSize(const void* geometry, i32 offset, i32 size);
Stream* SkinAtomicStreamRead(Stream* stream, i32 length, void* atomic, i32 offset, i32 size);

// The skin pipeline's life with the module.
Pipeline* SkinPipelineCreate();
void SkinPipelineDestroy(Pipeline* pipeline);
// The bone-matrix palette: 256 matrices, 16-byte aligned.
Matrix* SkinGetMatrixPalette();
