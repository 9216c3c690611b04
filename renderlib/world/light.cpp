/*
 * Creates, clones, adjusts and destroys lights held in a free list that belongs to the light
 * module. LightModuleOpen has to succeed before LightCreate can, and plug-ins have to be
 * registered before that, since the free list takes its entry size from the registry when it is
 * made. LightDestroy and the closing of the module both go through FreeLight, so plug-in data,
 * frame link and memory are released in one order.
 */
#include "renderlib/world/light.h"

#include <cmath>
#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/world/worldids.h"
#include "renderlib/world/worldobj.h"

namespace {

constexpr i32 LightsPerBlock = 32;
constexpr f32 MaxConeAngle = 1.5707964f;

PluginRegistry lightRegistry = PluginRegistryMake(static_cast<i32>(sizeof(Light)));
FreeList lightFreeListDescriptor;
i32 lightModuleOffset = -1;
i32 lightModuleOpenCount = 0;

// Null while the module is not open, which also keeps the offset of -1 from being used to find the
// globals.
FreeList* Lights() {
    return lightModuleOpenCount > 0 ? EngineModuleGlobals<LightGlobals>(lightModuleOffset)->lightFreeList : nullptr;
}

// Plug-in destructors run first, while the light is still whole and has its frame. The frame is
// released before the memory so that it keeps no link to a freed light.
void FreeLight(Light* light) {
    PluginRegistryDeInitObject(&lightRegistry, light);
    ObjectHasFrameReleaseFrame(&light->object);
    engineInstance->freeListFree(Lights(), light);
}

void DestroyLeftOver(void* entry, void* /*data*/) { FreeLight(static_cast<Light*>(entry)); }

bool SameRGB(const RGBAReal& color) { return color.red == color.green && color.green == color.blue; }

}  // namespace

Light* LightCreate(i32 subType) {
    FreeList* lights = Lights();
    if (!lights) return nullptr;
    auto* light = static_cast<Light*>(engineInstance->freeListAlloc(lights));
    if (!light) return nullptr;
    // Clears the plug-in bytes behind the Light as well, and leaves the radius at zero and the
    // frame null.
    std::memset(light, 0, static_cast<std::size_t>(lightRegistry.sizeOfStruct));
    light->object.type = LightObjectType;
    light->object.subType = static_cast<u8>(subType);
    light->object.flags = LightLightAtomics | LightLightWorld;
    LLLinkInitialize(&light->object.lFrame);
    light->color = RGBAReal{1.0f, 1.0f, 1.0f, 1.0f};
    // Matches the white colour above; LightSetColor keeps this flag in step from then on.
    light->object.privateFlags = 1;
    light->minusCosAngle = 1.0f;
    LLLinkInitialize(&light->WorldSectorsInLight);
    LLLinkInitialize(&light->inWorld);
    // The documented stamp is the render-frame counter less one, but the
    // drawing compares it with the light-visit counter, which counts objects
    // drawn: a new light whose stamp matched the next object's was taken as
    // visited and left that object unlit (a street lamp dark over the road).
    // Here it takes the visit counter's current value, which no object
    // drawn later has until the counter comes round.
    const WorldObjectGlobals* globals = WorldObjectModuleGlobals();
    light->lightFrame = globals ? globals->lightFrame : 0;
    if (!PluginRegistryInitObject(&lightRegistry, light)) {
        engineInstance->freeListFree(lights, light);
        return nullptr;
    }
    return light;
}

i32 LightDestroy(Light* light) {
    FreeLight(light);
    return 1;
}

// World links are not copied, so the clone belongs to no world until it is added to one.
Light* LightClone(const Light* light) {
    Light* copy = LightCreate(light->object.subType);
    if (!copy) return nullptr;
    copy->object.flags = light->object.flags;
    copy->object.privateFlags = light->object.privateFlags;
    copy->radius = light->radius;
    copy->color = light->color;
    copy->minusCosAngle = light->minusCosAngle;
    if (!PluginRegistryCopyObject(&lightRegistry, copy, light)) {
        LightDestroy(copy);
        return nullptr;
    }
    return copy;
}

Light* LightSetRadius(Light* light, f32 radius) {
    light->radius = radius;
    // The radius decides which sectors a local light reaches, so the frame is asked to update its
    // objects. A light without a frame has nothing to refresh.
    if (light->object.frame) FrameUpdateObjects(light->object.frame);
    return light;
}

Light* LightSetColor(Light* light, const RGBAReal* color) {
    light->color = *color;
    light->object.privateFlags = SameRGB(*color) ? 1 : 0;
    return light;
}

Light* LightSetConeAngle(Light* light, f32 angle) {
    // The negated test also refuses NaN.
    if (!(angle >= 0.0f && angle <= MaxConeAngle)) return nullptr;
    // Angle 0 is stored as -1 and pi/2 as about 0; LightGetConeAngle undoes this with
    // acos(-value).
    light->minusCosAngle = -std::cos(angle);
    return light;
}

f32 LightGetConeAngle(const Light* light) { return std::acos(-light->minusCosAngle); }

Light* LightSetFrame(Light* light, Frame* frame) {
    ObjectHasFrameSetFrame(&light->object, frame);
    return light;
}

i32 LightRegisterPlugin(i32 size, u32 pluginId, PluginObjectConstructor constructor, PluginObjectDestructor destructor,
                        PluginObjectCopy copy) {
    return PluginRegistryAddPlugin(&lightRegistry, size, static_cast<i32>(pluginId), constructor, destructor, copy);
}

void* LightModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    lightModuleOffset = offset;
    LightGlobals* globals = EngineModuleGlobals<LightGlobals>(offset);
    globals->lightFreeList = FreeListCreateAndPreallocate(lightRegistry.sizeOfStruct, LightsPerBlock,
                                                          static_cast<i32>(alignof(Light)), 1,
                                                          &lightFreeListDescriptor);
    if (!globals->lightFreeList) return nullptr;
    // Counted only after the list exists, so a failed opening leaves Lights() returning null.
    ++lightModuleOpenCount;
    return instance;
}

void* LightModuleClose(void* instance, i32 offset, i32 /*size*/) {
    LightGlobals* globals = EngineModuleGlobals<LightGlobals>(offset);
    // Lights still in use are destroyed before their list. The open count must stay up until this
    // is done, because FreeLight gets the list through Lights().
    FreeListForAllUsed(globals->lightFreeList, DestroyLeftOver, nullptr);
    FreeListDestroy(globals->lightFreeList);
    globals->lightFreeList = nullptr;
    --lightModuleOpenCount;
    return instance;
}
