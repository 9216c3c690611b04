/*
 * Defines the identifiers by which callers ask for each interface, all built from one pattern and
 * told apart by their first field.
 */
#include "os/d3d8/d3d8.h"

namespace {

// Each n must be used once, or two interfaces would compare equal.
constexpr GUID MakeIid(DWORD n) { return GUID{n, 0x0D38, 0x0008, {'o', 'r', 'x', 'd', '3', 'd', '8', 0}}; }

}  // namespace

const GUID IID_IDirect3D8 = MakeIid(1);
const GUID IID_IDirect3DDevice8 = MakeIid(2);
const GUID IID_IDirect3DResource8 = MakeIid(3);
const GUID IID_IDirect3DBaseTexture8 = MakeIid(4);
const GUID IID_IDirect3DTexture8 = MakeIid(5);
const GUID IID_IDirect3DCubeTexture8 = MakeIid(6);
const GUID IID_IDirect3DSurface8 = MakeIid(7);
const GUID IID_IDirect3DVertexBuffer8 = MakeIid(8);
const GUID IID_IDirect3DIndexBuffer8 = MakeIid(9);
const GUID IID_IDirect3DSwapChain8 = MakeIid(10);
