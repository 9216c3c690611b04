/*
 * Puts rasters and textures on the texture stages and chooses the colour and alpha operations,
 * filters, addressing and anisotropy to go with them. The shadow records what was last asked for,
 * and most setters return early or skip a state when it already matches, so a state changed
 * without its record would go stale. D3D8SetTexture hands the raster to D3D8SetStageRaster and
 * then deals with the sampling states. Blending and alpha test are meant to be on while either the
 * vertices or the raster on stage 0 have alpha, so the code that changes one of these looks at the
 * other first.
 */
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/driver/d3d8/d3d8rendstshadow.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"

namespace {

struct FilterPair {
    DWORD minMag;
    DWORD mip;
};

// By engine filter mode: nearest, linear, then the four mip-mapped modes.
constexpr FilterPair filterTable[] = {
    {D3DTEXF_NONE, D3DTEXF_NONE},     {D3DTEXF_POINT, D3DTEXF_NONE},   {D3DTEXF_LINEAR, D3DTEXF_NONE},
    {D3DTEXF_POINT, D3DTEXF_POINT},   {D3DTEXF_LINEAR, D3DTEXF_POINT}, {D3DTEXF_POINT, D3DTEXF_LINEAR},
    {D3DTEXF_LINEAR, D3DTEXF_LINEAR},
};
// Seven, so modes 0 to 6 are accepted.
constexpr i32 FilterModes = static_cast<i32>(sizeof(filterTable) / sizeof(filterTable[0]));
constexpr i32 AddressModes = 5;
// Moved down by 8 to match the single byte in which a raster keeps its format.
constexpr u8 PaletteFormat = RasterFormatPal8 >> 8;
constexpr DWORD None = 0xFFFFFFFFu;  // an argument left as it is

// The raster's Direct3D 8 texture, or null.
IDirect3DBaseTexture8* TextureOf(Raster* raster) {
    // Rasters of other types count as no texture, so their stage is set up as untextured.
    if (!raster) return nullptr;
    if (raster->type != RasterTypeNormal && raster->type != RasterTypeTexture &&
        raster->type != RasterTypeCameraTexture)
        return nullptr;
    const D3D8RasterExt* ext = D3D8RasterGetExt(raster);
    return ext && ext->resource ? static_cast<IDirect3DBaseTexture8*>(ext->resource) : nullptr;
}

bool HasAlpha(Raster* raster) {
    const D3D8RasterExt* ext = D3D8RasterGetExt(raster);
    return ext && ext->hasAlpha;
}

void StageColour(u32 stage, DWORD op, DWORD arg1, DWORD arg2) {
    D3D8SetTextureStageState(stage, D3DTSS_COLOROP, op);
    // An argument is left out when the operation does not read it, which saves a state change.
    if (arg1 != None) D3D8SetTextureStageState(stage, D3DTSS_COLORARG1, arg1);
    if (arg2 != None) D3D8SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
}

void StageAlpha(u32 stage, DWORD op, DWORD arg1, DWORD arg2) {
    D3D8SetTextureStageState(stage, D3DTSS_ALPHAOP, op);
    if (arg1 != None) D3D8SetTextureStageState(stage, D3DTSS_ALPHAARG1, arg1);
    if (arg2 != None) D3D8SetTextureStageState(stage, D3DTSS_ALPHAARG2, arg2);
}

void SetUntextured(u32 stage) {
    d3d8Driver.device->SetTexture(stage, nullptr);
    // A disabled colour operation ends the texture cascade at this stage.
    if (stage > 0) {
        D3D8SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        D3D8SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        return;
    }
    StageColour(0, D3DTOP_SELECTARG2, None, D3DTA_DIFFUSE);
    if (d3d8Shadow.vertexAlpha)
        StageAlpha(0, D3DTOP_SELECTARG2, None, D3DTA_DIFFUSE);
    else
        D3D8SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void SetTextured(Raster* raster, IDirect3DBaseTexture8* texture, u32 stage) {
    d3d8Driver.device->SetTexture(stage, texture);
    const D3D8RasterExt* ext = D3D8RasterGetExt(raster);
    // The device looks up palettised texels through its current palette, so the raster's own
    // palette has to be made current along with the texture.
    if ((raster->format & PaletteFormat) && ext->palette)
        d3d8Driver.device->SetCurrentTexturePalette(static_cast<UINT>(ext->palette->number));
    const D3D8EngineShadow& s = d3d8Shadow;
    if (stage == 0) {
        StageColour(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        // Reads the texture alpha flag that D3D8SetStageRaster has just updated. Texture alpha
        // alone is taken as it is, both kinds are multiplied, vertex alpha alone comes from the
        // diffuse colour, and with neither the alpha operation is off.
        if (s.textureAlpha && !s.vertexAlpha)
            StageAlpha(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, None);
        else if (s.textureAlpha)
            StageAlpha(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        else if (!s.vertexAlpha)
            D3D8SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        else
            StageAlpha(0, D3DTOP_SELECTARG2, None, D3DTA_DIFFUSE);
        return;
    }
    // D3DTA_CURRENT is the result of the stage before, so each further texture darkens what is
    // already there.
    StageColour(stage, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    // The flag belongs to the raster on stage 0. This stage's own alpha counts only if stage 0 has
    // texture alpha too; otherwise the alpha so far is passed on.
    if (s.textureAlpha && ext->hasAlpha)
        StageAlpha(stage, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    else if (!s.textureAlpha && !s.vertexAlpha)
        D3D8SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    else
        StageAlpha(stage, D3DTOP_SELECTARG2, None, D3DTA_CURRENT);
}

void SetAddress(u32 stage, u32 type, i32* record, i32 mode) {
    // A mode of 5 or more is ignored and the stage keeps the addressing it had.
    if (mode >= AddressModes || *record == mode) return;
    *record = mode;
    D3D8SetTextureStageState(stage, type, static_cast<u32>(mode));
}

}  // namespace

void D3D8WriteStageFilter(u32 stage, i32 filterMode) {
    // The unknown mode, -1, writes nothing. The record is not touched here, so callers keep it up
    // to date themselves.
    if (filterMode < 0 || filterMode >= FilterModes) return;
    const FilterPair& filter = filterTable[filterMode];
    D3D8SetTextureStageState(stage, D3DTSS_MINFILTER, filter.minMag);
    D3D8SetTextureStageState(stage, D3DTSS_MAGFILTER, filter.minMag);
    D3D8SetTextureStageState(stage, D3DTSS_MIPFILTER, filter.mip);
}

i32 D3D8SetEngineTextureFilter(i32 filterMode) {
    if (filterMode < 0 || filterMode >= FilterModes) return 0;
    D3D8StageRecord& stage0 = d3d8Shadow.stages[0];
    // An anisotropic stage does not use the filter in its record. If 2 is recorded and 2 is asked
    // for, the comparison below would return early with the anisotropic filters still set; making
    // the mode unknown forces the write.
    if (stage0.maxAnisotropy >= 2) {
        D3D8SetTextureStageState(0, D3DTSS_MAXANISOTROPY, 1);
        stage0.maxAnisotropy = 1;
        stage0.filterMode = D3D8FilterUnknown;
    }
    if (stage0.filterMode == filterMode) return 1;
    D3D8WriteStageFilter(0, filterMode);
    stage0.filterMode = filterMode;
    return 1;
}

i32 D3D8SetAlphaBlendEnable(i32 enable) {
    D3D8EngineShadow& s = d3d8Shadow;
    const i32 on = enable ? 1 : 0;
    if (s.vertexAlpha == on) return 1;
    s.vertexAlpha = on;
    if (on) {
        // A raster with alpha has already turned blending and alpha test on, so only the alpha
        // operation changes. The same holds when vertex alpha goes off below.
        if (s.textureAlpha) {
            StageAlpha(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        } else {
            D3D8SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
            D3D8SetRenderState(D3DRS_ALPHATESTENABLE, 1);
            StageAlpha(0, D3DTOP_SELECTARG2, None, D3DTA_DIFFUSE);
        }
    } else if (s.textureAlpha) {
        StageAlpha(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, None);
    } else {
        D3D8SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        D3D8SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        D3D8SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    return 1;
}

i32 D3D8GetAlphaBlendEnable() { return d3d8Shadow.vertexAlpha; }

i32 D3D8SetStageRaster(Raster* raster, u32 stage) {
    if (stage >= D3D8StageCount) return 0;
    D3D8EngineShadow& s = d3d8Shadow;
    IDirect3DBaseTexture8* texture = TextureOf(raster);
    if (stage == 0) {
        const i32 textureAlpha = texture && HasAlpha(raster) ? 1 : 0;
        // With vertex alpha on, both states are on already and must stay so whatever the raster
        // has.
        if (textureAlpha != s.textureAlpha && !s.vertexAlpha) {
            D3D8SetRenderState(D3DRS_ALPHABLENDENABLE, static_cast<u32>(textureAlpha));
            D3D8SetRenderState(D3DRS_ALPHATESTENABLE, static_cast<u32>(textureAlpha));
        }
        // Must come before SetTextured, which chooses the alpha operations from it.
        s.textureAlpha = textureAlpha;
    }
    D3D8StageRecord& record = s.stages[stage];
    if (record.raster == raster) return 1;
    if (texture)
        SetTextured(raster, texture, stage);
    else
        SetUntextured(stage);
    record.raster = raster;
    return 1;
}

Raster* D3D8GetStageTexture(u32 stage) { return stage < D3D8StageCount ? d3d8Shadow.stages[stage].raster : nullptr; }

namespace {

// A texture's anisotropy within what the device can filter: 1 to its
// maximum.
u8 DeviceAnisotropy(u8 wanted) {
    const DWORD maximum = d3d8Driver.caps.MaxAnisotropy;
    // With a device maximum of 16, a wanted 32 becomes 16. A wanted 0 passes here and is raised to
    // 1 below.
    if (wanted > maximum) wanted = static_cast<u8>(maximum > 255 ? 255 : maximum);
    return wanted < 1 ? 1 : wanted;
}

}  // namespace

// The offset is counted in bytes from the start of a Texture. Zero or less switches anisotropy
// off, and D3D8SetTexture then asks for 1.
void D3D8SetTextureAnisotropyOffset(i32 offset) { d3d8Shadow.anisotropyOffset = offset > 0 ? offset : 0; }

i32 D3D8SetTexture(const Texture* texture, u32 stage) {
    if (stage >= D3D8StageCount) return 0;
    D3D8StageRecord& record = d3d8Shadow.stages[stage];
    if (!texture) {
        D3D8SetStageRaster(nullptr, stage);
        // Takes the stage off anisotropic filtering and puts the recorded ordinary filter back.
        // Addressing is left as it was.
        if (record.maxAnisotropy >= 2) {
            record.maxAnisotropy = 1;
            D3D8SetTextureStageState(stage, D3DTSS_MAXANISOTROPY, 1);
            D3D8WriteStageFilter(stage, record.filterMode);
        }
        return 1;
    }
    const u32 word = texture->filterAddressing;
    const i32 filterMode = static_cast<i32>(word & TextureFilterMask);
    const i32 addressU = static_cast<i32>((word >> TextureAddressUShift) & TextureAddressMask);
    const i32 addressV = static_cast<i32>((word >> TextureAddressVShift) & TextureAddressMask);
    D3D8SetStageRaster(texture->raster, stage);
    SetAddress(stage, D3DTSS_ADDRESSU, &record.addressU, addressU);
    SetAddress(stage, D3DTSS_ADDRESSV, &record.addressV, addressV);

    const i32 offset = d3d8Shadow.anisotropyOffset;
    // One byte is read straight from the texture's memory at the offset, so a positive offset must
    // lie within every texture passed in.
    const u8 anisotropy = DeviceAnisotropy(offset > 0 ? reinterpret_cast<const u8*>(texture)[offset] : 1);
    if (anisotropy != record.maxAnisotropy) {
        D3D8SetTextureStageState(stage, D3DTSS_MAXANISOTROPY, anisotropy);
        // The device still has the anisotropic filters, so the ordinary ones are written even if
        // the record already names this mode.
        if (anisotropy < 2) {
            D3D8WriteStageFilter(stage, filterMode);
            record.filterMode = filterMode;
        } else {
            D3D8SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC);
            D3D8SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC);
            D3D8SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
        }
        record.maxAnisotropy = anisotropy;
    } else if (filterMode != record.filterMode) {
        // While the stage is anisotropic the new mode is only recorded; it reaches the device when
        // a null texture ends the anisotropy.
        if (anisotropy < 2) D3D8WriteStageFilter(stage, filterMode);
        record.filterMode = filterMode;
    }
    return 1;
}
