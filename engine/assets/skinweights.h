#pragma once
// Skin weight lists and bone set-up: per mesh, a weight for every bone at
// every vertex, cached in a "bwl" file of the data cache, then turned into
// the rendering library's skin (four bones a vertex) and an animation
// hierarchy whose matrices follow the bones' frame nodes each frame.
#include "base/types.h"

struct FrameNode;
struct HAnimHierarchy;
struct Matrix;
struct Matrix4;
struct Mesh;

constexpr u32 SKINWEIGHTS_CAPACITY = 289;

// Slot flags handed to the hierarchy.
enum : u32 { SKINSLOT_POP_PARENT = 1, SKINSLOT_PUSH_PARENT = 2 };

struct SkinWeightEntry {
    u32 assigned;  // 1 once the bone has its slot
    f32 weight;
    u32 bone;  // the bone's number, then its slot
};

struct SkinWeights {
    Matrix* boneMatrices;  // per slot the inverse bind matrix, 16-byte aligned
    u32 boneCount;
    SkinWeightEntry* vertexLists;  // vertexCount lists of boneCount entries
    u32 vertexCount;
    u32 nextSlot;
    u32* slotOfBone;
    u32* slotFlags;
    FrameNode** slotFrames;
    HAnimHierarchy* hierarchy;  // made when the skin is built
};

void SkinWeights_Init();
// No step of the game calls it (skin weights have no shutdown step); tests free the pool with it.
void SkinWeights_Shutdown();

// The weights of the node's mesh, made with boneCount bones when the mesh has
// none; null without a mesh.
SkinWeights* SkinWeights_Get(FrameNode* sceneObject, u32 boneCount);
// A record for another instance of the mesh: its own copy of the slot map,
// its own hierarchy and an empty frame table. The lists, flags and matrices
// live only until the skin is built and are never shared.
SkinWeights* SkinWeights_Clone(SkinWeights* source);
// The mesh's record and its hierarchy go; the mesh's link is cleared.
void SkinWeights_Free(Mesh* mesh);

// Zeroed lists for the vertices of the mesh's geometry; 0 without memory.
u32 SkinWeights_AllocLists(SkinWeights* weights, Mesh* mesh, u32 index);
f32 SkinWeights_GetWeight(const SkinWeights* weights, u32 vertex, u32 bone);
void SkinWeights_SetWeight(SkinWeights* weights, u32 vertex, u32 bone, f32 w);
// Every vertex's list by weight, largest first.
void SkinWeights_Sort(SkinWeights* weights);

// The "bwl" file of "<objectName>.lwo" (written through a temporary file).
// Reading gives 0 when the file is missing, short, or was written for another
// vertex count (the mesh's geometry) or bone count: the caller rebuilds it.
u32 SkinWeights_WriteCache(const SkinWeights* weights, const char* objectName);
u32 SkinWeights_ReadCache(SkinWeights* weights, Mesh* mesh, const char* objectName);

// Gives the bone the next slot: its inverse bind matrix, its frame, and the
// hierarchy flags from whether it has a child and a next sibling.
void SkinWeights_AddBone(SkinWeights* weights, u32 bone, FrameNode* frame, const Matrix4* matrix, u32 hasChild,
                         u32 hasSibling);
// The four heaviest bones of each vertex become the geometry's skin, and the
// record gets its hierarchy. The lists, flags and matrices are freed.
void SkinWeights_BuildSkin(SkinWeights* weights, Mesh* mesh);
// Points a built record's slot at a frame (an instance's own bone node).
void SkinWeights_BindSlot(SkinWeights* weights, u32 bone, FrameNode* frame);
// Before drawing: the atomic takes the mesh's hierarchy, filled with the
// world matrices of the bone frames.
void SkinWeights_UpdateBones(Mesh* mesh);
