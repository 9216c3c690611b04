/*
 * Defers the cost of moving frames: a change sets bits on the frame and its root and queues the
 * root once, and the matrices are recomputed later. FrameGetLTM does the matrix half on demand for
 * one hierarchy, while FrameSyncDirty does both halves for each queued root and calls the objects'
 * callbacks. A root's hierarchy bits also record that it is in a list, so bits and links have to
 * change together.
 */
#include "renderlib/src/framesync.h"

#include <cstddef>

#include "renderlib/src/engine.h"

namespace {

constexpr u8 HierarchyDirty = FrameHierarchySyncLTM | FrameHierarchySyncObjects;
constexpr u8 AllDirty = HierarchyDirty | FrameSyncLTM | FrameSyncObjects;

Frame* FrameFromDirtyLink(LLLink* link) { return LLLinkGetData<Frame>(link, offsetof(Frame, inDirtyListLink)); }

void SyncObjects(Frame* frame) {
    LLLink* link = frame->objectList.next;
    // The list is a ring whose head lies in the frame, so reaching the head again means the end.
    while (link != &frame->objectList) {
        LLLink* next = link->next;  // the callback may move the object
        auto* object = LLLinkGetData<ObjectHasFrame>(link, offsetof(ObjectHasFrame, lFrame));
        if (object->sync) object->sync(object);
        link = next;
    }
}

// Recomputes the world matrices below frame where a stale one is inherited
// or the child's own.
void UpdateChildLTMs(Frame* frame, u8 inherited) {
    for (Frame* child = frame->child; child; child = child->next) {
        // A stale parent makes the child stale too. With child bits 0x08 and inherited 0x04, the
        // result is 0x04 and the child is recomputed. Parents are done before children, so
        // frame->ltm is already current here.
        const u8 flag = (child->privateFlags | inherited) & FrameSyncLTM;
        if (flag) {
            MatrixMultiply(&child->ltm, &child->modelling, &frame->ltm);
            child->privateFlags &= static_cast<u8>(~FrameSyncLTM);
        }
        UpdateChildLTMs(child, flag);
    }
}

void UpdateLTMs(Frame* root) {
    // Taken before the bits are cleared, since the children still need to know that the root
    // moved.
    const u8 inherited = root->privateFlags & FrameSyncLTM;
    if (inherited) root->ltm = root->modelling;
    root->privateFlags &= static_cast<u8>(~(FrameHierarchySyncLTM | FrameSyncLTM));
    UpdateChildLTMs(root, inherited);
}

void SyncChildObjects(Frame* frame) {
    for (Frame* child = frame->child; child; child = child->next) {
        // Cleared before the callbacks run, so that a change they make to this frame marks it
        // again for the next pass.
        child->privateFlags &= static_cast<u8>(~FrameSyncObjects);
        SyncObjects(child);
        SyncChildObjects(child);
    }
}

}  // namespace

void FrameRemoveFromDirtyList(Frame* root) {
    // A root without hierarchy bits is in no list, so there is nothing to unlink.
    if (!(root->privateFlags & HierarchyDirty)) return;
    LLLinkRemove(&root->inDirtyListLink);
    LLLinkInitialize(&root->inDirtyListLink);
    root->privateFlags &= static_cast<u8>(~HierarchyDirty);
}

void FrameDirtyListReset() { LLLinkInitialize(&engineInstance->dirtyFrameList); }

Frame* FrameUpdateObjects(Frame* frame) {
    Frame* root = frame->root;
    // Keeps a root that is already queued from being linked a second time, which would corrupt the
    // ring.
    if (!(root->privateFlags & HierarchyDirty))
        LLLinkAddAfter(&root->inDirtyListLink, &engineInstance->dirtyFrameList);
    root->privateFlags |= HierarchyDirty;
    frame->privateFlags |= FrameSyncLTM | FrameSyncObjects;
    return frame;
}

Matrix* FrameGetLTM(Frame* frame) {
    // Only the matrix bits are cleared. FrameHierarchySyncObjects stays set and the root stays
    // queued, so its objects still get their callbacks in FrameSyncDirty.
    if (frame->root->privateFlags & FrameHierarchySyncLTM) UpdateLTMs(frame->root);
    return &frame->ltm;
}

u32 FrameIsDirty(const Frame* frame) { return frame->root->privateFlags & HierarchyDirty; }

i32 FrameSyncDirty() {
    // The pass works on the roots dirty now; what their objects change waits
    // in the engine's list for the next pass.
    LLLink* dirty = &engineInstance->dirtyFrameList;
    if (LLLinkIsEmpty(dirty)) return 1;
    // Moves the whole ring onto a local head: the first and last links are pointed at pending, and
    // the engine's list starts again empty.
    LLLink pending{dirty->next, dirty->prev};
    pending.next->prev = &pending;
    pending.prev->next = &pending;
    LLLinkInitialize(dirty);
    while (!LLLinkIsEmpty(&pending)) {
        Frame* root = FrameFromDirtyLink(pending.next);
        // Unlinked, and its bits cleared, before any callback runs. A callback that changes this
        // hierarchy then finds it undirty and queues it in the engine's list, not in the ring
        // being emptied.
        LLLinkRemove(&root->inDirtyListLink);
        LLLinkInitialize(&root->inDirtyListLink);
        if (root->privateFlags & FrameHierarchySyncLTM) UpdateLTMs(root);
        root->privateFlags &= static_cast<u8>(~AllDirty);
        SyncObjects(root);
        SyncChildObjects(root);
    }
    return 1;
}
