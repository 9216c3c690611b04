#pragma once
// The anisotropic filtering plug-in: every texture carries its maximum
// anisotropy (1 by default), which the Direct3D 8 driver applies when it
// binds the texture, and which travels in the texture's extension chunk.
#include "base/types.h"

struct Texture;

// Attaches the plug-in to the engine before it opens; 1 on success.
i32 AnisotPluginAttach();

// The largest anisotropy the device can filter with.
i8 AnisotGetMaxAnisotropy();

// Keeps the low byte of value as the texture's maximum anisotropy; null for
// no texture.
Texture* AnisotTextureSetAnisotropy(Texture* texture, i32 value);
