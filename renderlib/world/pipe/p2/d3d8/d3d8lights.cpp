/*
 * Gives each light a device index, fills in its Direct3D record and decides which lights are on
 * for the object being drawn. While an object is lit, the light setters write records and gather
 * indices in a current list, and ambient lights are summed in the driver. The finishing call then
 * compares that list with the one enabled before, switches the difference off and swaps the two.
 * Indices are kept in a plug-in extension of the light, so attaching must come before any light is
 * used, and opening before any is drawn.
 */
#include "renderlib/world/pipe/p2/d3d8/d3d8lights.h"

#include <cstring>

#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/frame.h"
#include "renderlib/world/light.h"
#include "renderlib/world/worldids.h"

namespace {

// Both steps are growth in elements, not bytes.
constexpr i32 FreeIndicesStep = 256;
constexpr i32 ObjectLightsStep = 8;
constexpr f32 Pi = 3.14159265f;
// A spot whose cone is a half-space keeps an inner cone just inside it.
constexpr f32 FullConeMargin = 0.001f;

// A growing array in engine memory; capacity is what is allocated, count what is in use.
struct IndexList {
    i32* indices;
    i32 count;
    i32 capacity;
};

struct LightsState {
    bool open;
    IndexList freeIndices;  // released by destroyed lights
    i32 nextIndex;
    IndexList current;   // lights of the object being drawn
    IndexList previous;  // lights enabled on the device
    i32 maxActive;       // -1: no limit
    // Both records are prepared once and reused, so a setter must overwrite every field that
    // differs between its lights.
    D3DLIGHT8 directional;
    D3DLIGHT8 local;
};

LightsState state;
// Stays -1 until the plug-in is registered.
i32 extensionOffset = -1;

// Adds an index, growing the array by step when full: the first push with step 8 makes room for 8.
// If memory runs out it returns false and the list is unchanged.
bool Push(IndexList* list, i32 index, i32 step) {
    if (list->count == list->capacity) {
        const std::size_t bytes = static_cast<std::size_t>(list->capacity + step) * sizeof(i32);
        void* grown = engineInstance->memoryFuncs.realloc(list->indices, bytes);
        if (!grown) return false;
        list->indices = static_cast<i32*>(grown);
        list->capacity += step;
    }
    list->indices[list->count++] = index;
    return true;
}

bool Contains(const IndexList& list, i32 index) {
    for (i32 i = 0; i < list.count; ++i)
        if (list.indices[i] == index) return true;
    return false;
}

void Free(IndexList* list) {
    if (list->indices) engineInstance->memoryFuncs.free(list->indices);
    *list = IndexList{};
}

// Black specular and ambient with alpha 1; the fields not named are zero.
D3DLIGHT8 Template(D3DLIGHTTYPE type) {
    D3DLIGHT8 light{};
    light.Type = type;
    light.Specular = {0.0f, 0.0f, 0.0f, 1.0f};
    light.Ambient = {0.0f, 0.0f, 0.0f, 1.0f};
    light.Falloff = 1.0f;
    return light;
}

// The light's device index, given on first use.
i32 Index(Light* light) {
    D3D8LightExtension* extension = D3D8LightGetExtension(light);
    // A negative index means none yet. The index freed last is reused first, and a new number is
    // taken only when none is free.
    if (extension->index < 0)
        extension->index = state.freeIndices.count > 0 ? state.freeIndices.indices[--state.freeIndices.count]
                                                       : state.nextIndex++;
    return extension->index;
}

D3DCOLORVALUE Colour(const Light* light) {
    const RGBAReal& c = light->color;
    return D3DCOLORVALUE{c.red, c.green, c.blue, c.alpha};
}

D3DVECTOR Vector(const Vector3& v) { return D3DVECTOR{v.x, v.y, v.z}; }

// Sets the record at the light's index and adds the index to the object's.
i32 SetAndCollect(Light* light, const D3DLIGHT8& record) {
    // Fails if the device refuses the record or the list cannot grow; in both cases the light is
    // not collected and keeps its index.
    const i32 index = Index(light);
    if (!D3D8SetLight(index, &record)) return 0;
    return Push(&state.current, index, ObjectLightsStep) ? 1 : 0;
}

void* Construct(void* light, i32 offset, i32) {
    // A new light starts without an index and with attenuation factors 1, 0 and 5, which
    // D3D8SetLocalLight scales by the radius.
    auto* extension = reinterpret_cast<D3D8LightExtension*>(static_cast<u8*>(light) + offset);
    *extension = D3D8LightExtension{-1, {1.0f, 0.0f, 5.0f}};
    return light;
}

void* Destruct(void* light, i32 offset, i32) {
    auto* extension = reinterpret_cast<D3D8LightExtension*>(static_cast<u8*>(light) + offset);
    // Only while open, because closing drops the free list. If the push fails the number is simply
    // not reused.
    if (extension->index >= 0 && state.open) Push(&state.freeIndices, extension->index, FreeIndicesStep);
    extension->index = -1;
    return light;
}

// A copy is a light of its own: it gets its own index when first drawn.
void* Copy(void* destination, const void* source, i32 offset, i32) {
    auto* to = reinterpret_cast<D3D8LightExtension*>(static_cast<u8*>(destination) + offset);
    const auto* from = reinterpret_cast<const D3D8LightExtension*>(static_cast<const u8*>(source) + offset);
    *to = *from;
    // Sharing the source's index would make the two lights overwrite each other's record. The
    // attenuation factors do carry over.
    to->index = -1;
    return destination;
}

}  // namespace

i32 D3D8LightsAttach() {
    extensionOffset = LightRegisterPlugin(static_cast<i32>(sizeof(D3D8LightExtension)), WorldPipelineModuleId,
                                          Construct, Destruct, Copy);
    return extensionOffset >= 0 ? 1 : 0;
}

D3D8LightExtension* D3D8LightGetExtension(Light* light) {
    return reinterpret_cast<D3D8LightExtension*>(reinterpret_cast<u8*>(light) + extensionOffset);
}

i32 D3D8LightsOpen() {
    // Drops lists left from an earlier opening before the state is set up again.
    D3D8LightsClose();
    state.open = true;
    const DWORD maxActive = D3D8GetCaps()->MaxActiveLights;
    // The device reports 0 when it sets no limit, which would read as a limit of none in
    // D3D8LightsFinish.
    state.maxActive = maxActive == 0 ? -1 : static_cast<i32>(maxActive);
    state.directional = Template(D3DLIGHT_DIRECTIONAL);
    state.local = Template(D3DLIGHT_POINT);
    D3D8LightsResetAmbient();
    return 1;
}

void D3D8LightsClose() {
    Free(&state.freeIndices);
    Free(&state.current);
    Free(&state.previous);
    state = LightsState{};
}

void D3D8LightsResetAmbient() {
    for (f32& channel : d3d8Driver.ambientColour) channel = 0.0f;
}

// Several ambient lights add up without clamping; alpha plays no part.
void D3D8LightsAddAmbient(const Light* light) {
    d3d8Driver.ambientColour[0] += light->color.red;
    d3d8Driver.ambientColour[1] += light->color.green;
    d3d8Driver.ambientColour[2] += light->color.blue;
}

i32 D3D8SetDirectionalLight(Light* light) {
    D3DLIGHT8& record = state.directional;
    record.Diffuse = Colour(light);
    // The light shines along the at axis of its frame. The type comes from the prepared record.
    record.Direction = Vector(FrameGetLTM(LightGetFrame(light))->at);
    return SetAndCollect(light, record);
}

// Returns 0 for a light with no reach or of another type, so callers can tell whether it
// contributes.
i32 D3D8SetLocalLight(Light* light) {
    const f32 radius = LightGetRadius(light);
    // Also refuses a radius that is not a number.
    if (!(radius > 0.0f)) return 0;
    const i32 type = LightGetType(light);
    if (type != LightPoint && type != LightSpot && type != LightSpotSoft) return 0;
    const Matrix* ltm = FrameGetLTM(LightGetFrame(light));
    const D3D8LightExtension* extension = D3D8LightGetExtension(light);
    D3DLIGHT8& record = state.local;
    record.Diffuse = Colour(light);
    record.Position = Vector(ltm->pos);
    record.Range = radius;
    record.Attenuation0 = extension->attenuation[0];
    record.Attenuation1 = extension->attenuation[1] / radius;
    // Dividing by the radius and its square makes the fall-off depend on distance relative to the
    // radius. With factors 1, 0, 5 and radius 10 this is 0.05, so at distance 10 the divisor is 1
    // + 5 = 6 and a sixth of the light is left.
    record.Attenuation2 = extension->attenuation[2] / (radius * radius);
    if (type == LightPoint) {
        record.Type = D3DLIGHT_POINT;
        // The record is shared with spots, so what a spot set before is cleared.
        record.Direction = D3DVECTOR{0.0f, 0.0f, 0.0f};
        record.Theta = 0.0f;
        record.Phi = 0.0f;
    } else {
        record.Type = D3DLIGHT_SPOT;
        record.Direction = Vector(ltm->at);
        // Direct3D wants the full outer angle, while the cone angle is measured from the axis: 0.5
        // gives 1.0.
        record.Phi = 2.0f * LightGetConeAngle(light);
        // A soft spot fades from its axis outwards. A hard one has its inner cone as wide as the
        // outer, so it stays even up to the edge.
        if (type == LightSpotSoft) record.Theta = 0.0f;
        else record.Theta = record.Phi < Pi ? record.Phi : record.Phi - FullConeMargin;
    }
    return SetAndCollect(light, record);
}

// Applies the collected lights to the device. With anyLight 0 it only turns lighting off and does
// not empty the current list, so pass 0 only if nothing was collected.
void D3D8LightsFinish(i32 anyLight, i32) {
    if (!anyLight) {
        D3D8SetRenderState(D3DRS_LIGHTING, 0);
        return;
    }
    // Lights collected last are dropped first: with 10 collected and a limit of 8, the last two
    // go. For atomics that means local lights before directional ones.
    if (state.maxActive >= 0 && state.current.count > state.maxActive) state.current.count = state.maxActive;
    // Switching off comes first so that old and new lights together do not exceed the device's
    // limit. Going from {1, 2} to {2, 3} turns 1 off, then 2 and 3 on.
    for (i32 i = 0; i < state.previous.count; ++i)
        if (!Contains(state.current, state.previous.indices[i])) D3D8EnableLight(state.previous.indices[i], 0);
    for (i32 i = 0; i < state.current.count; ++i) D3D8EnableLight(state.current.indices[i], 1);
    // Swapping keeps both arrays allocated, so the next object fills the old one from the start
    // without allocating again.
    const IndexList swapped = state.previous;
    state.previous = state.current;
    state.current = swapped;
    state.current.count = 0;
    D3D8SetRenderState(D3DRS_LIGHTING, 1);
}
