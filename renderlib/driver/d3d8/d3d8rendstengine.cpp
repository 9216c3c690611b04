/*
 * Translates the engine's numbered render states into Direct3D 8 states. A set checks the value,
 * compares it with the shadow of what the engine last asked for, and on a change updates the
 * shadow and passes the value to the render-state cache; the device sees it at the next flush. A
 * get answers from the shadow alone. Depth and fog type are derived from several inputs, so they
 * have writers of their own that set a group of device states together.
 */
#include <bit>
#include <iterator>

#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/driver/d3d8/d3d8rendstshadow.h"
#include "renderlib/src/camera.h"

// Since an equal value is dropped before it reaches the cache, the shadow and the cache must
// agree; after a cache reset the states have to be written again from here.
D3D8EngineShadow d3d8Shadow;

namespace {

// Codes 18 and 19 have no entry, so setting or getting them returns 0.
enum : i32 {
    EngineTextureRaster = 1,
    EngineTextureAddress = 2,
    EngineTextureAddressU = 3,
    EngineTextureAddressV = 4,
    EngineTexturePerspective = 5,
    EngineZTest = 6,
    EngineShadeMode = 7,
    EngineZWrite = 8,
    EngineTextureFilter = 9,
    EngineSrcBlend = 10,
    EngineDestBlend = 11,
    EngineVertexAlpha = 12,
    EngineBorderColour = 13,
    EngineFogEnable = 14,
    EngineFogColour = 15,
    EngineFogType = 16,
    EngineFogDensity = 17,
    EngineCullMode = 20,
    EngineStencilEnable = 21,
    EngineStencilFail = 22,
    EngineStencilZFail = 23,
    EngineStencilPass = 24,
    EngineStencilFunction = 25,
    EngineStencilRef = 26,
    EngineStencilMask = 27,
    EngineStencilWriteMask = 28,
};

// Engine values that index a mapping table; the Direct3D 8 values of the
// shade modes, addressing, blends, cull modes, stencil operations and
// compare functions are the engine's own.
constexpr i32 ShadeModes = 3;
// These are counts and not highest values: 5 lets 0 to 4 through.
constexpr i32 AddressModes = 5;
constexpr i32 BlendModes = 12;
constexpr i32 CullModes = 4;
constexpr i32 StencilOps = 9;
constexpr i32 CompareFunctions = 9;
// Indexed by the engine's fog type, so the order matters: 1 is linear, 3 is squared exponential.
constexpr DWORD fogTypeTable[] = {D3DFOG_NONE, D3DFOG_LINEAR, D3DFOG_EXP, D3DFOG_EXP2};

// The comparison is unsigned, so a negative number converted to uintptr_t becomes huge and is
// refused as well.
bool InTable(std::uintptr_t value, i32 entries) { return value < static_cast<std::uintptr_t>(entries); }

// Works on stage 0 only. Returns 0 for a value out of range, leaving the shadow alone, and 1
// without queuing anything when the value is already set.
i32 SetStageAddress(u32 type, i32* shadow, std::uintptr_t value) {
    if (!InTable(value, AddressModes)) return 0;
    if (*shadow == static_cast<i32>(value)) return 1;
    *shadow = static_cast<i32>(value);
    return D3D8SetTextureStageState(0, type, static_cast<u32>(value));
}

// Passes the value on unchanged after the range check, as the engine's numbers are also
// Direct3D's. A refused value leaves both shadow and cache as they were.
i32 SetMapped(u32 state, i32* shadow, std::uintptr_t value, i32 entries) {
    if (!InTable(value, entries)) return 0;
    if (*shadow == static_cast<i32>(value)) return 1;
    *shadow = static_cast<i32>(value);
    return D3D8SetRenderState(state, static_cast<u32>(value));
}

// For colours, masks and reference values, where any 32 bits are valid; there is no range check,
// and higher bits are cut off.
i32 SetPlain(u32 state, u32* shadow, std::uintptr_t value) {
    if (*shadow == static_cast<u32>(value)) return 1;
    *shadow = static_cast<u32>(value);
    return D3D8SetRenderState(state, static_cast<u32>(value));
}

// Any nonzero value counts as on, so 5 after 1 is no change.
i32 SetSwitch(u32 state, i32* shadow, std::uintptr_t value) {
    const i32 on = value ? 1 : 0;
    if (*shadow == on) return 1;
    *shadow = on;
    return D3D8SetRenderState(state, static_cast<u32>(on));
}

// The depth test and depth write switches, written to the device together.
i32 SetZSwitch(i32* shadow, std::uintptr_t value) {
    const i32 on = value ? 1 : 0;
    if (*shadow == on) return 1;
    *shadow = on;
    D3D8WriteZStates();
    return 1;
}

i32 SetFogEnable(std::uintptr_t value) {
    const i32 on = value ? 1 : 0;
    if (d3d8Shadow.fogEnable == on) return 1;
    // With neither kind of fog on the device the call still succeeds, but the shadow stays 0, and
    // a later get reports fog as off.
    if (on && !(d3d8Driver.caps.RasterCaps & (D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE))) return 1;
    d3d8Shadow.fogEnable = on;
    return D3D8SetRenderState(D3DRS_FOGENABLE, static_cast<u32>(on));
}

i32 SetFogType(std::uintptr_t value) {
    if (!InTable(value, static_cast<i32>(std::size(fogTypeTable)))) return 0;
    if (d3d8Shadow.fogType == static_cast<i32>(value)) return 1;
    d3d8Shadow.fogType = static_cast<i32>(value);
    // The type was checked against the table above, which D3D8WriteFogType relies on when it
    // indexes.
    D3D8WriteFogType(d3d8Shadow.fogType);
    return 1;
}

// The value is an address. The float is read during the call, so it needn't outlive it; null
// returns 0.
i32 SetFogDensity(std::uintptr_t value) {
    const auto* density = reinterpret_cast<const f32*>(value);
    if (!density) return 0;
    if (d3d8Shadow.fogDensity == *density) return 1;
    d3d8Shadow.fogDensity = *density;
    // Direct3D takes float states as their raw bits in a DWORD: 1.0 is sent as 0x3F800000.
    return D3D8SetRenderState(D3DRS_FOGDENSITY, std::bit_cast<u32>(*density));
}

i32 SetBorderColour(std::uintptr_t value) {
    D3D8StageRecord& stage = d3d8Shadow.stages[0];
    if (stage.borderColour == static_cast<u32>(value)) return 1;
    stage.borderColour = static_cast<u32>(value);
    return D3D8SetTextureStageState(0, D3DTSS_BORDERCOLOR, stage.borderColour);
}

}  // namespace

// Direct3D writes depth only while ZENABLE is on, so writing without testing keeps it on and lets
// every pixel pass. With zTest 0 and zWrite 1 the result is ZENABLE 1, ALWAYS, write 1; with both
// 0 depth is off altogether.
void D3D8WriteZStates() {
    const D3D8EngineShadow& s = d3d8Shadow;
    D3D8SetRenderState(D3DRS_ZENABLE, (s.zTest || s.zWrite) ? 1u : 0u);
    D3D8SetRenderState(D3DRS_ZFUNC, s.zTest ? D3DCMP_LESSEQUAL : D3DCMP_ALWAYS);
    D3D8SetRenderState(D3DRS_ZWRITEENABLE, static_cast<u32>(s.zWrite));
}

// Uses table fog where the device can do it and vertex fog otherwise, and sets the other mode to
// none so that fog isn't applied by both. The type must be 0 to 3, as it indexes the table
// unchecked.
void D3D8WriteFogType(i32 fogType) {
    const DWORD mode = fogTypeTable[fogType];
    const DWORD tableFog = D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG;
    // Both capability bits are required; a device with just one of them gets vertex fog.
    if ((d3d8Driver.caps.RasterCaps & tableFog) == tableFog) {
        D3D8SetRenderState(D3DRS_FOGTABLEMODE, mode);
        D3D8SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    } else {
        D3D8SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
        D3D8SetRenderState(D3DRS_FOGVERTEXMODE, mode);
    }
    const Camera* camera = d3d8Driver.currentCamera;
    // Only linear fog has a start and an end, taken from the current camera: it begins at the fog
    // plane and is full at the far plane. They are read at this moment, so a change of camera or
    // planes needs another call.
    if (mode == D3DFOG_LINEAR && camera) {
        D3D8SetRenderState(D3DRS_FOGSTART, std::bit_cast<u32>(camera->fogPlane));
        D3D8SetRenderState(D3DRS_FOGEND, std::bit_cast<u32>(camera->farPlane));
    }
}

// Can be called directly as well as through the engine code; a negative blend turns into a huge
// unsigned value and fails the range check.
i32 D3D8SetSrcBlend(i32 blend) {
    return SetMapped(D3DRS_SRCBLEND, &d3d8Shadow.srcBlend, static_cast<std::uintptr_t>(blend), BlendModes);
}

i32 D3D8SetDestBlend(i32 blend) {
    return SetMapped(D3DRS_DESTBLEND, &d3d8Shadow.destBlend, static_cast<std::uintptr_t>(blend), BlendModes);
}

// Returns 1 when the value was taken, also if it was already set, and 0 for an unknown code or a
// refused value. What value means depends on the code: a number, a switch, a raster pointer or the
// address of a float.
i32 D3D8RenderStateSetEngine(i32 state, std::uintptr_t value) {
    D3D8EngineShadow& s = d3d8Shadow;
    D3D8StageRecord& stage0 = s.stages[0];
    switch (state) {
    case EngineTextureRaster: return D3D8SetStageRaster(reinterpret_cast<Raster*>(value), 0);
    case EngineTextureAddress:
        // Checked ahead of both calls, so a bad value changes neither direction.
        if (!InTable(value, AddressModes)) return 0;
        SetStageAddress(D3DTSS_ADDRESSU, &stage0.addressU, value);
        return SetStageAddress(D3DTSS_ADDRESSV, &stage0.addressV, value);
    case EngineTextureAddressU: return SetStageAddress(D3DTSS_ADDRESSU, &stage0.addressU, value);
    case EngineTextureAddressV: return SetStageAddress(D3DTSS_ADDRESSV, &stage0.addressV, value);
    // Touches no state: a nonzero value is accepted and zero is refused.
    case EngineTexturePerspective: return value ? 1 : 0;
    case EngineZTest: return SetZSwitch(&s.zTest, value);
    case EngineShadeMode: return SetMapped(D3DRS_SHADEMODE, &s.shadeMode, value, ShadeModes);
    case EngineZWrite: return SetZSwitch(&s.zWrite, value);
    case EngineTextureFilter: return D3D8SetEngineTextureFilter(static_cast<i32>(value));
    // The range is tested at full pointer width before narrowing; on a 64-bit build 0x100000005
    // would otherwise shrink to a valid 5.
    case EngineSrcBlend: return InTable(value, BlendModes) ? D3D8SetSrcBlend(static_cast<i32>(value)) : 0;
    case EngineDestBlend: return InTable(value, BlendModes) ? D3D8SetDestBlend(static_cast<i32>(value)) : 0;
    case EngineVertexAlpha: return D3D8SetAlphaBlendEnable(value ? 1 : 0);
    case EngineBorderColour: return SetBorderColour(value);
    case EngineFogEnable: return SetFogEnable(value);
    case EngineFogColour: return SetPlain(D3DRS_FOGCOLOR, &s.fogColour, value);
    case EngineFogType: return SetFogType(value);
    case EngineFogDensity: return SetFogDensity(value);
    case EngineCullMode: return SetMapped(D3DRS_CULLMODE, &s.cullMode, value, CullModes);
    case EngineStencilEnable: return SetSwitch(D3DRS_STENCILENABLE, &s.stencilEnable, value);
    case EngineStencilFail: return SetMapped(D3DRS_STENCILFAIL, &s.stencilFail, value, StencilOps);
    case EngineStencilZFail: return SetMapped(D3DRS_STENCILZFAIL, &s.stencilZFail, value, StencilOps);
    case EngineStencilPass: return SetMapped(D3DRS_STENCILPASS, &s.stencilPass, value, StencilOps);
    case EngineStencilFunction: return SetMapped(D3DRS_STENCILFUNC, &s.stencilFunction, value, CompareFunctions);
    case EngineStencilRef: return SetPlain(D3DRS_STENCILREF, &s.stencilRef, value);
    case EngineStencilMask: return SetPlain(D3DRS_STENCILMASK, &s.stencilMask, value);
    case EngineStencilWriteMask: return SetPlain(D3DRS_STENCILWRITEMASK, &s.stencilWriteMask, value);
    default: return 0;
    }
}

// Reads the shadow, never the device or the cache, so it reports what the engine set even before a
// flush. An unknown code, and the perspective code too, returns 0 and leaves the output untouched.
i32 D3D8RenderStateGetEngine(i32 state, std::uintptr_t* value) {
    const D3D8EngineShadow& s = d3d8Shadow;
    const D3D8StageRecord& stage0 = s.stages[0];
    // Widens any shadow field to the output type and supplies the success result for the cases
    // below.
    auto put = [value](auto v) {
        *value = static_cast<std::uintptr_t>(v);
        return 1;
    };
    switch (state) {
    case EngineTextureRaster:
        *value = reinterpret_cast<std::uintptr_t>(stage0.raster);
        return 1;
    case EngineTextureAddress:
        // One code stands for both directions, so there is no single answer when they differ: with
        // U at 1 and V at 3 the output is 0 and the call fails.
        if (stage0.addressU != stage0.addressV) {
            *value = 0;
            return 0;
        }
        return put(stage0.addressU);
    case EngineTextureAddressU: return put(stage0.addressU);
    case EngineTextureAddressV: return put(stage0.addressV);
    case EngineZTest: return put(s.zTest);
    case EngineShadeMode: return put(s.shadeMode);
    case EngineZWrite: return put(s.zWrite);
    case EngineTextureFilter: return put(stage0.filterMode);
    case EngineSrcBlend: return put(s.srcBlend);
    case EngineDestBlend: return put(s.destBlend);
    case EngineVertexAlpha: return put(s.vertexAlpha);
    case EngineBorderColour: return put(stage0.borderColour);
    case EngineFogEnable: return put(s.fogEnable);
    case EngineFogColour: return put(s.fogColour);
    case EngineFogType: return put(s.fogType);
    // Given as the float's bits, 1.0 as 0x3F800000, whereas the set takes the address of a float.
    case EngineFogDensity: return put(std::bit_cast<u32>(s.fogDensity));
    case EngineCullMode: return put(s.cullMode);
    case EngineStencilEnable: return put(s.stencilEnable);
    case EngineStencilFail: return put(s.stencilFail);
    case EngineStencilZFail: return put(s.stencilZFail);
    case EngineStencilPass: return put(s.stencilPass);
    case EngineStencilFunction: return put(s.stencilFunction);
    case EngineStencilRef: return put(s.stencilRef);
    case EngineStencilMask: return put(s.stencilMask);
    case EngineStencilWriteMask: return put(s.stencilWriteMask);
    default: return 0;
    }
}
