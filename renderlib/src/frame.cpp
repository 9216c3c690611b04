/*
 * Builds and tears down the tree of frames and ties objects to them. Frames come from a free list
 * kept in the engine's module globals, so FrameModuleOpen has to run before FrameCreate returns
 * anything. Each structural change first repairs the parent, sibling and root links, then calls
 * FrameUpdateObjects, which finds the hierarchy to mark through the root pointer. Only roots sit
 * in the engine's dirty list, so a frame that stops being a root, or is freed, is taken out of it
 * first.
 */
#include "renderlib/src/frame.h"

#include <cstddef>
#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/framesync.h"
#include "renderlib/src/plcore/pluginstream.h"

namespace {

constexpr i32 FrameAlignment = 16;

PluginRegistry frameRegistry = PluginRegistryMake(static_cast<i32>(sizeof(Frame)));
FreeListCreateParams frameFreeListParams = {50, 1};
FreeList frameFreeListDescriptor;

i32 frameModuleOffset = -1;
i32 frameModuleOpenCount = 0;

FreeList* Frames() { return EngineModuleGlobals<FrameGlobals>(frameModuleOffset)->frameFreeList; }

// Visits the whole subtree, because every frame caches its root. Siblings of the frame itself are
// left alone.
void SetRoot(Frame* frame, Frame* root) {
    frame->root = root;
    for (Frame* child = frame->child; child; child = child->next) SetRoot(child, root);
}

// Takes the frame from its parent: it becomes the root of its subtree.
void Detach(Frame* frame) {
    // Needs a parent whose child list really holds the frame: the walk has no test for the end of
    // the list. Working on the link rather than the node makes the first child no special case.
    Frame** link = &frame->parent->child;
    while (*link != frame) link = &(*link)->next;
    *link = frame->next;
    frame->next = nullptr;
    frame->parent = nullptr;
    // Must come before FrameUpdateObjects, which would otherwise put the old root in the dirty
    // list instead of this frame.
    SetRoot(frame, frame);
    FrameUpdateObjects(frame);
}

// Climbs from frame to its root, so the cost is the depth, not the size of the subtree. A frame
// counts as inside its own subtree.
bool InSubtree(const Frame* frame, const Frame* top) {
    for (; frame; frame = frame->parent)
        if (frame == top) return true;
    return false;
}

// The loop ends because FrameDestroy detaches each child from this frame, which moves frame->child
// on to the next sibling.
void DestroySubtree(Frame* frame) {
    while (frame->child) DestroySubtree(frame->child);
    FrameDestroy(frame);
}

}  // namespace

Frame* FrameCreate() {
    if (frameModuleOpenCount == 0) return nullptr;
    auto* frame = static_cast<Frame*>(engineInstance->freeListAlloc(Frames()));
    if (!frame) return nullptr;
    // Clears the Frame fields only; plug-in bytes beyond sizeof(Frame) are not touched here.
    std::memset(frame, 0, sizeof(Frame));
    LLLinkInitialize(&frame->inDirtyListLink);
    LLLinkInitialize(&frame->objectList);
    MatrixSetIdentity(&frame->modelling);
    MatrixSetIdentity(&frame->ltm);
    frame->root = frame;
    if (!PluginRegistryInitObject(&frameRegistry, frame)) {
        engineInstance->freeListFree(Frames(), frame);
        return nullptr;
    }
    return frame;
}

// Detach marks the frame dirty as a root of its own, so the removal from the dirty list has to
// follow it; the other way round, the list would keep a link into freed memory.
i32 FrameDestroy(Frame* frame) {
    PluginRegistryDeInitObject(&frameRegistry, frame);
    if (frame->parent) Detach(frame);
    FrameRemoveFromDirtyList(frame);
    // Objects keep no pointer to the freed frame.
    while (!LLLinkIsEmpty(&frame->objectList))
        ObjectHasFrameReleaseFrame(
            LLLinkGetData<ObjectHasFrame>(frame->objectList.next, offsetof(ObjectHasFrame, lFrame)));
    Frame* child = frame->child;
    while (child) {
        // Read before the child's sibling link is cleared below.
        Frame* next = child->next;
        child->parent = nullptr;
        child->next = nullptr;
        SetRoot(child, child);
        // A new root's world matrix is its modelling matrix.
        FrameUpdateObjects(child);
        child = next;
    }
    engineInstance->freeListFree(Frames(), frame);
    return 1;
}

i32 FrameDestroyHierarchy(Frame* frame) {
    if (frame) DestroySubtree(frame);
    return 1;
}

Frame* FrameAddChild(Frame* parent, Frame* child) {
    // Also refuses parent == child. Without this test the parent links could form a cycle, and
    // SetRoot would not end.
    if (InSubtree(parent, child)) return nullptr;
    if (child->parent) Detach(child);
    child->next = parent->child;
    parent->child = child;
    child->parent = parent;
    SetRoot(child, parent->root);
    // The child was a root until now and may be in the dirty list, as it is after Detach. Its own
    // entry goes, and the next call marks the new root instead.
    FrameRemoveFromDirtyList(child);
    FrameUpdateObjects(child);
    return parent;
}

i32 FrameRegisterPlugin(i32 size, i32 pluginID, PluginObjectConstructor constructCB,
                        PluginObjectDestructor destructCB, PluginObjectCopy copyCB) {
    return PluginRegistryAddPlugin(&frameRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

i32 FrameRegisterPluginStream(i32 pluginID, PluginDataChunkReadCallBack readCB,
                              PluginDataChunkWriteCallBack writeCB, PluginDataChunkGetSizeCallBack getSizeCB) {
    return PluginRegistryAddPluginStream(&frameRegistry, pluginID, readCB, writeCB, getSizeCB);
}

const PluginRegistry* FrameRegistry() { return &frameRegistry; }

ObjectHasFrame* ObjectHasFrameSetFrame(ObjectHasFrame* object, Frame* frame) {
    // The object can be in one frame's list at a time, since it has a single link. The frame it
    // leaves is not marked changed.
    ObjectHasFrameReleaseFrame(object);
    object->frame = frame;
    if (frame) {
        LLLinkAddAfter(&object->lFrame, &frame->objectList);
        FrameUpdateObjects(frame);
    }
    return object;
}

ObjectHasFrame* ObjectHasFrameReleaseFrame(ObjectHasFrame* object) {
    if (object->frame) LLLinkRemove(&object->lFrame);
    object->frame = nullptr;
    return object;
}

// Gives the first match; *index is left as it was when the frame is not in the list.
i32 FrameListFindFrame(const FrameList* frameList, const Frame* frame, i32* index) {
    for (i32 i = 0; i < frameList->numFrames; ++i) {
        if (frameList->frames[i] != frame) continue;
        *index = i;
        return 1;
    }
    return 0;
}

void* FrameModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    // Frames() finds the free list through this offset, so it is stored before anything else. The
    // open count rises only after success, which keeps FrameCreate returning null when the list
    // could not be made.
    frameModuleOffset = offset;
    FrameGlobals* globals = EngineModuleGlobals<FrameGlobals>(offset);
    globals->frameFreeList =
        FreeListCreateFromParams(frameRegistry.sizeOfStruct, FrameAlignment, &frameFreeListParams, &frameFreeListDescriptor);
    if (!globals->frameFreeList) return nullptr;
    FrameDirtyListReset();
    ++frameModuleOpenCount;
    return instance;
}

void* FrameModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) {
    FreeListDestroy(Frames());
    EngineModuleGlobals<FrameGlobals>(frameModuleOffset)->frameFreeList = nullptr;
    FrameDirtyListReset();
    --frameModuleOpenCount;
    return instance;
}
