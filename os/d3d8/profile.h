#pragma once
// What the adapter reports, from the test profile: caps, supported formats,
// display modes and the display's current mode.
#include <vector>

#include "os/d3d8/testhooks.h"

namespace d3dref {

void FillCaps(const D3DRefProfile& profile, D3DCAPS8* caps);

bool SupportsTexture(const D3DRefProfile& profile, D3DFORMAT format);
bool SupportsRenderTarget(const D3DRefProfile& profile, D3DFORMAT format);
bool SupportsDepthStencil(const D3DRefProfile& profile, D3DFORMAT format);

// The adapter's modes: each size and format at 60 and 75 Hz.
std::vector<D3DDISPLAYMODE> AdapterModes();

// The display's mode: the desktop's, or a full-screen device's while one runs.
D3DDISPLAYMODE CurrentDisplayMode();
void SetFullscreenDisplayMode(const D3DDISPLAYMODE* mode);

}  // namespace d3dref
