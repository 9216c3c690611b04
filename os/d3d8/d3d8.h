/*
 * Declares the COM-style interfaces through which a program reaches the renderer. Direct3DCreate8
 * yields the IDirect3D8 object, which answers questions about adapters and creates the device; the
 * device then creates textures, surfaces, buffers and swap chains. Those are bound back to the
 * device with its Set calls, used by the Draw calls and shown by Present. By COM's rules each
 * interface pointer handed out carries a reference that the receiver gives back with Release.
 */
#pragma once
// Direct3D 8 of our platform layer: a software device that keeps every
// surface in plain memory. The entry point, the interfaces and their result
// codes. A call has failed when its result is negative.
#include "os/d3d8/d3d8caps.h"
#include "os/d3d8/d3d8states.h"
#include "os/d3d8/d3d8types.h"
#include "os/win32/unknown.h"

// Sets the failure bit and facility 0x876 above the code. D3DERR_INVALIDCALL has code 2156, or
// 0x86C, and so becomes 0x8876086C, which is negative as an HRESULT.
#define MAKE_D3DHRESULT(code) MAKE_HRESULT(1, 0x876, code)

#define D3D_OK S_OK
#define D3DERR_OUTOFVIDEOMEMORY MAKE_D3DHRESULT(380)
#define D3DERR_NOTFOUND MAKE_D3DHRESULT(2150)
#define D3DERR_NOTAVAILABLE MAKE_D3DHRESULT(2154)
// In Direct3D 8 a lost device cannot be reset yet, while D3DERR_DEVICENOTRESET says that Reset may
// now be called. Callers waiting to recover have to tell the two apart.
#define D3DERR_DEVICELOST MAKE_D3DHRESULT(2152)
#define D3DERR_DEVICENOTRESET MAKE_D3DHRESULT(2153)
// The buffers return this for a null out-pointer, a lock outside the storage and an Unlock without
// a Lock.
#define D3DERR_INVALIDCALL MAKE_D3DHRESULT(2156)
// From here down, the codes concern texture stage set-ups that a device cannot draw;
// ValidateDevice is the call that reports them in Direct3D 8.
#define D3DERR_UNSUPPORTEDCOLOROPERATION MAKE_D3DHRESULT(2073)
#define D3DERR_UNSUPPORTEDCOLORARG MAKE_D3DHRESULT(2074)
#define D3DERR_UNSUPPORTEDALPHAOPERATION MAKE_D3DHRESULT(2075)
#define D3DERR_UNSUPPORTEDALPHAARG MAKE_D3DHRESULT(2076)
#define D3DERR_TOOMANYOPERATIONS MAKE_D3DHRESULT(2077)
#define D3DERR_UNSUPPORTEDTEXTUREFILTER MAKE_D3DHRESULT(2082)

// Interface identifiers (our own values).
extern const GUID IID_IDirect3D8;
extern const GUID IID_IDirect3DDevice8;
// Vertex and index buffers both answer to this identifier as well as to their own.
extern const GUID IID_IDirect3DResource8;
extern const GUID IID_IDirect3DBaseTexture8;
extern const GUID IID_IDirect3DTexture8;
extern const GUID IID_IDirect3DCubeTexture8;
extern const GUID IID_IDirect3DSurface8;
extern const GUID IID_IDirect3DVertexBuffer8;
extern const GUID IID_IDirect3DIndexBuffer8;
extern const GUID IID_IDirect3DSwapChain8;

// Declared ahead because resources name the device in GetDevice, while the device names the
// resources in its create and bind calls.
struct IDirect3D8;
struct IDirect3DDevice8;
struct IDirect3DSurface8;

// Common base of textures and buffers. Surfaces do not derive from it: they have no GetType and
// report their kind in the Type field of D3DSURFACE_DESC.
struct IDirect3DResource8 : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
    // Tells the holder of a base pointer which derived interface it really has.
    virtual D3DRESOURCETYPE GetType() = 0;

protected:
    // Protected and non-virtual here and in the interfaces below, so deleting through an interface
    // pointer does not compile. Objects end through Release.
    ~IDirect3DResource8() = default;
};

// The type SetTexture takes, so flat and cube textures are bound by the same call.
struct IDirect3DBaseTexture8 : IDirect3DResource8 {
    virtual DWORD GetLevelCount() = 0;

protected:
    ~IDirect3DBaseTexture8() = default;
};

// Level 0 is the full size and each further level halves both sides, but not below 1. A 256x64
// texture goes 128x32, 64x16 and so on to 4x1, 2x1 and 1x1, nine levels in all.
struct IDirect3DTexture8 : IDirect3DBaseTexture8 {
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) = 0;
    // A null rect means the whole level. Step from row to row by the returned pitch, not by the
    // width.
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;

protected:
    ~IDirect3DTexture8() = default;
};

// Has no LockRect of its own: to reach the texels, take a face's surface with GetCubeMapSurface
// and lock that.
struct IDirect3DCubeTexture8 : IDirect3DBaseTexture8 {
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface8** surface) = 0;

protected:
    ~IDirect3DCubeTexture8() = default;
};

// A texture level's surface counts its references with its texture's.
struct IDirect3DSurface8 : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // Each successful lock needs its UnlockRect before the surface is used for drawing.
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;

protected:
    ~IDirect3DSurface8() = default;
};

// Offsets and sizes are in bytes, not vertices: with a stride of 32, vertex 10 starts at offset
// 320.
struct IDirect3DVertexBuffer8 : IDirect3DResource8 {
    virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;

protected:
    ~IDirect3DVertexBuffer8() = default;
};

// Offsets are in bytes here too, so index 10 lies at 20 with 16-bit indices and at 40 with 32-bit
// ones.
struct IDirect3DIndexBuffer8 : IDirect3DResource8 {
    virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;

protected:
    ~IDirect3DIndexBuffer8() = default;
};

// An extra set of back buffers with its own Present, for showing pictures in more than one window
// from a single device.
struct IDirect3DSwapChain8 : IUnknown {
    virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                            const RGNDATA* dirtyRegion) = 0;
    virtual HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) = 0;

protected:
    ~IDirect3DSwapChain8() = default;
};

// The device is a state machine: what the Set calls store stays in force until it is replaced, and
// a draw works from the state current at that moment. Order therefore matters; a state set after a
// draw affects only later ones.
struct IDirect3DDevice8 : IUnknown {
    // Device and presentation.
    virtual HRESULT TestCooperativeLevel() = 0;
    // Returns an amount, not a result code, so the test for a negative result does not apply.
    virtual UINT GetAvailableTextureMem() = 0;
    virtual HRESULT ResourceManagerDiscardBytes(DWORD bytes) = 0;
    virtual HRESULT GetDirect3D(IDirect3D8** d3d) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS8* caps) = 0;
    virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain8** swapChain) = 0;
    // Under Direct3D 8 rules, resources in D3DPOOL_DEFAULT must be released before this call and
    // created again after it.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
    virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                            const RGNDATA* dirtyRegion) = 0;
    virtual HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) = 0;

    // Resources.
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture8** texture) = 0;
    // One edge length serves for both sides because cube faces are square. Asking for 0 levels
    // means the full chain down to 1x1.
    virtual HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DCubeTexture8** texture) = 0;
    // The length is in bytes. The fvf is kept with the buffer and comes back from GetDesc.
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer) = 0;
    // The format settles the bytes per index: 300 indices need a length of 600 with D3DFMT_INDEX16
    // and 1200 with D3DFMT_INDEX32.
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** buffer) = 0;
    virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface) = 0;
    virtual HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) = 0;
    // Rectangle i goes to point i, so both arrays need rectCount entries when given. A point
    // carries no size, hence copies are not stretched.
    virtual HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT rectCount,
                              IDirect3DSurface8* destination, const POINT* destPoints) = 0;

    // Targets, scenes and clears.
    virtual HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) = 0;
    virtual HRESULT GetRenderTarget(IDirect3DSurface8** renderTarget) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface8** depthStencil) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // The flags choose which of color, z and stencil are used; the others are ignored. A count of
    // 0 with null rects clears the whole viewport.
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT8* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT8* viewport) = 0;

    // Drawing state.
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL8* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL8* material) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT8* light) = 0;
    virtual HRESULT GetLight(DWORD index, D3DLIGHT8* light) = 0;
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
    // Each value travels as a DWORD. States that hold a float take its bits, not a converted
    // number: 1.0f is passed as 0x3F800000.
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    // A null texture unbinds the stage.
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) = 0;
    virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
    virtual HRESULT ValidateDevice(DWORD* passes) = 0;
    // No count is passed: the array must hold 256 entries, one for each value of an 8-bit index.
    virtual HRESULT SetPaletteEntries(UINT palette, const PALETTEENTRY* entries) = 0;
    virtual HRESULT GetPaletteEntries(UINT palette, PALETTEENTRY* entries) = 0;
    // Chooses which stored palette D3DFMT_P8 textures are read through.
    virtual HRESULT SetCurrentTexturePalette(UINT palette) = 0;
    virtual HRESULT GetCurrentTexturePalette(UINT* palette) = 0;

    // Vertices, indices, shaders and draws.
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) = 0;
    virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) = 0;
    // The base is added to each index at draw time: with a base of 100, index 5 reads vertex 105.
    // It is set here because the indexed draw has no parameter for it.
    virtual HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) = 0;
    virtual HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) = 0;
    // A null function gives a declaration for the fixed pipeline.
    virtual HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                                       DWORD usage) = 0;
    // Takes either a handle from CreateVertexShader or a plain FVF code.
    virtual HRESULT SetVertexShader(DWORD handle) = 0;
    virtual HRESULT GetVertexShader(DWORD* handle) = 0;
    virtual HRESULT DeleteVertexShader(DWORD handle) = 0;
    virtual HRESULT CreatePixelShader(const DWORD* function, DWORD* handle) = 0;
    // A handle of 0 returns to the fixed texture stages.
    virtual HRESULT SetPixelShader(DWORD handle) = 0;
    virtual HRESULT GetPixelShader(DWORD* handle) = 0;
    virtual HRESULT DeletePixelShader(DWORD handle) = 0;
    // Counts registers of four floats, so a count of 2 reads 32 bytes from data.
    virtual HRESULT SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) = 0;
    // Counts primitives, not vertices: 10 triangles take 30 vertices as a list but 12 as a strip.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    // minIndex and vertexCount bound the vertices used, not the indices: indices from 4 to 11 give
    // 4 and 8.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                         UINT primitiveCount) = 0;
    // Reads vertices straight from the caller's memory, without a vertex buffer.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                    UINT stride) = 0;
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                           UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                           const void* vertices, UINT stride) = 0;

protected:
    ~IDirect3DDevice8() = default;
};

// Used before a device exists, to find an adapter, mode and formats that work together. Adapters
// are numbered from 0 and GetAdapterCount bounds them.
struct IDirect3D8 : IUnknown {
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) = 0;
    virtual UINT GetAdapterModeCount(UINT adapter) = 0;
    virtual HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed) = 0;
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                               BOOL windowed, D3DMULTISAMPLE_TYPE multiSample) = 0;
    virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) = 0;
    // Direct3D 8 may write the values it settled on back into params, so pass a modifiable
    // structure and read it again afterwards.
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) = 0;

protected:
    ~IDirect3D8() = default;
};

// The Direct3D 8 object, or null when sdkVersion is not D3D_SDK_VERSION.
IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion);
