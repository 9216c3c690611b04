/*
 * Turns a colour and surface properties into a device material, and calls the device only when the
 * diffuse or ambient colour differs from the last one stored. The ambient light is multiplied into
 * the material's ambient colour here, so a change of light also shows up as a changed material.
 */
#include "renderlib/driver/d3d8/d3d8devlifecycle.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"

namespace {

constexpr f32 ByteToUnit = 0.003921569f;

D3DMATERIAL8 material;

bool SameColour(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

// The zeroed diffuse alpha differs from the alpha of an opaque colour, so the next opaque material
// is sent to the device again.
void D3D8MaterialForget() {
    material = D3DMATERIAL8{};
    material.Specular.a = 1.0f;
    material.Emissive.a = 1.0f;
}

i32 D3D8SetSurfaceProperties(const RGBA* colour, const SurfaceProperties* properties, i32 modulate) {
    const f32* ambientLight = d3d8Driver.ambientColour;
    const f32 diffuse = properties->diffuse;
    const f32 ambient = properties->ambient;
    D3DCOLORVALUE newDiffuse, newAmbient;
    const bool opaqueWhite = colour->red == 255 && colour->green == 255 && colour->blue == 255 && colour->alpha == 255;
    // Opaque white would multiply by one, so it shares the path that ignores the colour.
    if (!modulate || opaqueWhite) {
        newDiffuse = {diffuse, diffuse, diffuse, 1.0f};
        if (ambient == 1.0f)
            newAmbient = {ambientLight[0], ambientLight[1], ambientLight[2], 1.0f};
        else
            newAmbient = {ambientLight[0] * ambient, ambientLight[1] * ambient, ambientLight[2] * ambient, 1.0f};
    } else {
        const f32 alpha = colour->alpha * ByteToUnit;
        // Folding the byte scale into the factor saves a multiplication per channel: red 128 with
        // diffuse 0.5 gives about 0.251.
        const f32 d = diffuse * ByteToUnit;
        const f32 a = ambient * ByteToUnit;
        newDiffuse = {colour->red * d, colour->green * d, colour->blue * d, alpha};
        newAmbient = {colour->red * ambientLight[0] * a, colour->green * ambientLight[1] * a,
                      colour->blue * ambientLight[2] * a, alpha};
    }
    if (SameColour(newDiffuse, material.Diffuse) && SameColour(newAmbient, material.Ambient)) return 1;
    material.Diffuse = newDiffuse;
    material.Ambient = newAmbient;
    return D3D8Failed(d3d8Driver.device->SetMaterial(&material)) ? 0 : 1;
}
