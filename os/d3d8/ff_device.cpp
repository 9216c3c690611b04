#include "os/d3d8/ff_device.h"

#include <cstring>

#include "os/d3d8/surface.h"
#include "os/d3d8/texture.h"

namespace d3dref {

namespace {

static_assert(sizeof(D3DMATRIX) == sizeof(ff::Matrix));
static_assert(kRenderStateCount == ff::RS_COUNT && kStageCount == ff::kStages && kStageStateCount == ff::TSS_COUNT);

ff::Matrix ToMatrix(const D3DMATRIX& m) {
    ff::Matrix r;
    std::memcpy(r.m, m.m, sizeof r.m);
    return r;
}

ff::ColorValue ToColor(const D3DCOLORVALUE& c) { return ff::ColorValue{c.r, c.g, c.b, c.a}; }

ff::Vec3 ToVec3(const D3DVECTOR& v) { return ff::Vec3{v.x, v.y, v.z}; }

ff::Light ToLight(const D3DLIGHT8& l) {
    ff::Light r;
    r.type = l.Type;
    r.diffuse = ToColor(l.Diffuse);
    r.specular = ToColor(l.Specular);
    r.ambient = ToColor(l.Ambient);
    r.position = ToVec3(l.Position);
    r.direction = ToVec3(l.Direction);
    r.range = l.Range;
    r.falloff = l.Falloff;
    r.attenuation0 = l.Attenuation0;
    r.attenuation1 = l.Attenuation1;
    r.attenuation2 = l.Attenuation2;
    r.theta = l.Theta;
    r.phi = l.Phi;
    return r;
}

ff::Surface ToSurface(Surface* s) {
    if (!s) return ff::Surface{};
    return ff::Surface{s->Bits(), s->Pitch(), s->Width(), s->Height(), static_cast<u32>(s->Format())};
}

// The current palette as A8R8G8B8 words in out, or null when it was never set.
const u32* CurrentPalette(const DeviceState& d, u32* out) {
    auto entries = d.palettes.find(d.currentPalette);
    if (entries == d.palettes.end()) return nullptr;
    for (u32 i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = entries->second[i];
        out[i] = (u32(e.peFlags) << 24) | (u32(e.peRed) << 16) | (u32(e.peGreen) << 8) | e.peBlue;
    }
    return out;
}

}  // namespace

void FillPipelineInput(const Device& device, PipelineInput& out) {
    const DeviceState& d = device.State();
    ff::State& s = out.state;
    std::memcpy(s.rs, d.renderStates, sizeof s.rs);
    std::memcpy(s.tss, d.stageStates, sizeof s.tss);
    s.world = ToMatrix(d.world[0]);
    s.view = ToMatrix(d.view);
    s.projection = ToMatrix(d.projection);
    for (DWORD i = 0; i < kStageCount; ++i) s.textureTransform[i] = ToMatrix(d.texture[i]);
    s.material = ff::Material{ToColor(d.material.Diffuse), ToColor(d.material.Ambient), ToColor(d.material.Specular),
                              ToColor(d.material.Emissive), d.material.Power};
    s.lightCount = 0;
    for (const auto& [index, slot] : d.lights) {
        if (!slot.enabled) continue;
        if (s.lightCount == ff::kMaxActiveLights) break;
        s.light[s.lightCount++] = ToLight(slot.light);
    }
    const D3DVIEWPORT8& vp = d.viewport;
    s.viewport = ff::Viewport{vp.X, vp.Y, vp.Width, vp.Height, vp.MinZ, vp.MaxZ};
    s.target = ToSurface(device.RenderTarget());
    s.depth = ToSurface(device.DepthStencil());

    const u32* palette = nullptr;
    bool paletteDone = false;
    for (DWORD stage = 0; stage < kStageCount; ++stage) {
        s.texture[stage] = nullptr;
        IDirect3DBaseTexture8* base = device.StageTexture(stage);
        if (!base || base->GetType() != D3DRTYPE_TEXTURE) continue;
        Texture* tex = static_cast<Texture*>(base);
        u32 levels = tex->GetLevelCount() < ff::kMaxLevels ? tex->GetLevelCount() : ff::kMaxLevels;
        for (u32 l = 0; l < levels; ++l) out.levels[stage][l] = ToSurface(tex->Level(l));
        if (tex->Level(0)->Format() == D3DFMT_P8 && !paletteDone) {
            palette = CurrentPalette(d, out.palette);
            paletteDone = true;
        }
        out.textures[stage] = ff::Texture{out.levels[stage], levels, palette};
        s.texture[stage] = &out.textures[stage];
    }
}

HRESULT ValidationResult(ff::Validation v) {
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
