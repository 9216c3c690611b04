#pragma once
// The hierarchical animation plug-in: frames tagged with node IDs, grouped
// into hierarchies whose node matrices skins read, and the standard keyframe
// scheme (a rotation quaternion and a translation).
#include "base/types.h"
#include "renderlib/src/plcore/vector.h"

struct AnimInterpolator;
struct Frame;
struct Matrix;

constexpr i32 HAnimPluginId = 0x11E;

enum : i32 {
    HAnimHierarchySubHierarchy = 0x1,       // shares its parent's arrays and frees none
    HAnimHierarchyNoMatrices = 0x2,         // the caller supplies the matrix array
    HAnimHierarchyLocalSpaceMatrices = 0x4000,  // node matrices are in the atomic's space
};

// Node flags.
enum : i32 {
    HAnimPopParentMatrix = 0x1,
    HAnimPushParentMatrix = 0x2,
};

struct HAnimNodeInfo {
    i32 nodeID;
    i32 nodeIndex;
    i32 flags;
    Frame* frame;
};

struct HAnimHierarchy {
    i32 flags;
    i32 numNodes;
    Matrix* matrixArray;  // 16-byte aligned, one per node
    void* matrixAllocation;
    HAnimNodeInfo* nodeInfo;
    Frame* rootFrame;
    HAnimHierarchy* parentHierarchy;
    AnimInterpolator* interpolator;
};

// The standard keyframe (scheme type 1): the previous keyframe of the same
// node, its time, and the node's rotation and translation then.
struct HAnimQuat {
    f32 x, y, z, w;
};

struct HAnimKeyFrame {
    HAnimKeyFrame* prevFrame;
    f32 time;
    HAnimQuat q;
    Vector3 t;
};

struct HAnimInterpFrame {
    HAnimQuat q;
    Vector3 t;
};

constexpr i32 HAnimStdKeyFrameType = 1;

// Attaches the plug-in to the engine before it opens; 1 on success.
i32 HAnimPluginAttach();

// A hierarchy of numNodes nodes: node i gets index i and, when the arrays
// are given, nodeIDs[i] and nodeFlags[i]. Null on failure.
HAnimHierarchy* HAnimHierarchyCreate(i32 numNodes, const i32* nodeFlags, const i32* nodeIDs, i32 flags,
                                     i32 maxKeyFrameSize);
HAnimHierarchy* HAnimHierarchyCreateFromHierarchy(const HAnimHierarchy* hierarchy, i32 flags, i32 maxKeyFrameSize);
void HAnimHierarchyDestroy(HAnimHierarchy* hierarchy);
Matrix* HAnimHierarchyGetMatrixArray(HAnimHierarchy* hierarchy);

// The frame's node ID (-1: untagged) and the hierarchy it is the root of.
// The game calls none of these four; part of the plug-in's interface.
Frame* HAnimFrameSetID(Frame* frame, i32 id);
i32 HAnimFrameGetID(const Frame* frame);
// Makes the frame the hierarchy's root.
Frame* HAnimFrameSetHierarchy(Frame* frame, HAnimHierarchy* hierarchy);
HAnimHierarchy* HAnimFrameGetHierarchy(const Frame* frame);
