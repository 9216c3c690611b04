#pragma once
// A small render target with an optional depth buffer, the pipeline state
// that draws into it, and vertex layouts used by the pipeline tests.
#include <cmath>
#include <cstring>
#include <vector>

#include "os/d3d8/ff_format.h"
#include "os/d3d8/ff_fvf.h"
#include "os/d3d8/ff_pipeline.h"
#include "os/d3d8/ff_state.h"

namespace fftest {

using namespace ff;

inline u32 FloatBits(f32 f) {
    u32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The device's documented initial values; ZENABLE follows hasDepth.
inline void SetDefaultState(State& s, bool hasDepth) {
    std::memset(&s, 0, sizeof s);
    u32* rs = s.rs;
    rs[RS_ZENABLE] = hasDepth ? 1 : 0;
    rs[RS_FILLMODE] = 3;
    rs[RS_SHADEMODE] = SHADE_GOURAUD;
    rs[RS_ZWRITEENABLE] = 1;
    rs[RS_LASTPIXEL] = 1;
    rs[RS_SRCBLEND] = BLEND_ONE;
    rs[RS_DESTBLEND] = BLEND_ZERO;
    rs[RS_CULLMODE] = CULL_CCW;
    rs[RS_ZFUNC] = CMP_LESSEQUAL;
    rs[RS_ALPHAFUNC] = CMP_ALWAYS;
    rs[RS_FOGEND] = FloatBits(1.0f);
    rs[RS_FOGDENSITY] = FloatBits(1.0f);
    rs[RS_STENCILFAIL] = rs[RS_STENCILZFAIL] = rs[RS_STENCILPASS] = 1;
    rs[RS_STENCILFUNC] = CMP_ALWAYS;
    rs[RS_STENCILMASK] = rs[RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[RS_CLIPPING] = 1;
    rs[RS_LIGHTING] = 1;
    rs[RS_COLORVERTEX] = 1;
    rs[RS_LOCALVIEWER] = 1;
    rs[RS_DIFFUSEMATERIALSOURCE] = MCS_COLOR1;
    rs[RS_SPECULARMATERIALSOURCE] = MCS_COLOR2;

    for (u32 i = 0; i < kStages; ++i) {
        u32* t = s.tss[i];
        t[TSS_COLOROP] = i == 0 ? TOP_MODULATE : TOP_DISABLE;
        t[TSS_COLORARG1] = TA_TEXTURE;
        t[TSS_COLORARG2] = TA_CURRENT;
        t[TSS_ALPHAOP] = i == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        t[TSS_ALPHAARG1] = TA_TEXTURE;
        t[TSS_ALPHAARG2] = TA_CURRENT;
        t[TSS_TEXCOORDINDEX] = i;
        t[TSS_ADDRESSU] = t[TSS_ADDRESSV] = t[TSS_ADDRESSW] = TADDRESS_WRAP;
        t[TSS_MAGFILTER] = t[TSS_MINFILTER] = TEXF_POINT;
        t[TSS_MIPFILTER] = TEXF_NONE;
        t[TSS_MAXANISOTROPY] = 1;
        t[TSS_COLORARG0] = t[TSS_ALPHAARG0] = t[TSS_RESULTARG] = TA_CURRENT;
        s.textureTransform[i] = IdentityMatrix();
    }
    s.world = s.view = s.projection = IdentityMatrix();
    s.viewport.maxZ = 1.0f;
}

struct TlVertex {  // FVF_XYZRHW | FVF_DIFFUSE
    f32 x, y, z, rhw;
    u32 diffuse;
};
constexpr u32 kScreenFvf = FVF_XYZRHW | FVF_DIFFUSE;

struct TlTexVertex {  // FVF_XYZRHW | FVF_DIFFUSE | one 2D coordinate set
    f32 x, y, z, rhw;
    u32 diffuse;
    f32 u, v;
};
constexpr u32 kScreenTexFvf = FVF_XYZRHW | FVF_DIFFUSE | 0x100;

struct LitVertex {  // FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE
    f32 x, y, z;
    f32 nx, ny, nz;
    u32 diffuse;
};
constexpr u32 kLitFvf = FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE;

struct Canvas {
    u32 width, height;
    u32 format;
    std::vector<u8> color;
    std::vector<u8> depth;
    State state;
    Pipeline pipeline;

    Canvas(u32 w, u32 h, u32 depthFormat = 0, u32 colorFormat = FMT_X8R8G8B8)
        : width(w), height(h), format(colorFormat) {
        u32 bpp = colorFormat == FMT_R5G6B5 ? 2 : 4;
        color.assign(static_cast<std::size_t>(w) * h * bpp, 0);
        SetDefaultState(state, depthFormat != 0);
        state.target = Surface{color.data(), static_cast<i32>(w * bpp), w, h, colorFormat};
        if (depthFormat) {
            u32 dbpp = (depthFormat == FMT_D16 || depthFormat == FMT_D15S1) ? 2 : 4;
            depth.assign(static_cast<std::size_t>(w) * h * dbpp, 0xFF);
            state.depth = Surface{depth.data(), static_cast<i32>(w * dbpp), w, h, depthFormat};
        }
        state.viewport = Viewport{0, 0, w, h, 0.0f, 1.0f};
        state.rs[RS_CULLMODE] = CULL_NONE;
        state.rs[RS_LIGHTING] = 0;
    }

    u32 At(u32 x, u32 y) const {  // A8R8G8B8 word of a 32-bit target
        u32 v;
        std::memcpy(&v, &color[(static_cast<std::size_t>(y) * width + x) * 4], 4);
        return v;
    }
    u32 Rgb(u32 x, u32 y) const { return At(x, y) & 0xFFFFFF; }

    void Fill(u32 argb) {
        for (std::size_t i = 0; i + 4 <= color.size(); i += 4) std::memcpy(&color[i], &argb, 4);
    }

    template <class V>
    bool Draw(u32 fvf, u32 type, const std::vector<V>& v, u32 primCount) {
        VertexStream vs{reinterpret_cast<const u8*>(v.data()), sizeof(V), static_cast<u32>(v.size())};
        return pipeline.Draw(state, fvf, type, vs, 0, primCount);
    }

    template <class V>
    bool DrawIndexed(u32 fvf, u32 type, const std::vector<V>& v, i32 base, const std::vector<u16>& idx, u32 primCount) {
        VertexStream vs{reinterpret_cast<const u8*>(v.data()), sizeof(V), static_cast<u32>(v.size())};
        IndexStream is{reinterpret_cast<const u8*>(idx.data()), static_cast<u32>(idx.size()), 2};
        return pipeline.DrawIndexed(state, fvf, type, vs, base, is, 0, primCount);
    }

    // Fills the rectangle of pixel centres x0 <= x < x1, y0 <= y < y1 with
    // a quad whose vertices all carry the same colour and coordinates.
    bool Rect(f32 x0, f32 y0, f32 x1, f32 y1, u32 diffuse, f32 u = 0.0f, f32 v = 0.0f, f32 z = 0.0f) {
        std::vector<TlTexVertex> q = {{x0, y0, z, 1.0f, diffuse, u, v},
                                          {x1, y0, z, 1.0f, diffuse, u, v},
                                          {x0, y1, z, 1.0f, diffuse, u, v},
                                          {x1, y1, z, 1.0f, diffuse, u, v}};
        return Draw(kScreenTexFvf, PT_TRIANGLESTRIP, q, 2);
    }
};

// A texture whose levels live in the fixture.
struct TestTexture {
    std::vector<std::vector<u8>> pixels;
    std::vector<Surface> levels;
    Texture texture{};

    // Level i is (w >> i) x (h >> i), each texel from texel(level, x, y).
    template <class F>
    TestTexture(u32 w, u32 h, u32 levelCount, u32 format, F texel) {
        u32 bpp = FormatBytes(format);
        pixels.resize(levelCount);
        for (u32 l = 0; l < levelCount; ++l) {
            u32 lw = w >> l ? w >> l : 1, lh = h >> l ? h >> l : 1;
            pixels[l].assign(static_cast<std::size_t>(lw) * lh * bpp, 0);
            for (u32 y = 0; y < lh; ++y)
                for (u32 x = 0; x < lw; ++x) {
                    u32 t = texel(l, x, y);
                    std::memcpy(&pixels[l][(static_cast<std::size_t>(y) * lw + x) * bpp], &t, bpp);
                }
            levels.push_back(Surface{pixels[l].data(), static_cast<i32>(lw * bpp), lw, lh, format});
        }
        texture = Texture{levels.data(), levelCount, nullptr};
    }
};

// 4x4 texels: red 10, 70, 130, 190 along x, green the same along y.
inline u32 GridTexel(u32, u32 x, u32 y) { return 0xFF000080u | ((10 + 60 * x) << 16) | ((10 + 60 * y) << 8); }

inline u32 Channel(u32 argb, int shift) { return (argb >> shift) & 0xFF; }

// Largest difference between the channels of two A8R8G8B8 words (alpha
// included when withAlpha).
inline int ChannelDiff(u32 a, u32 b, bool withAlpha = false) {
    int d = 0;
    for (int s = 0; s < (withAlpha ? 32 : 24); s += 8) {
        int x = static_cast<int>(Channel(a, s)) - static_cast<int>(Channel(b, s));
        if (x < 0) x = -x;
        if (x > d) d = x;
    }
    return d;
}

inline u32 Argb(f64 a, f64 r, f64 g, f64 b) {  // channels 0..1, rounded
    auto c = [](f64 v) { return static_cast<u32>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0)); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

}  // namespace fftest
