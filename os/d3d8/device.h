#pragma once
// The device: resources, targets, presentation and loss (device.cpp and the
// device_*.cpp files), and the drawing state it keeps for the rasterizer.
#include <vector>

#include "base/types.h"
#include "os/d3d8/d3d8.h"
#include "os/d3d8/ff_pipeline.h"
#include "os/d3d8/state.h"
#include "os/d3d8/testhooks.h"

namespace d3dref {

class Resource;
class Surface;
class VertexBuffer;
class IndexBuffer;

enum class Cooperation { Ready, Lost, NotReset };

// A draw whose buffers and ranges were checked, for the rasterizer.
struct DrawCall {
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    const u8* vertices;  // stream 0
    UINT stride;
    UINT vertexCount;    // vertices the stream holds
    UINT startVertex = 0;         // first vertex of a draw without indices
    UINT baseVertex = 0;          // added to each index
    const u8* indices = nullptr;  // null without indices
    UINT indexBytes = 0;          // 2 or 4
    UINT indexCount = 0;          // indices the buffer holds
    UINT startIndex = 0;
};

// Present parameters as the device uses them: window and sizes resolved.
struct SwapSetup {
    D3DPRESENT_PARAMETERS params;  // as given, with the count and sizes filled in
    HWND window;                   // where frames are shown
};

class Device final : public IDirect3DDevice8 {
public:
    // Validates and creates; *device holds one reference.
    static HRESULT Create(IDirect3D8* d3d, const D3DRefProfile& profile, HWND focusWindow, DWORD behaviorFlags,
                          const D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device);

    // IUnknown
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // Device and presentation (device.cpp, present.cpp).
    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT ResourceManagerDiscardBytes(DWORD bytes) override;
    HRESULT GetDirect3D(IDirect3D8** d3d) override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain8** swapChain) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const RGNDATA* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) override;

    // Resources (device_resources.cpp).
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      IDirect3DSurface8** surface) override;
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override;
    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT rectCount,
                      IDirect3DSurface8* destination, const POINT* destPoints) override;

    // Targets, scenes and clears (device_targets.cpp).
    HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** renderTarget) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** depthStencil) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;

    // Drawing state (device_state.cpp).
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT GetMaterial(D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetPaletteEntries(UINT palette, const PALETTEENTRY* entries) override;
    HRESULT GetPaletteEntries(UINT palette, PALETTEENTRY* entries) override;
    HRESULT SetCurrentTexturePalette(UINT palette) override;
    HRESULT GetCurrentTexturePalette(UINT* palette) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;
    HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) override;
    HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                               DWORD usage) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT GetVertexShader(DWORD* handle) override;
    HRESULT DeleteVertexShader(DWORD handle) override;
    HRESULT CreatePixelShader(const DWORD* function, DWORD* handle) override;
    HRESULT SetPixelShader(DWORD handle) override;
    HRESULT GetPixelShader(DWORD* handle) override;
    HRESULT DeletePixelShader(DWORD handle) override;
    HRESULT SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) override;

    // Draws (device_draw.cpp).
    HRESULT ValidateDevice(DWORD* passes) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                 UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                   const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                   UINT stride) override;

    // For the device's own objects.
    const D3DCAPS8& Caps() const { return m_caps; }
    const D3DRefProfile& Profile() const { return m_profile; }
    Cooperation GetCooperation() const { return m_cooperation; }
    void SetCooperation(Cooperation c) { m_cooperation = c; }
    bool IsWindowed() const { return m_swap.params.Windowed != FALSE; }

    // What a draw reads.
    const DeviceState& State() const { return m_state; }
    Surface* RenderTarget() const { return m_renderTarget; }
    Surface* DepthStencil() const { return m_depthStencil; }
    IDirect3DBaseTexture8* StageTexture(DWORD stage) const { return m_textures[stage]; }
    VertexBuffer* Stream() const { return m_stream; }
    UINT StreamStride() const { return m_streamStride; }
    IndexBuffer* Indices() const { return m_indices; }
    UINT BaseVertexIndex() const { return m_baseVertexIndex; }

    // Draws what the pipeline queued. Queued draws read and write the pixels
    // of the targets and textures they were given, so whatever reads,
    // changes or frees those pixels comes after this.
    void FinishDraws() { m_pipeline.Flush(); }

    // Resource bookkeeping (Resource's constructor and destructor).
    void Track(Resource& resource);
    void Untrack(Resource& resource);
    // Whether a resource of this many bytes fits in the pool now.
    bool Fits(D3DPOOL pool, size_t bytes) const;

    // Checks present parameters and fills in what they leave to the device.
    HRESULT ResolveSwapSetup(const D3DPRESENT_PARAMETERS* params, bool additional, SwapSetup* out) const;
    // Makes back buffers for a swap setup; false when video memory is short.
    bool CreateBackBuffers(const SwapSetup& setup, bool implicit, std::vector<Surface*>* out);
    // Whether the surface was made by this device.
    bool Owns(const Surface* surface) const;

private:
    Device(IDirect3D8* d3d, const D3DRefProfile& profile, HWND focusWindow, DWORD behaviorFlags);
    ~Device();

    // The checks of a texture of `copies` equal images (6 for a cube).
    HRESULT CheckTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                         size_t copies) const;
    HRESULT BuildSwapChain(const SwapSetup& setup);
    void ReleaseSwapChain();
    void ReleaseBindings();
    void EnterDisplayMode();
    void LeaveDisplayMode();
    // Draws a checked call; nothing while the device is lost or without primitives.
    HRESULT Rasterize(const DrawCall& call);

    ULONG m_refs = 1;
    IDirect3D8* m_d3d;
    D3DRefProfile m_profile;
    D3DCAPS8 m_caps;
    HWND m_focusWindow;
    DWORD m_behaviorFlags;
    Cooperation m_cooperation = Cooperation::Ready;

    SwapSetup m_swap{};
    std::vector<Surface*> m_backBuffers;  // each with the device's reference
    Surface* m_autoDepthStencil = nullptr;
    Surface* m_renderTarget = nullptr;  // the device holds a reference on the current targets
    Surface* m_depthStencil = nullptr;
    bool m_inScene = false;
    unsigned m_framesPresented = 0;
    HWND m_fullscreenWindow = nullptr;  // the window while it shows a full-screen mode

    DeviceState m_state;
    IDirect3DBaseTexture8* m_textures[kStageCount] = {};
    VertexBuffer* m_stream = nullptr;
    UINT m_streamStride = 0;
    IndexBuffer* m_indices = nullptr;
    UINT m_baseVertexIndex = 0;
    ff::Pipeline m_pipeline;  // keeps its work buffers and queued draws between draws

    std::vector<Resource*> m_resources;  // in creation order
    size_t m_videoBytes = 0;              // default-pool and resident managed resources
};

// The devices alive now (for the display hooks).
std::vector<Device*>& LiveDevices();

}  // namespace d3dref
