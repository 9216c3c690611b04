/*
 * Holds the overrides that do more than log and forward. Most note their arguments in a typed list
 * before inner sees the call, so a call that inner rejects is recorded too. The pixel shader
 * methods can answer by themselves, with handles that inner does not know.
 */
#include "spydevice.h"

#include <algorithm>

#include "renderlib/driver/d3d8/d3d8driver.h"

HRESULT SpyDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    Log("SetRenderState");
    renderStates.emplace_back(state, value);
    return inner->SetRenderState(state, value);
}

HRESULT SpyDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    Log("SetTextureStageState");
    stageStates.emplace_back(stage, type, value);
    return inner->SetTextureStageState(stage, type, value);
}

HRESULT SpyDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    Log("SetTransform");
    transforms.push_back(state);
    return inner->SetTransform(state, matrix);
}

HRESULT SpyDevice::SetLight(DWORD index, const D3DLIGHT8* light) {
    Log("SetLight");
    lights.push_back(index);
    return inner->SetLight(index, light);
}

HRESULT SpyDevice::LightEnable(DWORD index, BOOL enable) {
    Log("LightEnable");
    lightEnables.emplace_back(index, enable);
    return inner->LightEnable(index, enable);
}

HRESULT SpyDevice::SetMaterial(const D3DMATERIAL8* material) {
    Log("SetMaterial");
    // Copies the whole struct, so later changes by the caller do not alter the record; material
    // must not be null.
    materials.push_back(*material);
    return inner->SetMaterial(material);
}

HRESULT SpyDevice::CreatePixelShader(const DWORD* function, DWORD* handle) {
    Log("CreatePixelShader");
    if (!acceptPixelShaders) return inner->CreatePixelShader(function, handle);
    *handle = nextPixelShader++;
    // The first accepted shader gets handle 100, the next 101, and each stays listed until it is
    // deleted.
    livePixelShaders.push_back(*handle);
    return D3D_OK;
}

HRESULT SpyDevice::DeletePixelShader(DWORD handle) {
    Log("DeletePixelShader");
    // Looks in the list and not at acceptPixelShaders, so the spy's own handles are still deleted
    // here after the flag is turned off.
    auto live = std::find(livePixelShaders.begin(), livePixelShaders.end(), handle);
    if (live == livePixelShaders.end()) return inner->DeletePixelShader(handle);
    livePixelShaders.erase(live);
    return D3D_OK;
}

HRESULT SpyDevice::SetPixelShader(DWORD handle) {
    Log("SetPixelShader");
    // Inner never created this handle and must not receive it. Handle 0, which unbinds the shader,
    // still goes through.
    if (handle != 0 && acceptPixelShaders) return D3D_OK;
    return inner->SetPixelShader(handle);
}

HRESULT SpyDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    Log("DrawPrimitive");
    draws.emplace_back(type, primitiveCount);
    return inner->DrawPrimitive(type, startVertex, primitiveCount);
}

HRESULT SpyDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                        UINT primitiveCount) {
    Log("DrawIndexedPrimitive");
    draws.emplace_back(type, primitiveCount);
    return inner->DrawIndexedPrimitive(type, minIndex, vertexCount, startIndex, primitiveCount);
}

SpyDevice* InstallSpy() {
    // Needs a started driver, as the spy forwards to this pointer without a null check.
    auto* spy = new SpyDevice(d3d8Driver.device);
    d3d8Driver.device = spy;
    return spy;
}
