/*
 * Ties animation hierarchies to frames through an extension inside each frame. HAnimPluginAttach
 * registers the engine and frame callbacks and records where that extension lies; Open then makes
 * the free list that hierarchy records come from, so no hierarchy can be made before Open or after
 * Close. HAnimHierarchyMake builds the records for both create functions, and Copy reaches it when
 * a root frame is cloned. A root frame and its hierarchy point at each other: destroying the frame
 * destroys the hierarchy, and destroying the hierarchy clears the frame's pointer.
 */
#include "renderlib/plugin/hanim/hanim.h"

#include <cstdint>
#include <cstring>

#include "renderlib/plugin/hanim/hanimframe.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/matrix.h"
#include "renderlib/tool/anim/anim.h"

namespace {

constexpr i32 HierarchiesPerBlock = 128;
constexpr std::uintptr_t MatrixAlignment = 16;

// Byte offset of the extension in a frame, or -1 until the plug-in is attached. The frame
// callbacks get the offset as an argument; the functions outside them use this one.
i32 frameOffset = -1;
// Null except between Open and Close; HAnimHierarchyMake takes null to mean that the engine is not
// open.
FreeList* hierarchies = nullptr;

void* Open(void* instance, i32, i32) {
    hierarchies = FreeListCreateAndPreallocate(static_cast<i32>(sizeof(HAnimHierarchy)), HierarchiesPerBlock,
                                               alignof(HAnimHierarchy), 1, nullptr);
    if (!hierarchies) return nullptr;
    // The registry outlives engine starts: the scheme is registered once.
    if (!AnimGetInterpolatorInfo(HAnimStdKeyFrameType)) AnimRegisterInterpolationScheme(HAnimStdKeyFrameScheme());
    return instance;
}

void* Close(void* instance, i32, i32) {
    if (hierarchies) FreeListDestroy(hierarchies);
    hierarchies = nullptr;
    return instance;
}

void* Construct(void* frame, i32 offset, i32) {
    *HAnimGetFrameExtension(static_cast<Frame*>(frame), offset) = HAnimFrameExtension{-1, nullptr};
    return frame;
}

// The node records lose their frame pointers whether or not this frame is the root, but only the
// root takes the hierarchy down with it. HAnimHierarchyDestroy also writes to this extension, so
// the reset comes last.
void* Destruct(void* frame, i32 offset, i32) {
    HAnimFrameExtension* extension = HAnimGetFrameExtension(static_cast<Frame*>(frame), offset);
    if (HAnimHierarchy* hierarchy = extension->hierarchy) {
        for (i32 i = 0; i < hierarchy->numNodes; ++i) hierarchy->nodeInfo[i].frame = nullptr;
        if (hierarchy->rootFrame == frame) HAnimHierarchyDestroy(hierarchy);
    }
    *extension = HAnimFrameExtension{-1, nullptr};
    return frame;
}

// The copy of a hierarchy's root gets a hierarchy of its own with the same
// nodes, not yet tied to frames.
void* Copy(void* destination, const void* source, i32 offset, i32) {
    const HAnimFrameExtension* from = HAnimGetFrameExtension(static_cast<const Frame*>(source), offset);
    HAnimFrameExtension* to = HAnimGetFrameExtension(static_cast<Frame*>(destination), offset);
    to->id = from->id;
    const HAnimHierarchy* hierarchy = from->hierarchy;
    // Only the root's own hierarchy is duplicated. For other frames the copy takes the ID alone
    // and its hierarchy pointer stays as Construct left it.
    if (!hierarchy || hierarchy->rootFrame != source || (hierarchy->flags & HAnimHierarchySubHierarchy)) return destination;
    HAnimHierarchy* copy =
        HAnimHierarchyCreateFromHierarchy(hierarchy, hierarchy->flags, hierarchy->interpolator->maxKeyFrameSize);
    if (!copy) return nullptr;
    copy->rootFrame = static_cast<Frame*>(destination);
    to->hierarchy = copy;
    return destination;
}

}  // namespace

// The extension lies in the frame's own memory, offset bytes from its start, so it is neither
// allocated nor freed separately.
HAnimFrameExtension* HAnimGetFrameExtension(Frame* frame, i32 offset) {
    return reinterpret_cast<HAnimFrameExtension*>(reinterpret_cast<u8*>(frame) + offset);
}

const HAnimFrameExtension* HAnimGetFrameExtension(const Frame* frame, i32 offset) {
    return reinterpret_cast<const HAnimFrameExtension*>(reinterpret_cast<const u8*>(frame) + offset);
}

i32 HAnimPluginAttach() {
    // The plug-in asks for no bytes in the engine instance; it registers there only to have Open
    // and Close called.
    if (EngineRegisterPlugin(0, HAnimPluginId, Open, Close) < 0) return 0;
    frameOffset = FrameRegisterPlugin(static_cast<i32>(sizeof(HAnimFrameExtension)), HAnimPluginId, Construct,
                                      Destruct, Copy);
    if (frameOffset < 0) return 0;
    return FrameRegisterPluginStream(HAnimPluginId, HAnimFrameStreamRead, HAnimFrameStreamWrite,
                                     HAnimFrameStreamGetSize) < 0
               ? 0
               : 1;
}

// Gives a complete hierarchy or null. The record starts with null pointers, so a failure at any
// later step can hand it to HAnimHierarchyDestroy, which skips what was not made.
HAnimHierarchy* HAnimHierarchyMake(i32 numNodes, i32 flags, i32 maxKeyFrameSize) {
    if (numNodes < 0 || !hierarchies) return nullptr;
    auto* hierarchy = static_cast<HAnimHierarchy*>(engineInstance->freeListAlloc(hierarchies));
    if (!hierarchy) return nullptr;
    *hierarchy = HAnimHierarchy{flags, numNodes, nullptr, nullptr, nullptr, nullptr, hierarchy, nullptr};
    hierarchy->interpolator = AnimInterpolatorCreate(numNodes, maxKeyFrameSize);
    const std::size_t nodes = static_cast<std::size_t>(numNodes);
    if (hierarchy->interpolator && !(flags & HAnimHierarchyNoMatrices)) {
        // The spare 15 bytes leave room to round the start up to a multiple of 16: an allocation
        // at 0x1004 puts the array at 0x1010. With no nodes the request is still 15 bytes, so a
        // null result means failure. The unrounded pointer is kept because that is the one to
        // free.
        const std::size_t bytes = nodes * sizeof(Matrix) + MatrixAlignment - 1;
        hierarchy->matrixAllocation = engineInstance->memoryFuncs.alloc(bytes);
        if (hierarchy->matrixAllocation) {
            std::memset(hierarchy->matrixAllocation, 0, bytes);
            const auto address = reinterpret_cast<std::uintptr_t>(hierarchy->matrixAllocation);
            hierarchy->matrixArray =
                reinterpret_cast<Matrix*>((address + MatrixAlignment - 1) & ~(MatrixAlignment - 1));
        }
    }
    if (hierarchy->interpolator && (hierarchy->matrixArray || (flags & HAnimHierarchyNoMatrices))) {
        // At least one record, so that no nodes is not taken for no memory.
        const std::size_t records = nodes > 0 ? nodes : 1;
        hierarchy->nodeInfo = static_cast<HAnimNodeInfo*>(engineInstance->memoryFuncs.alloc(records * sizeof(HAnimNodeInfo)));
        if (hierarchy->nodeInfo) {
            for (i32 i = 0; i < numNodes; ++i) hierarchy->nodeInfo[i] = HAnimNodeInfo{0, i, 0, nullptr};
            return hierarchy;
        }
    }
    // Sub-hierarchy or not, what was made here is freed here.
    hierarchy->flags &= ~HAnimHierarchySubHierarchy;
    // No root frame is set yet, so this call touches no frame extension.
    HAnimHierarchyDestroy(hierarchy);
    ErrorReport(CoreModuleId, ErrOutOfMemory);
    return nullptr;
}

HAnimHierarchy* HAnimHierarchyCreate(i32 numNodes, const i32* nodeFlags, const i32* nodeIDs, i32 flags,
                                     i32 maxKeyFrameSize) {
    HAnimHierarchy* hierarchy = HAnimHierarchyMake(numNodes, flags, maxKeyFrameSize);
    if (!hierarchy) return nullptr;
    for (i32 i = 0; i < numNodes; ++i) {
        // Either array may be null; its field then keeps the zero set by HAnimHierarchyMake.
        if (nodeIDs) hierarchy->nodeInfo[i].nodeID = nodeIDs[i];
        if (nodeFlags) hierarchy->nodeInfo[i].flags = nodeFlags[i];
    }
    return hierarchy;
}

HAnimHierarchy* HAnimHierarchyCreateFromHierarchy(const HAnimHierarchy* hierarchy, i32 flags, i32 maxKeyFrameSize) {
    HAnimHierarchy* copy = HAnimHierarchyMake(hierarchy->numNodes, flags, maxKeyFrameSize);
    if (!copy) return nullptr;
    for (i32 i = 0; i < hierarchy->numNodes; ++i) {
        copy->nodeInfo[i] = hierarchy->nodeInfo[i];
        // Frame pointers belong to the source's frames, so the copy must not inherit them.
        copy->nodeInfo[i].frame = nullptr;
    }
    return copy;
}

// Frees what the record owns, then the record. The sub-hierarchy flag spares the matrices and node
// info, which belong to the parent, but the interpolator is destroyed in either case.
void HAnimHierarchyDestroy(HAnimHierarchy* hierarchy) {
    if (!(hierarchy->flags & HAnimHierarchySubHierarchy)) {
        if (!(hierarchy->flags & HAnimHierarchyNoMatrices) && hierarchy->matrixAllocation)
            engineInstance->memoryFuncs.free(hierarchy->matrixAllocation);
        if (hierarchy->nodeInfo) engineInstance->memoryFuncs.free(hierarchy->nodeInfo);
    }
    hierarchy->matrixAllocation = nullptr;
    hierarchy->matrixArray = nullptr;
    hierarchy->nodeInfo = nullptr;
    if (hierarchy->interpolator) AnimInterpolatorDestroy(hierarchy->interpolator);
    // Read before the record goes back to the free list, since the record must not be touched
    // after that.
    Frame* root = hierarchy->rootFrame;
    engineInstance->freeListFree(hierarchies, hierarchy);
    if (root) HAnimGetFrameExtension(root, frameOffset)->hierarchy = nullptr;
}

Matrix* HAnimHierarchyGetMatrixArray(HAnimHierarchy* hierarchy) { return hierarchy->matrixArray; }

Frame* HAnimFrameSetID(Frame* frame, i32 id) {
    HAnimGetFrameExtension(frame, frameOffset)->id = id;
    return frame;
}

i32 HAnimFrameGetID(const Frame* frame) { return HAnimGetFrameExtension(frame, frameOffset)->id; }

// Sets both directions of the link: Destruct finds the hierarchy through the frame, and
// HAnimHierarchyDestroy finds the frame through rootFrame. Null only clears the frame's side.
Frame* HAnimFrameSetHierarchy(Frame* frame, HAnimHierarchy* hierarchy) {
    HAnimGetFrameExtension(frame, frameOffset)->hierarchy = hierarchy;
    if (hierarchy) hierarchy->rootFrame = frame;
    return frame;
}

HAnimHierarchy* HAnimFrameGetHierarchy(const Frame* frame) {
    return HAnimGetFrameExtension(frame, frameOffset)->hierarchy;
}
