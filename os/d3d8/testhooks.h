#pragma once
// Test hooks of the Direct3D 8 device: the capability profile it reports, and
// the events of a real display (device loss, a change of desktop format).
#include <vector>

#include "os/d3d8/d3d8.h"

// What the adapter reports. Changes apply to the caps, format checks and
// modes read afterwards; a device keeps the profile it was created with.
struct D3DRefProfile {
    bool hardwareTnL = true;         // D3DDEVCAPS_HWTRANSFORMANDLIGHT
    bool pureDevice = false;         // D3DDEVCAPS_PUREDEVICE
    bool pow2Textures = false;       // D3DPTEXTURECAPS_POW2: sizes must be powers of two
    bool squareOnlyTextures = false; // D3DPTEXTURECAPS_SQUAREONLY
    bool tableFog = false;           // D3DPRASTERCAPS_FOGTABLE and WFOG
    bool p8Textures = false;         // D3DFMT_P8 textures with D3DPTEXTURECAPS_ALPHAPALETTE
    bool canRenderWindowed = true;   // D3DCAPS2_CANRENDERWINDOWED
    bool cubeTextures = false;       // D3DPTEXTURECAPS_CUBEMAP: cube textures made and locked, not yet sampled
    DWORD maxAnisotropy = 1;
    DWORD textureStages = 2;  // MaxTextureBlendStages and MaxSimultaneousTextures
    DWORD maxTextureSize = 2048;
    UINT videoMemoryBytes = 64u << 20;  // default-pool and resident managed resources share it
    std::vector<D3DFORMAT> textureFormats{D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                                          D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_L8};
    std::vector<D3DFORMAT> renderTargetFormats{D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    std::vector<D3DFORMAT> depthFormats{D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D32, D3DFMT_D16, D3DFMT_D15S1};
    D3DFORMAT desktopFormat = D3DFMT_X8R8G8B8;
};

D3DRefProfile& D3DRef_Profile();
// Back to the recommended profile.
void D3DRef_ResetProfile();

// The desktop's colour format changes: windowed devices are lost, and a
// windowed back buffer must now have the new format.
void D3DRef_SetDesktopFormat(D3DFORMAT format);

// The device is lost (TestCooperativeLevel and Present report
// D3DERR_DEVICELOST) until it is regained; then it waits for Reset
// (D3DERR_DEVICENOTRESET).
void D3DRef_LoseDevice(IDirect3DDevice8* device);
void D3DRef_RegainDevice(IDirect3DDevice8* device);
