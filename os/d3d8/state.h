#pragma once
// The drawing state a device keeps: what Set* stored, from the documented
// defaults. Reset and device creation start it afresh.
#include <array>
#include <map>

#include "os/d3d8/d3d8.h"

namespace d3dref {

constexpr DWORD kRenderStateCount = 256;
constexpr DWORD kStageCount = 8;
constexpr DWORD kStageStateCount = 32;
constexpr DWORD kWorldMatrixCount = 256;

struct LightSlot {
    D3DLIGHT8 light;
    bool enabled;
};

struct DeviceState {
    DWORD renderStates[kRenderStateCount];
    DWORD stageStates[kStageCount][kStageStateCount];
    D3DMATRIX view;
    D3DMATRIX projection;
    D3DMATRIX texture[kStageCount];
    D3DMATRIX world[kWorldMatrixCount];
    D3DMATERIAL8 material;
    std::map<DWORD, LightSlot> lights;  // by index, as set
    D3DVIEWPORT8 viewport;
    DWORD vertexShader;  // a flexible vertex format
    std::map<UINT, std::array<PALETTEENTRY, 256>> palettes;
    UINT currentPalette;

    // The defaults; the depth test is on when the device has its own
    // depth-stencil surface.
    void SetDefaults(bool autoDepthStencil, UINT targetWidth, UINT targetHeight);

    // The slot of a transform state, or null when there is none.
    D3DMATRIX* Transform(D3DTRANSFORMSTATETYPE state);
};

}  // namespace d3dref
