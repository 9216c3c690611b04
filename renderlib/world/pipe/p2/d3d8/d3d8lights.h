#pragma once
// World lights on the Direct3D 8 device while objects are drawn: each light
// gets a device light index on first use, a drawn object collects the
// indices of its lights, and between objects only the lights that differ
// are switched. Ambient lights are summed into the driver's ambient colour.
#include "base/types.h"

struct Light;

// The device side of a light: its index (-1 before first use) and its
// attenuation factors (constant, linear and quadratic, the last two divided
// by the radius and its square when set).
struct D3D8LightExtension {
    i32 index;
    f32 attenuation[3];
};

// Registers the extension on lights; 1 on success.
i32 D3D8LightsAttach();
D3D8LightExtension* D3D8LightGetExtension(Light* light);

// With the atomic pipeline: empty lists, the device's limit of active
// lights.
i32 D3D8LightsOpen();
void D3D8LightsClose();

// The ambient sum starts at black for each drawn object.
void D3D8LightsResetAmbient();
void D3D8LightsAddAmbient(const Light* light);

// The current world's global lights sharing a bit with mask (0x01 atomics,
// 0x02 world sectors): directional ones are set, the others add to the
// ambient sum. 1 when any light was used.
i32 D3D8SetGlobalLights(i32 mask);
// 1 once the light is set and joins the current object's lights.
i32 D3D8SetDirectionalLight(Light* light);
// Point, spot and soft-spot lights; 0 (nothing set) for another type or a
// radius of 0.
i32 D3D8SetLocalLight(Light* light);
// Switches from the previous object's lights to the current one's, or
// lighting off when no light was used.
void D3D8LightsFinish(i32 anyLight, i32 objectKind);
