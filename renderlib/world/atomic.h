#pragma once
// Atomics and clumps. An atomic is one drawable instance of a geometry placed
// by a frame, with its bounding sphere in the geometry's space and a cached
// one in world space; it travels in atomic chunks (0x14), the geometry
// inside. A clump groups atomics, lights and cameras that share a frame
// hierarchy.
#include "base/types.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/plcore/bbox.h"
#include "renderlib/src/plcore/freelist.h"
#include "renderlib/src/plcore/linklist.h"
#include "renderlib/src/plcore/plugin.h"

struct Geometry;
struct Light;
struct Pipeline;
struct ResourceEntry;
struct Stream;
struct Atomic;
struct Clump;

constexpr u32 ChunkAtomic = 0x14;

// Atomic flags; the stream keeps this byte.
enum : u8 {
    AtomicCollisionTest = 0x01,  // chooses the first of a sector's two atomic lists
    AtomicRender = 0x04,
};

// Atomic private flags.
enum : u8 {
    AtomicWorldBoundDirty = 0x01,
};

// Interpolator flags.
enum : u32 {
    AtomicInterpolatorDirtyInstance = 0x01,  // a morphing atomic's vertices must be refilled
    AtomicInterpolatorDirtySphere = 0x02,    // the bounding sphere must be interpolated
};

// AtomicSetGeometry flags.
enum : u32 {
    AtomicSameBoundingSphere = 0x01,
};

using AtomicCallBackRender = Atomic* (*)(Atomic* atomic);

struct Interpolator {
    u32 flags;
    i16 startMorphTarget;
    i16 endMorphTarget;
    f32 time;
    f32 recipTime;
    f32 position;
};

struct Atomic {
    ObjectHasFrame object;  // type 1
    ResourceEntry* repEntry;  // the driver's instanced data
    Geometry* geometry;  // one reference held
    Sphere boundingSphere;  // in the geometry's space
    Sphere worldBoundingSphere;
    Clump* clump;
    LLLink inClumpLink;
    AtomicCallBackRender renderCallBack;
    Interpolator interpolator;
    LLLink llWorldSectorsInAtomic;  // the atomic's ties to world sectors
    Pipeline* pipeline;
};

struct Clump {
    u8 type;  // 2
    u8 subType;
    u8 flags;
    u8 privateFlags;
    Frame* frame;
    LLLink atomicList;
    LLLink lightList;
    LLLink cameraList;
    LLLink inWorldLink;  // in its world's clump list
};

// The extension the atomic module gives lights and cameras to link them into a clump.
struct ClumpLink {
    Clump* clump;
    LLLink inClumpLink;
};

struct AtomicGlobals {
    FreeList* atomicFreeList;
    FreeList* clumpFreeList;
};

Atomic* AtomicCreate();
i32 AtomicDestroy(Atomic* atomic);
// A copy sharing the geometry (one more reference), without a frame or clump.
Atomic* AtomicClone(Atomic* atomic);
Atomic* AtomicSetGeometry(Atomic* atomic, Geometry* geometry, u32 flags);
Atomic* AtomicSetFrame(Atomic* atomic, Frame* frame);
// The bounding sphere in world space; without a frame the object sphere.
const Sphere* AtomicGetWorldBoundingSphere(Atomic* atomic);
// The frame link's sync callback.
ObjectHasFrame* AtomicSync(ObjectHasFrame* object);
Atomic* AtomicDefaultRender(Atomic* atomic);

inline Geometry* AtomicGetGeometry(const Atomic* atomic) { return atomic->geometry; }
inline Frame* AtomicGetFrame(const Atomic* atomic) { return atomic->object.frame; }
inline u8 AtomicGetFlags(const Atomic* atomic) { return atomic->object.flags; }
inline Atomic* AtomicSetFlags(Atomic* atomic, u8 flags) {
    atomic->object.flags = flags;
    return atomic;
}
inline const Sphere* AtomicGetBoundingSphere(const Atomic* atomic) { return &atomic->boundingSphere; }
inline Atomic* AtomicSetRenderCallBack(Atomic* atomic, AtomicCallBackRender callBack) {
    atomic->renderCallBack = callBack;
    return atomic;
}
inline Atomic* AtomicSetPipeline(Atomic* atomic, Pipeline* pipeline) {
    atomic->pipeline = pipeline;
    return atomic;
}
inline Clump* AtomicGetClump(const Atomic* atomic) { return atomic->clump; }

i32 AtomicRegisterPlugin(i32 size, u32 pluginId, PluginObjectConstructor constructor,
                         PluginObjectDestructor destructor, PluginObjectCopy copy);
i32 AtomicRegisterPluginStream(u32 pluginId, PluginDataChunkReadCallBack read, PluginDataChunkWriteCallBack write,
                               PluginDataChunkGetSizeCallBack getSize);
i32 AtomicSetStreamAlwaysCallBack(u32 pluginId, PluginDataChunkAlwaysCallBack callBack);
i32 AtomicSetStreamRightsCallBack(u32 pluginId, PluginDataChunkRightsCallBack callBack);
// The game does not call it; part of the library's interface.
i32 AtomicGetPluginOffset(u32 pluginId);
const PluginRegistry* AtomicRegistry();

// Bytes of the atomic chunk's body, the geometry inside.
u32 AtomicStreamGetSize(const Atomic* atomic);
// The whole atomic chunk, header included, the geometry inside.
const Atomic* AtomicStreamWrite(const Atomic* atomic, Stream* stream);
// The body of an atomic chunk whose header was read.
Atomic* AtomicStreamRead(Stream* stream);

Clump* ClumpCreate();
// Destroys its atomics, lights and cameras and its frame hierarchy.
i32 ClumpDestroy(Clump* clump);
// A copy of the clump with copies of its atomics, lights and cameras on a copy
// of its frame hierarchy.
// The game calls neither of these two; part of the library's interface.
Clump* ClumpClone(Clump* clump);
Clump* ClumpSetFrame(Clump* clump, Frame* frame);
inline Frame* ClumpGetFrame(const Clump* clump) { return clump->frame; }
Clump* ClumpAddAtomic(Clump* clump, Atomic* atomic);
Clump* ClumpRemoveAtomic(Clump* clump, Atomic* atomic);
Clump* ClumpAddLight(Clump* clump, Light* light);
// The game does not call it; part of the library's interface.
Clump* ClumpAddCamera(Clump* clump, Camera* camera);

using AtomicCallBack = Atomic* (*)(Atomic* atomic, void* data);
using LightCallBack = Light* (*)(Light* light, void* data);
using CameraCallBack = Camera* (*)(Camera* camera, void* data);
// Each stops when the callback gives null; the callback may unlink the member.
Clump* ClumpForAllAtomics(Clump* clump, AtomicCallBack callBack, void* data);
Clump* ClumpForAllLights(Clump* clump, LightCallBack callBack, void* data);
Clump* ClumpForAllCameras(Clump* clump, CameraCallBack callBack, void* data);

i32 ClumpRegisterPlugin(i32 size, u32 pluginId, PluginObjectConstructor constructor,
                        PluginObjectDestructor destructor, PluginObjectCopy copy);

// Registers the clump links on lights and cameras; 1 on success.
i32 ClumpLinksAttach();

void* AtomicModuleOpen(void* instance, i32 offset, i32 size);
void* AtomicModuleClose(void* instance, i32 offset, i32 size);
