#pragma once
// Frames: nodes of the transform hierarchy, each with a modelling matrix
// relative to its parent and a cached world matrix. A change only marks the
// hierarchy dirty; world matrices and the attached objects are brought up to
// date in one pass over the dirty list, or on demand when a world matrix is
// read.
#include "base/types.h"
#include "renderlib/src/plcore/freelist.h"
#include "renderlib/src/plcore/linklist.h"
#include "renderlib/src/plcore/matrix.h"
#include "renderlib/src/plcore/plugin.h"

// Private flags. The first two are kept on the root of a hierarchy, which is
// in the dirty list while it has either.
enum : u8 {
    FrameHierarchySyncLTM = 0x01,      // some world matrix of the hierarchy is stale
    FrameHierarchySyncObjects = 0x02,  // some objects of the hierarchy need synchronising
    FrameSyncLTM = 0x04,               // this frame's world matrix must be recomputed
    FrameSyncObjects = 0x08,           // this frame's objects must be synchronised
};

struct Frame {
    u8 type;
    u8 subType;
    u8 flags;
    u8 privateFlags;
    Frame* parent;
    LLLink inDirtyListLink;
    Matrix modelling;
    Matrix ltm;  // local to world
    LLLink objectList;
    Frame* child;
    Frame* next;  // sibling
    Frame* root;  // itself for a root
};

struct ObjectHasFrame;

// Called when the frame's world matrix may have changed.
using ObjectHasFrameSyncFunction = ObjectHasFrame* (*)(ObjectHasFrame* object);

// The first fields of the objects that hang on frames (cameras, lights,
// atomics).
struct ObjectHasFrame {
    u8 type;
    u8 subType;
    u8 flags;
    u8 privateFlags;
    Frame* frame;
    LLLink lFrame;  // in the frame's object list
    ObjectHasFrameSyncFunction sync;
};

struct FrameList {
    Frame** frames;
    i32 numFrames;
};

struct FrameGlobals {
    FreeList* frameFreeList;
};

// An identity frame that is the root of its own hierarchy, or null.
Frame* FrameCreate();
// Children become roots of their subtrees; attached objects lose the frame.
i32 FrameDestroy(Frame* frame);
// The frame and every frame below it. The frame should be a root.
i32 FrameDestroyHierarchy(Frame* frame);
// Moves child (and its subtree) under parent; null when parent lies in the
// child's subtree.
Frame* FrameAddChild(Frame* parent, Frame* child);
// Marks the frame's modelling matrix changed.
Frame* FrameUpdateObjects(Frame* frame);
// The world matrix, brought up to date first; object callbacks wait for the
// update pass.
Matrix* FrameGetLTM(Frame* frame);
// The dirty bits of the frame's hierarchy.
u32 FrameIsDirty(const Frame* frame);
// The update pass over the dirty list.
i32 FrameSyncDirty();

i32 FrameRegisterPlugin(i32 size, i32 pluginID, PluginObjectConstructor constructCB,
                        PluginObjectDestructor destructCB, PluginObjectCopy copyCB);
i32 FrameRegisterPluginStream(i32 pluginID, PluginDataChunkReadCallBack readCB,
                              PluginDataChunkWriteCallBack writeCB, PluginDataChunkGetSizeCallBack getSizeCB);

// The frame plug-in registry, for the readers and writers of frame lists.
// The game does not call it; part of the library's interface.
const PluginRegistry* FrameRegistry();

// Hangs the object on the frame (or on none), and marks the frame changed.
ObjectHasFrame* ObjectHasFrameSetFrame(ObjectHasFrame* object, Frame* frame);
ObjectHasFrame* ObjectHasFrameReleaseFrame(ObjectHasFrame* object);

// 1 with the frame's index in the list, or 0.
// The game does not call it; part of the library's interface.
i32 FrameListFindFrame(const FrameList* frameList, const Frame* frame, i32* index);

void* FrameModuleOpen(void* instance, i32 offset, i32 size);
void* FrameModuleClose(void* instance, i32 offset, i32 size);
