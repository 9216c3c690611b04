/*
 * Creates, clones, attaches, renders and frees atomics, and holds the registry through which
 * plug-ins extend them. Bounding spheres are worked out on demand in two stages, each with its own
 * flag: AtomicInterpolatorDirtySphere means the local sphere must be taken from the morph targets
 * again, AtomicWorldBoundDirty that the world sphere must follow from the local one.
 * AtomicGetWorldBoundingSphere settles them in that order, while AtomicSync refreshes the first
 * and only marks the second. Geometry is shared by reference count, taken in AtomicSetGeometry and
 * given up there or in AtomicRelease.
 */
#include "renderlib/world/atomic.h"

#include <cmath>
#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/pipe/p2/pipeline.h"
#include "renderlib/src/plcore/pluginstream.h"
#include "renderlib/src/plcore/resource.h"
#include "renderlib/world/atomicmodule.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/pipe/p2/wrldpipe.h"
#include "renderlib/world/worldids.h"
#include "renderlib/world/worldobj.h"

namespace {

PluginRegistry atomicRegistry = PluginRegistryMake(static_cast<i32>(sizeof(Atomic)));

void MarkFrameIfInWorld(Atomic* atomic) {
    if (atomic->object.frame && AtomicGetWorld(atomic)) FrameUpdateObjects(atomic->object.frame);
}

// The bounding sphere between the start and end morph targets.
void InterpolateSphere(Atomic* atomic) {
    Interpolator& interpolator = atomic->interpolator;
    const Geometry* geometry = atomic->geometry;
    if (geometry) {
        const i32 n = geometry->numMorphTargets;
        const i32 s = interpolator.startMorphTarget;
        const i32 e = interpolator.endMorphTarget;
        const bool inRange = s >= 0 && e >= 0 && s < n && e < n;
        // Equal targets need no blend, and a pair with either index out of range falls back to
        // target 0: with 3 targets, start 1 and end 3 use target 0.
        if (s == e || !inRange) {
            atomic->boundingSphere = geometry->morphTarget[inRange ? s : 0].boundingSphere;
        } else {
            const Sphere& a = geometry->morphTarget[s].boundingSphere;
            const Sphere& b = geometry->morphTarget[e].boundingSphere;
            // Position 0.5 with recipTime 0.5 gives t = 0.25, so radii 2 and 4 blend to 2.5.
            const f32 t = interpolator.position * interpolator.recipTime;
            atomic->boundingSphere.center = Vector3{a.center.x + (b.center.x - a.center.x) * t,
                                                    a.center.y + (b.center.y - a.center.y) * t,
                                                    a.center.z + (b.center.z - a.center.z) * t};
            atomic->boundingSphere.radius = a.radius + (b.radius - a.radius) * t;
        }
    }
    // Cleared without a geometry too; the sphere then keeps the value it had.
    interpolator.flags &= ~AtomicInterpolatorDirtySphere;
    atomic->object.privateFlags |= AtomicWorldBoundDirty;
}

f32 LengthSquared(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

}  // namespace

Atomic* AtomicCreate() {
    FreeList* atomics = AtomicFreeList();
    if (!atomics) return nullptr;
    auto* atomic = static_cast<Atomic*>(engineInstance->freeListAlloc(atomics));
    if (!atomic) return nullptr;
    // The registry's size takes in the plug-ins' data, so that is zeroed as well. The null
    // geometry, clump, pipeline and repEntry that other functions test for come from here.
    std::memset(atomic, 0, static_cast<std::size_t>(atomicRegistry.sizeOfStruct));
    atomic->object.type = AtomicObjectType;
    atomic->object.flags = AtomicCollisionTest | AtomicRender;
    atomic->object.privateFlags = AtomicWorldBoundDirty;
    LLLinkInitialize(&atomic->object.lFrame);
    atomic->object.sync = AtomicSync;
    LLLinkInitialize(&atomic->inClumpLink);
    atomic->renderCallBack = AtomicDefaultRender;
    // Both dirty flags start set, so the first request for the sphere computes it.
    atomic->interpolator =
        Interpolator{AtomicInterpolatorDirtyInstance | AtomicInterpolatorDirtySphere, 0, 0, 1.0f, 1.0f, 0.0f};
    LLLinkInitialize(&atomic->llWorldSectorsInAtomic);
    // Plug-in constructors run last and see an atomic whose own fields are set.
    if (!PluginRegistryInitObject(&atomicRegistry, atomic)) {
        engineInstance->freeListFree(atomics, atomic);
        return nullptr;
    }
    return atomic;
}

void AtomicRelease(Atomic* atomic) {
    // Plug-in destructors run first, while the geometry and frame are still attached.
    PluginRegistryDeInitObject(&atomicRegistry, atomic);
    if (atomic->repEntry) ResourceEntryFree(atomic->repEntry);
    if (atomic->geometry) {
        GeometryDestroy(atomic->geometry);
        atomic->geometry = nullptr;
        // Must precede the release of the frame below, after which there would be none to mark.
        MarkFrameIfInWorld(atomic);
    }
    ObjectHasFrameReleaseFrame(&atomic->object);
    engineInstance->freeListFree(AtomicFreeList(), atomic);
}

i32 AtomicDestroy(Atomic* atomic) {
    // AtomicRelease does not touch the clump, so the atomic has to leave it here first.
    if (atomic->clump) ClumpRemoveAtomic(atomic->clump, atomic);
    AtomicRelease(atomic);
    return 1;
}

Atomic* AtomicClone(Atomic* atomic) {
    Atomic* copy = AtomicCreate();
    if (!copy) return nullptr;
    copy->object.flags = atomic->object.flags;
    // The flag skips taking the sphere from the geometry, as the source's own sphere is copied
    // next. The copy shares the geometry and gets neither frame nor clump.
    if (atomic->geometry) AtomicSetGeometry(copy, atomic->geometry, AtomicSameBoundingSphere);
    copy->boundingSphere = atomic->boundingSphere;
    copy->renderCallBack = atomic->renderCallBack;
    copy->interpolator = atomic->interpolator;
    // The copy has no repEntry of its own yet, whatever the source's flags say.
    copy->interpolator.flags |= AtomicInterpolatorDirtyInstance;
    copy->pipeline = atomic->pipeline;
    if (!PluginRegistryCopyObject(&atomicRegistry, copy, atomic)) {
        AtomicDestroy(copy);
        return nullptr;
    }
    return copy;
}

Atomic* AtomicSetGeometry(Atomic* atomic, Geometry* geometry, u32 flags) {
    // Setting the same geometry again changes neither the reference count nor the sphere.
    if (atomic->geometry == geometry) return atomic;
    // The new reference is taken before the old one is given up.
    if (geometry) GeometryAddRef(geometry);
    if (atomic->geometry) GeometryDestroy(atomic->geometry);
    atomic->geometry = geometry;
    if (!(flags & AtomicSameBoundingSphere) && geometry)
        atomic->boundingSphere = geometry->morphTarget[0].boundingSphere;
    MarkFrameIfInWorld(atomic);
    return atomic;
}

Atomic* AtomicSetFrame(Atomic* atomic, Frame* frame) {
    ObjectHasFrameSetFrame(&atomic->object, frame);
    atomic->object.privateFlags |= AtomicWorldBoundDirty;
    return atomic;
}

const Sphere* AtomicGetWorldBoundingSphere(Atomic* atomic) {
    if (atomic->interpolator.flags & AtomicInterpolatorDirtySphere) InterpolateSphere(atomic);
    Frame* frame = atomic->object.frame;
    // Without a frame the atomic stands at the origin of the world.
    if (!frame) {
        atomic->worldBoundingSphere = atomic->boundingSphere;
        return &atomic->worldBoundingSphere;
    }
    // The stored sphere serves only while both the frame and the atomic are unchanged.
    if (!FrameIsDirty(frame) && !(atomic->object.privateFlags & AtomicWorldBoundDirty))
        return &atomic->worldBoundingSphere;
    const Matrix* ltm = FrameGetLTM(frame);
    VectorTransformPoints(&atomic->worldBoundingSphere.center, &atomic->boundingSphere.center, 1, ltm);
    f32 radius = atomic->boundingSphere.radius;
    // An orthonormal matrix keeps lengths, so the radius stands. Otherwise the longest axis scales
    // it: axes of length 1, 3 and 2 give a largest square of 9, and radius 2 becomes 6. Comparing
    // squares leaves a single root to take.
    if ((ltm->flags & MatrixFlagOrthonormal) != MatrixFlagOrthonormal) {
        f32 largest = LengthSquared(ltm->right);
        if (LengthSquared(ltm->up) > largest) largest = LengthSquared(ltm->up);
        if (LengthSquared(ltm->at) > largest) largest = LengthSquared(ltm->at);
        radius *= std::sqrt(largest);
    }
    atomic->worldBoundingSphere.radius = radius;
    atomic->object.privateFlags &= static_cast<u8>(~AtomicWorldBoundDirty);
    return &atomic->worldBoundingSphere;
}

ObjectHasFrame* AtomicSync(ObjectHasFrame* object) {
    // The cast relies on object being the first member of Atomic.
    auto* atomic = reinterpret_cast<Atomic*>(object);
    if (atomic->interpolator.flags & AtomicInterpolatorDirtySphere) InterpolateSphere(atomic);
    atomic->object.privateFlags |= AtomicWorldBoundDirty;
    return object;
}

Atomic* AtomicDefaultRender(Atomic* atomic) {
    // The atomic's own pipeline goes before the default one; with neither, or when execution
    // fails, the result is null.
    Pipeline* pipeline = atomic->pipeline ? atomic->pipeline : AtomicGetDefaultPipeline();
    return pipeline && PipelineExecute(pipeline, atomic, 1) ? atomic : nullptr;
}

i32 AtomicRegisterPlugin(i32 size, u32 pluginId, PluginObjectConstructor constructor,
                         PluginObjectDestructor destructor, PluginObjectCopy copy) {
    // AtomicCreate clears and initialises an atomic at the registry's size of that moment, so
    // plug-ins must be registered before the first atomic is made.
    return PluginRegistryAddPlugin(&atomicRegistry, size, static_cast<i32>(pluginId), constructor, destructor, copy);
}

i32 AtomicRegisterPluginStream(u32 pluginId, PluginDataChunkReadCallBack read, PluginDataChunkWriteCallBack write,
                               PluginDataChunkGetSizeCallBack getSize) {
    return PluginRegistryAddPluginStream(&atomicRegistry, static_cast<i32>(pluginId), read, write, getSize);
}

i32 AtomicSetStreamAlwaysCallBack(u32 pluginId, PluginDataChunkAlwaysCallBack callBack) {
    return PluginRegistrySetStreamAlwaysCallBack(&atomicRegistry, static_cast<i32>(pluginId), callBack);
}

i32 AtomicSetStreamRightsCallBack(u32 pluginId, PluginDataChunkRightsCallBack callBack) {
    return PluginRegistrySetStreamRightsCallBack(&atomicRegistry, static_cast<i32>(pluginId), callBack);
}

i32 AtomicGetPluginOffset(u32 pluginId) {
    return PluginRegistryGetPluginOffset(&atomicRegistry, static_cast<i32>(pluginId));
}

// Read-only access; changes to the registry go through the functions above.
const PluginRegistry* AtomicRegistry() { return &atomicRegistry; }
