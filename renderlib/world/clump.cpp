/*
 * Keeps clumps, their member lists and the free lists that atomics and clumps are allocated from.
 * Atomics carry their clump link as a field, while lights and cameras carry it in plugin data,
 * found through the offsets that ClumpLinksAttach stores, so that call must succeed before a light
 * or camera is added. In both cases the clump pointer kept with the link tells whether the link is
 * in a list. Creation needs the module open, and closing the module destroys what is still
 * allocated.
 */
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "renderlib/src/engine.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/atomicmodule.h"
#include "renderlib/world/light.h"
#include "renderlib/world/listwalk.h"
#include "renderlib/world/worldids.h"

namespace {

constexpr i32 AtomicsPerBlock = 128;
constexpr i32 ClumpsPerBlock = 128;

// Its sizeOfStruct covers the clump together with its plugin data, so that value, not
// sizeof(Clump), sizes the clearing and the free list's entries.
PluginRegistry clumpRegistry = PluginRegistryMake(static_cast<i32>(sizeof(Clump)));
FreeList atomicFreeListDescriptor;
FreeList clumpFreeListDescriptor;
i32 atomicModuleOffset = -1;
i32 atomicModuleOpenCount = 0;
i32 lightClumpLinkOffset = -1;
i32 cameraClumpLinkOffset = -1;

// The offset stays stored after a close, so the open count, not the offset, decides whether the
// globals may be used.
AtomicGlobals* Globals() {
    return atomicModuleOpenCount > 0 ? EngineModuleGlobals<AtomicGlobals>(atomicModuleOffset) : nullptr;
}

ClumpLink* LinkOf(void* object, i32 offset) {
    return reinterpret_cast<ClumpLink*>(static_cast<u8*>(object) + offset);
}

void* InitClumpLink(void* object, i32 offset, i32) {
    ClumpLink* link = LinkOf(object, offset);
    link->clump = nullptr;
    LLLinkInitialize(&link->inClumpLink);
    return object;
}

// A member still in a clump leaves it when destroyed on its own.
void* LeaveClump(void* object, i32 offset, i32) {
    ClumpLink* link = LinkOf(object, offset);
    if (link->clump) LLLinkRemove(&link->inClumpLink);
    return InitClumpLink(object, offset, 0);
}

// A copy is in no clump.
void* CopyClumpLink(void* destination, const void*, i32 offset, i32) { return InitClumpLink(destination, offset, 0); }

Atomic* AtomicOf(LLLink* link) { return LLLinkGetData<Atomic>(link, offsetof(Atomic, inClumpLink)); }
// The reverse of LinkOf: steps back from the link to the start of the light or camera. With a
// plugin offset of 200 and inClumpLink 8 bytes into ClumpLink, a link at object + 208 leads back
// to the object.
void* MemberOf(LLLink* link, i32 linkOffset) {
    return reinterpret_cast<u8*>(link) - offsetof(ClumpLink, inClumpLink) - linkOffset;
}

void AddMember(Clump* clump, LLLink* list, void* object, i32 linkOffset) {
    ClumpLink* link = LinkOf(object, linkOffset);
    // Unlinking comes before list->prev is read. If the member is already last in this same list,
    // prev would otherwise be the member's own link, and it would be inserted after itself.
    if (link->clump) LLLinkRemove(&link->inClumpLink);
    LLLinkAddAfter(&link->inClumpLink, list->prev);
    link->clump = clump;
}

void RemoveMember(void* object, i32 linkOffset) {
    ClumpLink* link = LinkOf(object, linkOffset);
    if (!link->clump) return;
    LLLinkRemove(&link->inClumpLink);
    InitClumpLink(object, linkOffset, 0);
}

// Calls back on each member until the callback gives null.
template <typename T, typename CallBack>
void ForAllMembers(LLLink* list, i32 linkOffset, CallBack callBack, void* data) {
    LLLinkForEach(list, [&](LLLink* link) {
        return callBack(static_cast<T*>(MemberOf(link, linkOffset)), data) != nullptr;
    });
}

void DestroyClumpEntry(void* entry, void*) { ClumpDestroy(static_cast<Clump*>(entry)); }
void DestroyAtomicEntry(void* entry, void*) { AtomicRelease(static_cast<Atomic*>(entry)); }

// The same hierarchy of frames with the same modelling matrices; pairs of
// (old, new) frames are collected for the members to find theirs.
Frame* CloneFrames(Frame* frame, std::vector<std::pair<Frame*, Frame*>>& pairs) {
    Frame* copy = FrameCreate();
    if (!copy) return nullptr;
    copy->modelling = frame->modelling;
    // The matrix was stored straight into the frame, so the update has to be asked for explicitly.
    FrameUpdateObjects(copy);
    // The root's pair goes in before those of its children, which is why ClumpClone can take the
    // front pair as the new root.
    pairs.emplace_back(frame, copy);
    for (Frame* child = frame->child; child; child = child->next) {
        Frame* childCopy = CloneFrames(child, pairs);
        if (!childCopy) return nullptr;
        FrameAddChild(copy, childCopy);
    }
    return copy;
}

// Gives null for a frame outside the cloned hierarchy and for no frame at all; ClumpClone then
// sets no frame on the copied member.
Frame* Mapped(const std::vector<std::pair<Frame*, Frame*>>& pairs, Frame* frame) {
    for (const auto& [from, to] : pairs)
        if (from == frame) return to;
    return nullptr;
}

}  // namespace

FreeList* AtomicFreeList() { return Globals() ? Globals()->atomicFreeList : nullptr; }
FreeList* ClumpFreeList() { return Globals() ? Globals()->clumpFreeList : nullptr; }

Clump* ClumpCreate() {
    FreeList* clumps = ClumpFreeList();
    if (!clumps) return nullptr;
    auto* clump = static_cast<Clump*>(engineInstance->freeListAlloc(clumps));
    if (!clump) return nullptr;
    std::memset(clump, 0, static_cast<std::size_t>(clumpRegistry.sizeOfStruct));
    clump->type = ClumpObjectType;
    LLLinkInitialize(&clump->atomicList);
    LLLinkInitialize(&clump->lightList);
    LLLinkInitialize(&clump->cameraList);
    LLLinkInitialize(&clump->inWorldLink);
    if (!PluginRegistryInitObject(&clumpRegistry, clump)) {
        // No member or frame is attached yet, so the block goes straight back to the free list
        // instead of through ClumpDestroy.
        engineInstance->freeListFree(clumps, clump);
        return nullptr;
    }
    return clump;
}

i32 ClumpDestroy(Clump* clump) {
    // Plugin destructors run first, while the clump still has its members and its frame.
    PluginRegistryDeInitObject(&clumpRegistry, clump);
    while (!LLLinkIsEmpty(&clump->atomicList)) {
        Atomic* atomic = AtomicOf(clump->atomicList.next);
        // AtomicRelease does not leave the clump, so the link is taken out here. The loop depends
        // on it: the list must shrink on each pass to end.
        LLLinkRemove(&atomic->inClumpLink);
        atomic->clump = nullptr;
        AtomicRelease(atomic);
    }
    while (!LLLinkIsEmpty(&clump->lightList)) {
        auto* light = static_cast<Light*>(MemberOf(clump->lightList.next, lightClumpLinkOffset));
        // Clears the member's clump pointer before the destroy call, so LeaveClump, run as its
        // plugin destructor, finds no clump and does not unlink a second time.
        RemoveMember(light, lightClumpLinkOffset);
        LightDestroy(light);
    }
    while (!LLLinkIsEmpty(&clump->cameraList)) {
        auto* camera = static_cast<Camera*>(MemberOf(clump->cameraList.next, cameraClumpLinkOffset));
        RemoveMember(camera, cameraClumpLinkOffset);
        CameraDestroy(camera);
    }
    // Goes last because the members destroyed above may sit on frames of this hierarchy.
    if (clump->frame) FrameDestroyHierarchy(clump->frame);
    return engineInstance->freeListFree(ClumpFreeList(), clump) ? 1 : 0;
}

Clump* ClumpClone(Clump* clump) {
    Clump* copy = ClumpCreate();
    if (!copy) return nullptr;
    std::vector<std::pair<Frame*, Frame*>> pairs;
    // A clump without a frame is no failure: ok stays true, pairs stays empty and the member
    // copies get no frame from it.
    bool ok = !clump->frame || (copy->frame = CloneFrames(clump->frame, pairs)) != nullptr;
    for (LLLink* link = clump->atomicList.next; ok && link != &clump->atomicList; link = link->next) {
        Atomic* source = AtomicOf(link);
        Atomic* atomic = AtomicClone(source);
        ok = atomic != nullptr;
        if (!ok) break;
        // Joining the copy at once hands over ownership: if a later step fails, ClumpDestroy on
        // the copy also releases the atomics added so far.
        ClumpAddAtomic(copy, atomic);
        if (Frame* frame = Mapped(pairs, source->object.frame)) AtomicSetFrame(atomic, frame);
    }
    for (LLLink* link = clump->lightList.next; ok && link != &clump->lightList; link = link->next) {
        const auto* light = static_cast<const Light*>(MemberOf(link, lightClumpLinkOffset));
        Light* lightCopy = LightClone(light);
        ok = lightCopy != nullptr;
        if (!ok) break;
        ClumpAddLight(copy, lightCopy);
        if (Frame* frame = Mapped(pairs, light->object.frame)) LightSetFrame(lightCopy, frame);
    }
    // Plugin data is copied last, when the new clump already has its frames and members for a copy
    // callback to look at.
    if (ok) ok = PluginRegistryCopyObject(&clumpRegistry, copy, clump) != nullptr;
    if (!ok) {
        // Frames cloned before a failure may not have reached the clump yet.
        if (!copy->frame && !pairs.empty()) FrameDestroyHierarchy(pairs.front().second);
        ClumpDestroy(copy);
        return nullptr;
    }
    return copy;
}

// The previous frame is neither destroyed nor detached. ClumpDestroy later takes down the
// hierarchy of whichever frame is set at that time.
Clump* ClumpSetFrame(Clump* clump, Frame* frame) {
    clump->frame = frame;
    return clump;
}

Clump* ClumpAddAtomic(Clump* clump, Atomic* atomic) {
    // Moves the atomic out of its present clump, if any, and then appends it at the tail, so walks
    // meet atomics in the order they were added.
    if (atomic->clump) LLLinkRemove(&atomic->inClumpLink);
    LLLinkAddAfter(&atomic->inClumpLink, clump->atomicList.prev);
    atomic->clump = clump;
    return clump;
}

Clump* ClumpRemoveAtomic(Clump* clump, Atomic* atomic) {
    // Null tells the caller that the atomic is in another clump or in none; nothing has been
    // changed in that case.
    if (atomic->clump != clump) return nullptr;
    LLLinkRemove(&atomic->inClumpLink);
    LLLinkInitialize(&atomic->inClumpLink);
    atomic->clump = nullptr;
    return clump;
}

Clump* ClumpAddLight(Clump* clump, Light* light) {
    AddMember(clump, &clump->lightList, light, lightClumpLinkOffset);
    return clump;
}

Clump* ClumpAddCamera(Clump* clump, Camera* camera) {
    AddMember(clump, &clump->cameraList, camera, cameraClumpLinkOffset);
    return clump;
}

Clump* ClumpForAllAtomics(Clump* clump, AtomicCallBack callBack, void* data) {
    LLLinkForEach(&clump->atomicList, [&](LLLink* link) { return callBack(AtomicOf(link), data) != nullptr; });
    return clump;
}

Clump* ClumpForAllLights(Clump* clump, LightCallBack callBack, void* data) {
    ForAllMembers<Light>(&clump->lightList, lightClumpLinkOffset, callBack, data);
    return clump;
}

Clump* ClumpForAllCameras(Clump* clump, CameraCallBack callBack, void* data) {
    ForAllMembers<Camera>(&clump->cameraList, cameraClumpLinkOffset, callBack, data);
    return clump;
}

i32 ClumpRegisterPlugin(i32 size, u32 pluginId, PluginObjectConstructor constructor,
                        PluginObjectDestructor destructor, PluginObjectCopy copy) {
    return PluginRegistryAddPlugin(&clumpRegistry, size, static_cast<i32>(pluginId), constructor, destructor, copy);
}

// Both registrations are tried even if the first fails. An offset of 0 or more counts as success,
// and the stored values are what LinkOf and MemberOf rely on from then on.
i32 ClumpLinksAttach() {
    lightClumpLinkOffset = LightRegisterPlugin(static_cast<i32>(sizeof(ClumpLink)), AtomicModuleId, InitClumpLink,
                                               LeaveClump, CopyClumpLink);
    cameraClumpLinkOffset = CameraRegisterPlugin(static_cast<i32>(sizeof(ClumpLink)), AtomicModuleId,
                                                 InitClumpLink, LeaveClump, CopyClumpLink);
    return lightClumpLinkOffset >= 0 && cameraClumpLinkOffset >= 0 ? 1 : 0;
}

void* AtomicModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    atomicModuleOffset = offset;
    AtomicGlobals* globals = EngineModuleGlobals<AtomicGlobals>(offset);
    // The entry size is fixed here from the registry, so plugins that enlarge atomics or clumps
    // have to be registered before the module opens.
    globals->atomicFreeList =
        FreeListCreateAndPreallocate(AtomicRegistry()->sizeOfStruct, AtomicsPerBlock,
                                     static_cast<i32>(alignof(Atomic)), 1, &atomicFreeListDescriptor);
    if (!globals->atomicFreeList) return nullptr;
    globals->clumpFreeList = FreeListCreateAndPreallocate(clumpRegistry.sizeOfStruct, ClumpsPerBlock,
                                                          static_cast<i32>(alignof(Clump)), 1,
                                                          &clumpFreeListDescriptor);
    if (!globals->clumpFreeList) {
        // A failed open must not leave half of the module behind: the first list is given back and
        // its pointer cleared.
        FreeListDestroy(globals->atomicFreeList);
        globals->atomicFreeList = nullptr;
        return nullptr;
    }
    ++atomicModuleOpenCount;
    return instance;
}

void* AtomicModuleClose(void* instance, i32 offset, i32 /*size*/) {
    AtomicGlobals* globals = EngineModuleGlobals<AtomicGlobals>(offset);
    // Clumps go first and take their atomics with them, which leaves only atomics outside a clump
    // for the second walk. The open count must still be above zero here, because ClumpDestroy
    // finds its free list through Globals(); that is why it is lowered only at the end.
    FreeListForAllUsed(globals->clumpFreeList, DestroyClumpEntry, nullptr);
    FreeListForAllUsed(globals->atomicFreeList, DestroyAtomicEntry, nullptr);
    FreeListDestroy(globals->clumpFreeList);
    FreeListDestroy(globals->atomicFreeList);
    *globals = AtomicGlobals{};
    --atomicModuleOpenCount;
    return instance;
}
