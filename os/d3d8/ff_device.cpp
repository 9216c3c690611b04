/*
 * Translates the device's stored state into the plain structures the fixed-function pipeline
 * reads, and the pipeline's validation answer back into a Direct3D result. State values are
 * copied, while surfaces are described by pointers to their pixels, without taking references. The
 * texture descriptions point into the PipelineInput itself, so it must stay in place while the
 * pipeline uses it.
 */
#include "os/d3d8/ff_device.h"

#include <cstring>

#include "os/d3d8/surface.h"
#include "os/d3d8/texture.h"

namespace d3dref {

namespace {

ff::Surface ToSurface(Surface* s) {
    // An unset surface, such as a missing depth buffer, becomes an empty description.
    if (!s) return ff::Surface{};
    return ff::Surface{s->Bits(), s->Pitch(), s->Width(), s->Height(), static_cast<u32>(s->Format())};
}

// The current palette as A8R8G8B8 words in out, or null when it was never set.
const u32* CurrentPalette(const DeviceState& d, u32* out) {
    auto entries = d.palettes.find(d.currentPalette);
    if (entries == d.palettes.end()) return nullptr;
    for (u32 i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = entries->second[i];
        // The peFlags byte serves as alpha. Flags 0xFF, red 0x12, green 0x34 and blue 0x56 give
        // 0xFF123456. The casts to u32 keep the shift by 24 out of the sign bit of an int.
        out[i] = (u32(e.peFlags) << 24) | (u32(e.peRed) << 16) | (u32(e.peGreen) << 8) | e.peBlue;
    }
    return out;
}

}  // namespace

void FillPipelineInput(const Device& device, PipelineInput& out) {
    const DeviceState& d = device.State();
    ff::State& s = out.state;
    // The sizes come from the destination, so the device's arrays must have the same layout and be
    // at least as long.
    std::memcpy(s.rs, d.renderStates, sizeof s.rs);
    std::memcpy(s.tss, d.stageStates, sizeof s.tss);
    s.world = d.world[0];
    s.view = d.view;
    s.projection = d.projection;
    std::memcpy(s.textureTransform, d.texture, sizeof s.textureTransform);
    s.material = d.material;
    s.lightCount = 0;
    // Enabled lights are packed without gaps, losing their indices. Those beyond kMaxActiveLights
    // are left out, in the container's order.
    for (const auto& [index, slot] : d.lights) {
        if (!slot.enabled) continue;
        if (s.lightCount == ff::kMaxActiveLights) break;
        s.light[s.lightCount++] = slot.light;
    }
    s.viewport = d.viewport;
    s.target = ToSurface(device.RenderTarget());
    s.depth = ToSurface(device.DepthStencil());

    const u32* palette = nullptr;
    bool paletteDone = false;
    for (DWORD stage = 0; stage < kStageCount; ++stage) {
        // Cleared first, because the stages skipped below may still hold a pointer from an earlier
        // fill.
        s.texture[stage] = nullptr;
        IDirect3DBaseTexture8* base = device.StageTexture(stage);
        if (!base || base->GetType() != D3DRTYPE_TEXTURE) continue;
        Texture* tex = static_cast<Texture*>(base);
        // Levels past kMaxLevels are dropped from the small end, as level 0 is the largest.
        u32 levels = tex->GetLevelCount() < ff::kMaxLevels ? tex->GetLevelCount() : ff::kMaxLevels;
        for (u32 l = 0; l < levels; ++l) out.levels[stage][l] = ToSurface(tex->Level(l));
        // The palette is converted at most once per call, and only if some stage needs it. The
        // flag is separate from the pointer because a palette that was never set leaves it null,
        // which would otherwise repeat the lookup.
        if (tex->Level(0)->Format() == D3DFMT_P8 && !paletteDone) {
            palette = CurrentPalette(d, out.palette);
            paletteDone = true;
        }
        out.textures[stage] = ff::Texture{out.levels[stage], levels, palette};
        s.texture[stage] = &out.textures[stage];
    }
}

HRESULT ValidationResult(ff::Validation v) {
    // There is no default case, so a compiler can warn when a new enumerator is not handled; a
    // value outside the list ends in D3DERR_INVALIDCALL.
    switch (v) {
        case ff::Validation::Ok:
            return D3D_OK;
        case ff::Validation::UnsupportedColorOperation:
            return D3DERR_UNSUPPORTEDCOLOROPERATION;
        case ff::Validation::UnsupportedColorArg:
            return D3DERR_UNSUPPORTEDCOLORARG;
        case ff::Validation::UnsupportedAlphaOperation:
            return D3DERR_UNSUPPORTEDALPHAOPERATION;
        case ff::Validation::UnsupportedAlphaArg:
            return D3DERR_UNSUPPORTEDALPHAARG;
        case ff::Validation::TooManyOperations:
            return D3DERR_TOOMANYOPERATIONS;
        case ff::Validation::UnsupportedTextureFilter:
            return D3DERR_UNSUPPORTEDTEXTUREFILTER;
    }
    return D3DERR_INVALIDCALL;
}

}  // namespace d3dref
