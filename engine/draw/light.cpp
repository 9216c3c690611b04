/*
 * Keeps a pool of light records, each tying a light of the rendering library and its frame to an
 * engine node. Data runs one way: setters push colour, radius, cone and on state into the
 * rendering light at once, while a node's movement reaches the light's frame only when
 * Light_UpdateAll runs. Light_Init has to come before the first Light_Create, which returns null
 * without the pool, and Light_Shutdown destroys the lights still left before it releases the pool.
 */
#include "engine/draw/light.h"

#include "base/format.h"
#include "engine/core/blockpool.h"
#include "engine/core/host.h"
#include "engine/draw/camera.h"
#include "engine/draw/lightworld.h"
#include "engine/objects/framenode.h"
#include "os/win32/debug.h"
#include "renderlib/src/frame.h"

// The engine's light record.
struct Light {
    // 0 or 1; Light_SetOn compares against it, so it must change together with the rendering
    // light's flags and world.
    u32 on;
    u32 type;
    LightHandle* light;           // the rendering light
    Frame* frame;                 // its rendering frame, under the root frame
    FrameNode* node;              // the engine node that places it
    f32 red, green, blue, alpha;  // base colour 0..1
    f32 intensity;
    f32 multiplier;
};

namespace {

// The rendering library's kinds of the types 0 to 4.
constexpr u32 kKinds[5] = {2, 0x80, 0x81, 0x82, 1};
constexpr u8 kLightAtomics = 0x01;
constexpr f32 kByteToUnit = 0.003921569f;

struct LightModule {
    BlockPool* pool;
    u32 count;
};

LightModule g_lights = {};

// Works from the base colour, so repeated changes don't compound. Nothing is clamped: red 0.5 with
// intensity 2 and multiplier 1.5 gives 1.5.
void ApplyIntensity(Light* light) {
    const f32 k = light->intensity * light->multiplier;
    LightWorld_SetColour(light->light, light->red * k, light->green * k, light->blue * k, 1.0f);
}

}  // namespace

// A second call keeps the pool and its lights but restarts the count.
void Light_Init() {
    if (!g_lights.pool) g_lights.pool = BlockPool_Create(sizeof(Light), 0);
    g_lights.count = 0;
}

void Light_Shutdown() {
    if (!g_lights.pool) return;
    char trace[32];
    Fmt_Print(trace, sizeof trace, "Light Count: %u\n", g_lights.count);
    OutputDebugStringA(trace);
    BlockPool_Iterate(
        g_lights.pool,
        [](void* block, void*) -> u32 {
            Light_Destroy(static_cast<Light*>(block));
            return 0;
        },
        nullptr);
    // Goes last, because Light_Destroy hands each record back to this pool.
    BlockPool_Release(g_lights.pool);
    g_lights.pool = nullptr;
}

BlockPool* Light_GetPool() { return g_lights.pool; }
u32 Light_GetCount() { return g_lights.count; }
LightHandle* Light_GetRenderLight(const Light* light) { return light ? light->light : nullptr; }

Light* Light_Create(FrameNode* parentNode, u32 type) {
    // The type indexes kKinds, so it is checked before anything is allocated.
    if (type >= 5 || !g_lights.pool) return nullptr;
    auto* light = static_cast<Light*>(BlockPool_Alloc(g_lights.pool));
    if (!light) return nullptr;
    light->light = LightWorld_Create(kKinds[type]);
    light->frame = light->light ? FrameCreate() : nullptr;
    light->node = light->frame ? FrameNode_Create(parentNode) : nullptr;
    // Each step above yields null once an earlier one has failed, so testing the node covers all
    // three.
    if (!light->node) {
        if (light->frame) FrameDestroy(light->frame);
        LightWorld_Destroy(light->light);
        BlockPool_Free(g_lights.pool, light);
        return nullptr;
    }
    if (Frame* root = Host_RootFrame()) FrameAddChild(root, light->frame);
    LightWorld_SetFrame(light->light, light->frame);
    LightWorld_SetFlags(light->light, 0);
    LightWorld_SetRadius(light->light, 10.0f);
    // A quarter of pi, 45 degrees.
    LightWorld_SetConeAngle(light->light, 0.7853982f);
    light->type = type;
    light->intensity = light->multiplier = 1.0f;
    Light_SetColour(light, 255, 255, 255);
    // Counts successful creations; Light_Destroy doesn't lower it.
    ++g_lights.count;
    return light;
}

Light* Light_Clone(Light* source, FrameNode* parentNode) {
    if (!source) return nullptr;
    Light* light = Light_Create(parentNode, source->type);
    if (!light) return nullptr;
    light->red = source->red;
    light->green = source->green;
    light->blue = source->blue;
    light->alpha = source->alpha;
    light->intensity = source->intensity;
    light->multiplier = source->multiplier;
    // The shown colour is copied apart from the base colour, since the two can differ: after
    // Light_SetColour the source shows its base colour even with an intensity of 0.5.
    f32 colour[4];
    LightWorld_GetColour(source->light, colour);
    LightWorld_SetColour(light->light, colour[0], colour[1], colour[2], colour[3]);
    Light_SetRadius(light, Light_GetRadius(source));
    Light_SetConeAngle(light, Light_GetConeAngle(source));
    Light_SetOn(light, source->on);
    return light;
}

void Light_Destroy(Light* light) {
    if (!light) return;
    FrameNode_Destroy(light->node);
    // The light leaves the world and lets go of its frame before either is destroyed.
    if (light->on) LightWorld_SetInWorld(light->light, nullptr, 0);
    LightWorld_SetFrame(light->light, nullptr);
    FrameDestroy(light->frame);
    LightWorld_Destroy(light->light);
    BlockPool_Free(g_lights.pool, light);
}

void Light_SetOn(Light* light, u32 on) {
    // Any nonzero value counts as on, so going from 1 to 2 is no change and the light isn't put in
    // the world twice.
    if (!light || (light->on != 0) == (on != 0)) return;
    light->on = on ? 1 : 0;
    LightWorld_SetFlags(light->light, on ? kLightAtomics : 0);
    LightWorld_SetInWorld(light->light, Camera_GetWorld(), light->on);
}

void Light_SetColour(Light* light, u8 r, u8 g, u8 b) {
    if (!light) return;
    light->red = r * kByteToUnit;
    light->green = g * kByteToUnit;
    light->blue = b * kByteToUnit;
    light->alpha = 1.0f;
    LightWorld_SetColour(light->light, light->red, light->green, light->blue, 1.0f);
}

void Light_SetIntensity(Light* light, f32 intensity) {
    if (!light) return;
    light->intensity = intensity;
    ApplyIntensity(light);
}

void Light_SetMultiplier(Light* light, f32 multiplier) {
    if (!light) return;
    light->multiplier = multiplier;
    ApplyIntensity(light);
}

void Light_SetRadius(Light* light, f32 radius) {
    if (light) LightWorld_SetRadius(light->light, radius);
}

f32 Light_GetRadius(Light* light) { return light ? LightWorld_GetRadius(light->light) : 0.0f; }

void Light_SetConeAngle(Light* light, f32 radians) {
    if (light) LightWorld_SetConeAngle(light->light, radians);
}

f32 Light_GetConeAngle(Light* light) { return light ? LightWorld_GetConeAngle(light->light) : 0.0f; }

// Leaves each record's on value alone, so a light that was on needs Light_SetOn with 0 and then 1
// to enter a world again.
void Light_LeaveWorld() {
    if (!g_lights.pool) return;
    BlockPool_Iterate(
        g_lights.pool,
        [](void* block, void*) -> u32 {
            LightWorld_SetInWorld(static_cast<Light*>(block)->light, nullptr, 0);
            return 0;
        },
        nullptr);
}

void Light_UpdateAll() {
    if (!g_lights.pool) return;
    BlockPool_Iterate(
        g_lights.pool,
        [](void* block, void*) -> u32 {
            auto* light = static_cast<Light*>(block);
            // Overwrites the frame's own matrix, for lights that are off as well, so a light
            // switched on later is already in place.
            FrameNode_GetWorldRenderMatrix(light->node, &light->frame->modelling);
            FrameUpdateObjects(light->frame);
            return 0;
        },
        nullptr);
}
