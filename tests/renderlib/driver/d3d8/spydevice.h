/*
 * Stands in for the driver's device as a full IDirect3DDevice8 and writes down the traffic on its
 * way through. Apart from QueryInterface, AddRef and Release, each interface method first adds its
 * name to calls; then, pixel shaders aside, it passes its arguments to inner and returns inner's
 * answer unchanged. Some also keep arguments in typed lists, which a test empties with the
 * argument-free Clear() before the step it wants to watch and reads afterwards. The driver must
 * have its device before InstallSpy() is called.
 */
#pragma once
// A device that logs the calls the driver makes and hands them on to the
// reference device. Pixel shaders, which the reference device does not
// run, can be accepted here.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "os/d3d8/d3d8.h"

// Must be created with new, because the last Release() deletes the object. A test's pointer to the
// spy, and all the lists in it, end at that moment, so they have to be read before the driver lets
// go of its device.
class SpyDevice final : public IDirect3DDevice8 {
public:
    // Takes over the caller's reference to inner.
    explicit SpyDevice(IDirect3DDevice8* inner) : inner(inner) {}

    // The spy owns one reference and gives it back in its last Release(). Calls made directly on
    // this pointer are not logged.
    IDirect3DDevice8* inner;
    // Method names in the order of the calls. The typed lists below have no link to positions in
    // here, so the order between different kinds of call can be read only from this list.
    std::vector<std::string> calls;
    // State and value for each call, repeats included: setting one state twice leaves two entries,
    // and the later one is the value in force.
    std::vector<std::pair<DWORD, DWORD>> renderStates;
    // Stage, state type and value, in that order.
    std::vector<std::tuple<DWORD, DWORD, DWORD>> stageStates;
    // Only which transform was set; the matrix is not kept.
    std::vector<DWORD> transforms;
    // Only the light's index; its contents are not kept.
    std::vector<DWORD> lights;
    // Light index and the flag passed with it, so switching a light off is an entry as well.
    std::vector<std::pair<DWORD, BOOL>> lightEnables;
    // Full copies, which stay valid after the caller's struct is gone.
    std::vector<D3DMATERIAL8> materials;
    // Filled by DrawPrimitive and DrawIndexedPrimitive. The two UP variants show up in calls
    // alone.
    std::vector<std::pair<D3DPRIMITIVETYPE, UINT>> draws;  // type, primitive count
    // While false, creating, setting and deleting pixel shaders is left to inner, except for
    // deleting a handle the spy gave out earlier.
    bool acceptPixelShaders = false;
    // Goes up by one for each accepted shader and is not reset by Clear(), so a handle is not
    // given out twice.
    DWORD nextPixelShader = 100;
    // Handles given out by the spy and not yet deleted; empty again once each accepted shader has
    // been deleted.
    std::vector<DWORD> livePixelShaders;

    // Empties the records but leaves the pixel shader state alone. If livePixelShaders were
    // emptied too, a later delete of handle 100 would go to inner, which never made it.
    void Clear() {
        calls.clear();
        renderStates.clear();
        stageStates.clear();
        transforms.clear();
        lights.clear();
        lightEnables.clear();
        materials.clear();
        draws.clear();
    }
    // Compares whole names, so "DrawPrimitive" does not count calls to DrawPrimitiveUP or
    // DrawIndexedPrimitive. A misspelt name gives 0 and no error.
    int Count(const std::string& name) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const std::string& c : calls) n += c == name;
        return n;
    }

    // Not logged, and answered by inner: an interface obtained here is the one inner hands out,
    // and calls on it do not pass through the spy.
    HRESULT QueryInterface(REFIID iid, void** object) override { return inner->QueryInterface(iid, object); }
    // Counts references to the spy only; inner's count does not change.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        // Kept in a local because refs no longer exists after the delete. From a count of 2, one
        // Release() returns 1 and leaves inner alone; the next returns 0 and ends the spy's hold
        // on inner.
        const ULONG left = --refs;
        if (left == 0) {
            // Has to come before the delete, since the pointer is a member of this object.
            inner->Release();
            delete this;
        }
        return left;
    }

    // The name is logged before the call is passed on, here and in the forwarders below, so an
    // entry in calls says that a call was made, not that it succeeded.
    HRESULT TestCooperativeLevel() override {
        Log("TestCooperativeLevel");
        return inner->TestCooperativeLevel();
    }
    UINT GetAvailableTextureMem() override {
        Log("GetAvailableTextureMem");
        return inner->GetAvailableTextureMem();
    }
    HRESULT ResourceManagerDiscardBytes(DWORD bytes) override {
        Log("ResourceManagerDiscardBytes");
        return inner->ResourceManagerDiscardBytes(bytes);
    }
    HRESULT GetDirect3D(IDirect3D8** d3d) override {
        Log("GetDirect3D");
        return inner->GetDirect3D(d3d);
    }
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override {
        Log("GetDeviceCaps");
        return inner->GetDeviceCaps(caps);
    }
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override {
        Log("GetDisplayMode");
        return inner->GetDisplayMode(mode);
    }
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain8** swapChain) override {
        Log("CreateAdditionalSwapChain");
        return inner->CreateAdditionalSwapChain(params, swapChain);
    }
    // The records survive a reset. The caller's params go to inner as they are, so anything inner
    // writes back reaches the caller.
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override {
        Log("Reset");
        return inner->Reset(params);
    }
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const RGNDATA* dirtyRegion) override {
        Log("Present");
        return inner->Present(sourceRect, destRect, destWindowOverride, dirtyRegion);
    }
    // The surface is inner's own object. Only the device is wrapped, so calls on surfaces,
    // textures and buffers are not logged.
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) override {
        Log("GetBackBuffer");
        return inner->GetBackBuffer(index, type, backBuffer);
    }
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override {
        Log("CreateTexture");
        return inner->CreateTexture(width, height, levels, usage, format, pool, texture);
    }
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture8** texture) override {
        Log("CreateCubeTexture");
        return inner->CreateCubeTexture(edge, levels, usage, format, pool, texture);
    }
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override {
        Log("CreateVertexBuffer");
        return inner->CreateVertexBuffer(length, usage, fvf, pool, buffer);
    }
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) override {
        Log("CreateIndexBuffer");
        return inner->CreateIndexBuffer(length, usage, format, pool, buffer);
    }
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      IDirect3DSurface8** surface) override {
        Log("CreateDepthStencilSurface");
        return inner->CreateDepthStencilSurface(width, height, format, multiSample, surface);
    }
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override {
        Log("CreateImageSurface");
        return inner->CreateImageSurface(width, height, format, surface);
    }
    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT rectCount,
                      IDirect3DSurface8* destination, const POINT* destPoints) override {
        Log("CopyRects");
        return inner->CopyRects(source, sourceRects, rectCount, destination, destPoints);
    }
    // Both surfaces can go on as they are, because the create and get methods hand out inner's
    // objects without a wrapper.
    HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) override {
        Log("SetRenderTarget");
        return inner->SetRenderTarget(renderTarget, depthStencil);
    }
    HRESULT GetRenderTarget(IDirect3DSurface8** renderTarget) override {
        Log("GetRenderTarget");
        return inner->GetRenderTarget(renderTarget);
    }
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** depthStencil) override {
        Log("GetDepthStencilSurface");
        return inner->GetDepthStencilSurface(depthStencil);
    }
    HRESULT BeginScene() override {
        Log("BeginScene");
        return inner->BeginScene();
    }
    HRESULT EndScene() override {
        Log("EndScene");
        return inner->EndScene();
    }
    // The device call, told apart from the argument-free Clear() above by its parameters.
    // Count("Clear") counts only this one, as emptying the records logs nothing.
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override {
        Log("Clear");
        return inner->Clear(count, rects, flags, color, z, stencil);
    }
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override {
        Log("SetViewport");
        return inner->SetViewport(viewport);
    }
    // Getters are logged like setters, so a test that checks the size of calls must allow for
    // them.
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override {
        Log("GetViewport");
        return inner->GetViewport(viewport);
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override {
        Log("GetTransform");
        return inner->GetTransform(state, matrix);
    }
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT GetMaterial(D3DMATERIAL8* material) override {
        Log("GetMaterial");
        return inner->GetMaterial(material);
    }
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override {
        Log("GetLight");
        return inner->GetLight(index, light);
    }
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override {
        Log("GetLightEnable");
        return inner->GetLightEnable(index, enable);
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
        Log("GetRenderState");
        return inner->GetRenderState(state, value);
    }
    // Stage and texture are not kept; a test can see how often and when a texture was set, but not
    // which one.
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override {
        Log("SetTexture");
        return inner->SetTexture(stage, texture);
    }
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override {
        Log("GetTexture");
        return inner->GetTexture(stage, texture);
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override {
        Log("GetTextureStageState");
        return inner->GetTextureStageState(stage, type, value);
    }
    HRESULT ValidateDevice(DWORD* passes) override {
        Log("ValidateDevice");
        return inner->ValidateDevice(passes);
    }
    HRESULT SetPaletteEntries(UINT palette, const PALETTEENTRY* entries) override {
        Log("SetPaletteEntries");
        return inner->SetPaletteEntries(palette, entries);
    }
    HRESULT GetPaletteEntries(UINT palette, PALETTEENTRY* entries) override {
        Log("GetPaletteEntries");
        return inner->GetPaletteEntries(palette, entries);
    }
    HRESULT SetCurrentTexturePalette(UINT palette) override {
        Log("SetCurrentTexturePalette");
        return inner->SetCurrentTexturePalette(palette);
    }
    HRESULT GetCurrentTexturePalette(UINT* palette) override {
        Log("GetCurrentTexturePalette");
        return inner->GetCurrentTexturePalette(palette);
    }
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override {
        Log("SetStreamSource");
        return inner->SetStreamSource(stream, buffer, stride);
    }
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override {
        Log("GetStreamSource");
        return inner->GetStreamSource(stream, buffer, stride);
    }
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override {
        Log("SetIndices");
        return inner->SetIndices(buffer, baseVertexIndex);
    }
    HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) override {
        Log("GetIndices");
        return inner->GetIndices(buffer, baseVertexIndex);
    }
    HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage) override {
        Log("CreateVertexShader");
        return inner->CreateVertexShader(declaration, function, handle, usage);
    }
    // Always reaches inner, unlike a nonzero pixel shader handle, which the spy may accept by
    // itself.
    HRESULT SetVertexShader(DWORD handle) override {
        Log("SetVertexShader");
        return inner->SetVertexShader(handle);
    }
    HRESULT GetVertexShader(DWORD* handle) override {
        Log("GetVertexShader");
        return inner->GetVertexShader(handle);
    }
    HRESULT DeleteVertexShader(DWORD handle) override {
        Log("DeleteVertexShader");
        return inner->DeleteVertexShader(handle);
    }
    HRESULT CreatePixelShader(const DWORD* function, DWORD* handle) override;
    HRESULT SetPixelShader(DWORD handle) override;
    // Inner's answer: a handle accepted by the spy was not passed to inner and so is not reported
    // here.
    HRESULT GetPixelShader(DWORD* handle) override {
        Log("GetPixelShader");
        return inner->GetPixelShader(handle);
    }
    HRESULT DeletePixelShader(DWORD handle) override;
    // Goes to inner even while the spy accepts pixel shaders, so the result is inner's in either
    // case.
    HRESULT SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) override {
        Log("SetPixelShaderConstant");
        return inner->SetPixelShaderConstant(reg, data, count);
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                 UINT primitiveCount) override;
    // Adds nothing to draws; to check for draws from user memory, count this name in calls.
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override {
        Log("DrawPrimitiveUP");
        return inner->DrawPrimitiveUP(type, primitiveCount, vertices, stride);
    }
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                   const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                   UINT stride) override {
        Log("DrawIndexedPrimitiveUP");
        return inner->DrawIndexedPrimitiveUP(type, minIndex, vertexCount, primitiveCount, indices, indexFormat,
                                             vertices, stride);
    }

private:
    void Log(const char* name) { calls.emplace_back(name); }
    // Starts at 1 for whoever creates the spy; after InstallSpy() that reference is the driver's.
    ULONG refs = 1;
};

// Puts a spy between the driver and its device; the driver's reference
// moves to the spy.
SpyDevice* InstallSpy();
