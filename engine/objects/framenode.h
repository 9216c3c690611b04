#pragma once
// Frame nodes: the engine's transform nodes. A node holds a local matrix
// (relative to its parent) and a cached world matrix = local x parent world,
// recomputed lazily along the dirty chain. Children are kept newest first.
#include "base/types.h"
#include "engine/objects/matrix.h"
#include "engine/objects/vector.h"

struct BlockPool;
struct GameObject;
struct Matrix;
struct Mesh;

constexpr u32 FRAMENODE_NO_NAME = 0xFFFFFFFFu;

enum : u32 {
    FRAMENODE_HIDDEN = 1,    // the node's mesh is not drawn; its children are
    FRAMENODE_DIRTY = 2,     // the world matrix must be recomputed
    FRAMENODE_CULLED = 4,    // the last draw pass rejected the node's mesh
    FRAMENODE_DISABLED = 8,  // the draw pass skips the whole subtree
    FRAMENODE_NO_MESH = 16,  // the mesh is not drawn (second switch)
};

struct FrameNode {
    u32 nameOffset;  // into the shared name store, FRAMENODE_NO_NAME when unnamed
    u32 nameHash;
    u32 flags;
    f32 alpha;  // 0.0 .. 255.0
    Matrix4 local;
    Matrix4 world;
    Mesh* mesh;
    GameObject* owner;
    FrameNode* parent;
    FrameNode* firstChild;
    FrameNode* prevSibling;
    FrameNode* nextSibling;
};

using FrameNodeFunction = u32 (*)(FrameNode* node, void* context);

BlockPool* FrameNode_Init();
// Destroys every node, releases the pool and the name store; the pool's
// release result.
u32 FrameNode_Shutdown();
BlockPool* FrameNode_GetPool();

// A node with identity matrices and alpha 1.0 as the first child of the
// parent (or a root); null when the pool is exhausted.
FrameNode* FrameNode_Create(FrameNode* parent);
// The children become parentless roots (not destroyed); the node leaves its
// parent and returns to the pool.
void FrameNode_Destroy(FrameNode* node);
void FrameNode_DestroyRef(FrameNode** held);

void FrameNode_SetName(FrameNode* node, const char* name);
// Copies the name into out (capacity bytes, cut to fit) and returns 1; an
// unnamed node gets an empty text and 0.
u32 FrameNode_GetName(const FrameNode* node, char* out, u32 capacity);
u32 FrameNode_GetNameHash(const FrameNode* node);
// Depth first, the root first; names compare without regard to case.
FrameNode* FrameNode_FindByName(FrameNode* root, const char* name);
// Rebuilds the shared name store with the texts of the living nodes only.
void FrameNode_CompactNames();

Mesh* FrameNode_GetMesh(const FrameNode* node);
void FrameNode_SetMesh(FrameNode* node, Mesh* mesh);
void FrameNode_SetOwner(FrameNode* node, GameObject* owner);
FrameNode* FrameNode_GetParent(const FrameNode* node);
// Moves the node (with its subtree) under the new parent, or makes it a root.
// Attaching a node under itself or its own subtree is refused.
void FrameNode_Attach(FrameNode* node, FrameNode* parent);
FrameNode* FrameNode_SetFlags(FrameNode* node, u32 bits, u32 on);
FrameNode* FrameNode_SetHidden(FrameNode* node, u32 on);
// The node, then each child's subtree in sibling order; the function may
// unlink the node it is given. Its result is ignored.
void FrameNode_ForEach(FrameNode* node, FrameNodeFunction function, void* context);
// alpha 0..1 for the whole subtree.
void FrameNode_SetAlpha(FrameNode* node, f32 alpha);
u32 FrameNode_IsAnyCulled(const FrameNode* node);

void FrameNode_SetPosition(FrameNode* node, const Vector3d* position);
void FrameNode_GetPosition(const FrameNode* node, Vector3d* out);
void FrameNode_GetWorldPosition(FrameNode* node, Vector3d* out);
void FrameNode_GetAxes(const FrameNode* node, Vector3d* at, Vector3d* up);
void FrameNode_GetWorldAxes(FrameNode* node, Vector3d* at, Vector3d* up);
void FrameNode_GetMatrix(const FrameNode* node, Matrix4* out);
void FrameNode_SetMatrix(FrameNode* node, const Matrix4* local);
// No step of the game uses it; kept with the node's matrix calls, tests check it.
void FrameNode_SetMatrixDirty(FrameNode* node, const Matrix4* local);
void FrameNode_GetWorldMatrix(FrameNode* node, Matrix4* out);
// The world matrix, brought up to date, as a rendering matrix: its right, up,
// at and position rows, the matrix marked changed.
void FrameNode_GetWorldRenderMatrix(FrameNode* node, Matrix* out);
// order != 0: in the node's own axes (S x local); 0: local x S, which scales
// the translation too.
// No step of the game scales a node; kept with the node's transforms, tests check it.
void FrameNode_Scale(FrameNode* node, const Vector3d* scale, u32 order);
// order != 0: R x local; 0: local x R. Radians.
void FrameNode_Rotate(FrameNode* node, const Vector3d* axis, f32 angle, u32 order);
// The local rotation replaced, the local translation kept.
void FrameNode_SetRotation(FrameNode* node, const Vector3d* axis, f32 angle);
void FrameNode_SetOrientation(FrameNode* node, const Vector3d* at, const Vector3d* up);
// World-space placement: the local matrix is worked out from the parent's
// world matrix.
void FrameNode_SetWorldPosition(FrameNode* node, const Vector3d* position);
void FrameNode_SetWorldOrientation(FrameNode* node, const Vector3d* at, const Vector3d* up);
// The node's origin in the reference node's space.
void FrameNode_GetRelativePosition(FrameNode* node, FrameNode* reference, Vector3d* out);
// A point of the from node's space in the to node's space.
// No step of the game uses it; kept with the node's transforms, tests check it.
void FrameNode_TransformPoint(FrameNode* from, FrameNode* to, Vector3d* out, const Vector3d* in);
// Brings the world matrix up to date; a root's world matrix is taken as it
// stands (the draw pass keeps roots current).
void FrameNode_UpdateWorld(FrameNode* node);
void FrameNode_MarkDirty(FrameNode* node);

// Draws the subtree: world matrices brought up to date from the root down
// (the root's parent matrix is the identity), every shown mesh drawn with the
// two camera values; a node whose mesh draw fails is marked culled and its
// children are skipped. 0 when the root was disabled or culled.
u32 FrameNode_DrawTree(void* drawParams, void* camera, FrameNode* root);
