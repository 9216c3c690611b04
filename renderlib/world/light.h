#pragma once
// Lights: directional, ambient, point, spot and soft-spot lights placed by a
// frame. They light atomics and world sectors once they are in a world, which
// ties local lights to the sectors within their radius.
#include "base/types.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/plcore/freelist.h"
#include "renderlib/src/plcore/linklist.h"
#include "renderlib/src/plcore/plugin.h"

enum LightType : u8 {
    LightDirectional = 1,
    LightAmbient = 2,
    LightPoint = 0x80,  // this and above are local lights
    LightSpot = 0x81,
    LightSpotSoft = 0x82,
};

// Light flags.
enum : u8 {
    LightLightAtomics = 0x01,
    LightLightWorld = 0x02,
};

struct RGBAReal {
    f32 red;
    f32 green;
    f32 blue;
    f32 alpha;
};

struct Light {
    ObjectHasFrame object;  // type 3, sub-type the light type
    f32 radius;
    RGBAReal color;
    f32 minusCosAngle;
    LLLink WorldSectorsInLight;  // the light's ties to world sectors
    LLLink inWorld;              // in the world's local or directional light list
    u16 lightFrame;              // visit stamp of the drawing code
};

struct LightGlobals {
    FreeList* lightFreeList;
};

Light* LightCreate(i32 subType);
i32 LightDestroy(Light* light);
// A copy with the same settings, no frame and its plug-in data copied.
Light* LightClone(const Light* light);

Light* LightSetRadius(Light* light, f32 radius);
// The private flag says whether red, green and blue are equal.
Light* LightSetColor(Light* light, const RGBAReal* color);
// Null for an angle outside 0 .. pi/2 (or not a number), light unchanged.
Light* LightSetConeAngle(Light* light, f32 angle);
f32 LightGetConeAngle(const Light* light);
Light* LightSetFrame(Light* light, Frame* frame);

inline bool LightIsLocal(const Light* light) { return light->object.subType >= LightPoint; }
inline Frame* LightGetFrame(const Light* light) { return light->object.frame; }
inline i32 LightGetType(const Light* light) { return light->object.subType; }
inline f32 LightGetRadius(const Light* light) { return light->radius; }
inline const RGBAReal* LightGetColor(const Light* light) { return &light->color; }
inline u8 LightGetFlags(const Light* light) { return light->object.flags; }
inline Light* LightSetFlags(Light* light, u8 flags) {
    light->object.flags = flags;
    return light;
}

i32 LightRegisterPlugin(i32 size, u32 pluginId, PluginObjectConstructor constructor, PluginObjectDestructor destructor,
                        PluginObjectCopy copy);

void* LightModuleOpen(void* instance, i32 offset, i32 size);
void* LightModuleClose(void* instance, i32 offset, i32 size);
