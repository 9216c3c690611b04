/*
 * Holds the device's settings between draws: each setter checks its arguments, then stores plain
 * values in m_state, or a counted reference in m_textures, m_stream or m_indices. Setters draw
 * nothing themselves; the stored values are picked up when a draw is prepared. A setter that
 * returns D3DERR_INVALIDCALL leaves the stored state as it was, so callers can go on with the
 * previous settings. Getters that return an object add a reference, which the caller must release.
 */
#include <algorithm>

#include "os/d3d8/buffer.h"
#include "os/d3d8/device.h"
#include "os/d3d8/ff_fvf.h"
#include "os/d3d8/texture.h"

namespace d3dref {

namespace {

// The light Direct3D 8 makes when an index that was never set is enabled.
D3DLIGHT8 DefaultLight() {
    // The empty braces zero everything not set below, so this light adds no ambient or specular
    // part.
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    return light;
}

constexpr DWORD kPixelShaderConstants = 8;

}  // namespace

// Transform maps the state to its matrix inside m_state and gives null for a state it has no slot
// for, so the null test on slot doubles as the range check. GetTransform relies on the same
// lookup.
HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    D3DMATRIX* slot = m_state.Transform(state);
    if (!slot || !matrix) return D3DERR_INVALIDCALL;
    *slot = *matrix;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    D3DMATRIX* slot = m_state.Transform(state);
    if (!slot || !matrix) return D3DERR_INVALIDCALL;
    *matrix = *slot;
    return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material) {
    if (!material) return D3DERR_INVALIDCALL;
    m_state.material = *material;
    return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL8* material) {
    if (!material) return D3DERR_INVALIDCALL;
    *material = m_state.material;
    return D3D_OK;
}

// Light indices are sparse keys, so any DWORD is accepted and takes up one entry. The type test
// covers the enum's whole range, point to directional, in two comparisons.
HRESULT Device::SetLight(DWORD index, const D3DLIGHT8* light) {
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL || light->Range < 0.0f)
        return D3DERR_INVALIDCALL;
    // Replacing a light must not switch it on or off, so the flag is read before the slot is
    // overwritten. An index seen for the first time starts disabled.
    auto it = m_state.lights.find(index);
    const bool enabled = it != m_state.lights.end() && it->second.enabled;
    m_state.lights[index] = LightSlot{*light, enabled};
    return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT8* light) {
    auto it = m_state.lights.find(index);
    if (!light || it == m_state.lights.end()) return D3DERR_INVALIDCALL;
    *light = it->second.light;
    return D3D_OK;
}

// Disabling an unknown index also creates the default light, so GetLight and GetLightEnable
// succeed for that index afterwards.
HRESULT Device::LightEnable(DWORD index, BOOL enable) {
    auto it = m_state.lights.find(index);
    if (it == m_state.lights.end()) it = m_state.lights.emplace(index, LightSlot{DefaultLight(), false}).first;
    // BOOL is an integer, and any nonzero value counts as enabled; GetLightEnable then reports
    // exactly TRUE or FALSE.
    it->second.enabled = enable != FALSE;
    return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
    auto it = m_state.lights.find(index);
    if (!enable || it == m_state.lights.end()) return D3DERR_INVALIDCALL;
    *enable = it->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

// Only the index is checked, as it addresses a fixed array. The value is stored unexamined, so
// code that reads a render state must cope with any DWORD.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (state >= kRenderStateCount) return D3DERR_INVALIDCALL;
    m_state.renderStates[state] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (state >= kRenderStateCount || !value) return D3DERR_INVALIDCALL;
    *value = m_state.renderStates[state];
    return D3D_OK;
}

// A null texture unbinds the stage. All checks come before the first AddRef, so a refused texture
// gains no reference and the old binding stays.
HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    if (stage >= kStageCount) return D3DERR_INVALIDCALL;
    if (texture) {
        // Textures are sampled from video memory or managed copies, never from system memory.
        const Resource& r = texture->GetType() == D3DRTYPE_CUBETEXTURE
                                ? static_cast<CubeTexture*>(texture)->GetResource()
                                : static_cast<Texture*>(texture)->GetResource();
        if (r.GetOwner() != this || r.GetPool() == D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
        texture->AddRef();
    }
    // The new texture was referenced first because it may be the one already bound: releasing
    // first could drop its last reference and leave a dangling pointer in the slot.
    if (m_textures[stage]) m_textures[stage]->Release();
    m_textures[stage] = texture;
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
    if (stage >= kStageCount || !texture) return D3DERR_INVALIDCALL;
    *texture = m_textures[stage];
    // The reference belongs to the caller; an empty stage gives null and still succeeds.
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= kStageCount || type >= kStageStateCount) return D3DERR_INVALIDCALL;
    m_state.stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (stage >= kStageCount || type >= kStageStateCount || !value) return D3DERR_INVALIDCALL;
    *value = m_state.stageStates[stage][type];
    return D3D_OK;
}

// Reads exactly 256 entries, so the caller's array must be that long. The palette number is a map
// key, not an array index, and the first successful call for a number creates its palette.
HRESULT Device::SetPaletteEntries(UINT palette, const PALETTEENTRY* entries) {
    if (!entries) return D3DERR_INVALIDCALL;
    // Without alpha palettes every entry is opaque.
    if (!(m_caps.TextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE) &&
        std::any_of(entries, entries + 256, [](const PALETTEENTRY& e) { return e.peFlags != 0xFF; }))
        return D3DERR_INVALIDCALL;
    std::copy(entries, entries + 256, m_state.palettes[palette].begin());
    return D3D_OK;
}

// Unlike the setter, this looks the number up with find, so asking for a palette that was never
// set fails instead of creating an empty one.
HRESULT Device::GetPaletteEntries(UINT palette, PALETTEENTRY* entries) {
    auto it = m_state.palettes.find(palette);
    if (!entries || it == m_state.palettes.end()) return D3DERR_INVALIDCALL;
    std::copy(it->second.begin(), it->second.end(), entries);
    return D3D_OK;
}

// The number is not checked against the stored palettes: it is resolved when a draw is prepared,
// so the entries may be set after the palette is selected.
HRESULT Device::SetCurrentTexturePalette(UINT palette) {
    m_state.currentPalette = palette;
    return D3D_OK;
}

HRESULT Device::GetCurrentTexturePalette(UINT* palette) {
    if (!palette) return D3DERR_INVALIDCALL;
    *palette = m_state.currentPalette;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
    if (stream >= m_caps.MaxStreams || stride > m_caps.MaxStreamStride) return D3DERR_INVALIDCALL;
    VertexBuffer* vb = static_cast<VertexBuffer*>(buffer);
    // A buffer made by another device is refused before any reference count changes.
    if (vb && vb->Storage().GetResource().GetOwner() != this) return D3DERR_INVALIDCALL;
    // As in SetTexture, the new buffer is referenced before the old one is released, so setting
    // the same buffer again cannot destroy it.
    if (vb) vb->AddRef();
    if (m_stream) m_stream->Release();
    m_stream = vb;
    m_streamStride = stride;
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
    if (stream >= m_caps.MaxStreams || !buffer || !stride) return D3DERR_INVALIDCALL;
    *buffer = m_stream;
    *stride = m_streamStride;
    // With no buffer set, the caller gets null along with the stored stride, and the call
    // succeeds.
    if (m_stream) m_stream->AddRef();
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
    IndexBuffer* ib = static_cast<IndexBuffer*>(buffer);
    if (ib && ib->Storage().GetResource().GetOwner() != this) return D3DERR_INVALIDCALL;
    if (ib) ib->AddRef();
    if (m_indices) m_indices->Release();
    m_indices = ib;
    // Stored without comparing it to any vertex buffer, since the stream may still change before
    // the draw.
    m_baseVertexIndex = baseVertexIndex;
    return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) {
    if (!buffer || !baseVertexIndex) return D3DERR_INVALIDCALL;
    *buffer = m_indices;
    *baseVertexIndex = m_baseVertexIndex;
    if (m_indices) m_indices->AddRef();
    return D3D_OK;
}

// The device runs no programmable shaders (VertexShaderVersion and
// PixelShaderVersion 0): vertex "shaders" are flexible vertex formats.

HRESULT Device::CreateVertexShader(const DWORD*, const DWORD*, DWORD* handle, DWORD) {
    // Clearing the handle keeps a caller that ignores the error from using a stale value.
    if (handle) *handle = 0;
    return D3DERR_INVALIDCALL;
}

// The decoded layout is thrown away: decoding serves only to reject handles that are not a usable
// vertex format. The handle itself is what gets stored.
HRESULT Device::SetVertexShader(DWORD handle) {
    ff::FvfLayout layout;
    if (!ff::DecodeFvf(handle, layout)) return D3DERR_INVALIDCALL;
    m_state.vertexShader = handle;
    return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* handle) {
    if (!handle) return D3DERR_INVALIDCALL;
    *handle = m_state.vertexShader;
    return D3D_OK;
}

HRESULT Device::DeleteVertexShader(DWORD) { return D3DERR_INVALIDCALL; }

HRESULT Device::CreatePixelShader(const DWORD*, DWORD* handle) {
    if (handle) *handle = 0;
    return D3DERR_INVALIDCALL;
}

// Zero means no pixel shader and is the one value accepted, so there is nothing to store and
// GetPixelShader can answer with a constant 0.
HRESULT Device::SetPixelShader(DWORD handle) { return handle == 0 ? D3D_OK : D3DERR_INVALIDCALL; }

HRESULT Device::GetPixelShader(DWORD* handle) {
    if (!handle) return D3DERR_INVALIDCALL;
    *handle = 0;
    return D3D_OK;
}

HRESULT Device::DeletePixelShader(DWORD) { return D3DERR_INVALIDCALL; }

HRESULT Device::SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) {
    // The test on reg must come first, as it keeps the unsigned subtraction from wrapping. With
    // reg 6, a count of 2 passes (8 - 6 = 2) and a count of 3 fails. Accepted values are dropped,
    // as no shader could read them.
    if (!data || reg > kPixelShaderConstants || count > kPixelShaderConstants - reg) return D3DERR_INVALIDCALL;
    return D3D_OK;
}

}  // namespace d3dref
