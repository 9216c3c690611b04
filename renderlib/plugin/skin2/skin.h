#pragma once
// The skin plug-in: a geometry carries per-vertex bone weights and indices
// and the inverse bind matrices of its bones; an atomic points at the
// hierarchy whose node matrices move those bones. Skinned atomics draw
// through the skin pipeline.
#include "base/types.h"
#include "renderlib/src/plcore/matrix.h"

struct Atomic;
struct Geometry;
struct HAnimHierarchy;

constexpr i32 SkinPluginId = 0x116;
// Bone indices are bytes; the bone-matrix palette holds this many.
constexpr i32 SkinMaxBones = 256;

enum SkinType : i32 {
    SkinTypeGeneric = 1,
    SkinTypeMatFX = 2,      // needs the material-effects plug-in
    SkinTypeCustom = 3,     // needs plug-in 0x12E
};

// Data that travels through streams unchanged: a value, two counts and a
// block of bone-count bytes followed by first-count and second-count 16-bit
// entries.
struct SkinSplitData {
    i32 value;
    i32 firstCount;
    i32 secondCount;
    u8* block;
    // The two runs of 16-bit little-endian entries in the block; they follow
    // the bone bytes, so they need not be aligned.
    u8* first;
    u8* second;
};

struct Skin {
    i32 numBones;
    i32 numUsedBones;
    u8* usedBones;  // the bones some vertex really uses, ascending
    Matrix* inverseMatrices;  // one per bone, 16-byte aligned
    i32 maxWeights;           // 1 to 4
    u32* boneIndices;         // per vertex four bone bytes, slot 0 lowest
    f32* weights;             // per vertex four weights
    SkinSplitData split;
    void* block;  // holds the used bones, matrices, indices and weights
    i32 numVertices;
};

// Attaches the plug-in to the engine before it opens; 1 on success.
i32 SkinPluginAttach();

// Null for a bone count outside 0 .. 256 or no memory. Any array may be
// null: that part stays zero.
Skin* SkinCreate(i32 numVertices, i32 numBones, const f32* vertexWeights, const u32* vertexBoneIndices,
                 const Matrix* inverseBoneMatrices);
i32 SkinDestroy(Skin* skin);

// Gives the geometry the skin (the one it had is not destroyed: owners may
// share skins) and sorts the skin's weights.
Geometry* SkinGeometrySetSkin(Geometry* geometry, Skin* skin);
Skin* SkinGeometryGetSkin(const Geometry* geometry);

Atomic* SkinAtomicSetHAnimHierarchy(Atomic* atomic, HAnimHierarchy* hierarchy);
HAnimHierarchy* SkinAtomicGetHAnimHierarchy(const Atomic* atomic);
// The skin pipeline for the atomic; a type whose plug-in is missing is
// taken as generic.
Atomic* SkinAtomicSetType(Atomic* atomic, i32 type);
