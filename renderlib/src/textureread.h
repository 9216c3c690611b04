#pragma once
// The texture module's default callbacks: textures read from image files
// (with a mask and, when mipmapping, level files), level names, and mip
// levels built from level 0.
#include "base/types.h"

struct Image;
struct Raster;
struct Texture;

Texture* TextureDefaultRead(const char* name, const char* maskName);
// Levels 1 to 15 append "m" and the level's hexadecimal digit.
i32 TextureDefaultMipmapName(char* name, char* maskName, u8 level, i32 format);
Raster* TextureDefaultMipmapGeneration(Raster* raster, Image* image);

// One palette of 16 (depth 4) or 256 entries for all the images, which
// become palettised images of that depth remapped to it.
i32 TextureQuantiseImages(Image** images, i32 count, i32 depth);
