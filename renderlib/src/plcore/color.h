#pragma once
// The colour module: an engine module without globals.
#include "base/types.h"

// A colour as four bytes in the order red, green, blue, alpha.
struct RGBA {
    u8 red;
    u8 green;
    u8 blue;
    u8 alpha;
};

// Lighting factors of a surface.
struct SurfaceProperties {
    f32 ambient;
    f32 specular;
    f32 diffuse;
};

void* ColorModuleOpen(void* instance, i32 offset, i32 size);
void* ColorModuleClose(void* instance, i32 offset, i32 size);
// The game does not read it; tests check the module's opening and closing with it.
i32 ColorModuleOpenCount();
