/*
 * Sets up in-memory drawing for pipeline tests and compares the resulting pixels. A Canvas owns
 * colour and depth bytes plus a State whose surfaces point into them; a test adjusts that state,
 * calls a draw helper, then reads words back. The draw helpers flush the pipeline before they
 * return, so pixels can be read and vertex data freed straight away. TestTexture supplies mip
 * levels that a test binds through the state, while Argb builds expected colours and ChannelDiff
 * measures the distance to them.
 */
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

// Render states are u32 slots, so float-valued ones such as D3DRS_FOGEND carry the bit pattern,
// not a converted number: 1.0f is stored as 0x3F800000.
inline u32 FloatBits(f32 f) {
    u32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The device's documented initial values; ZENABLE follows hasDepth.
inline void SetDefaultState(State& s, bool hasDepth) {
    // Has to come first, because it wipes the whole struct; whatever is not assigned below stays
    // 0.
    std::memset(&s, 0, sizeof s);
    u32* rs = s.rs;
    rs[D3DRS_ZENABLE] = hasDepth ? 1 : 0;
    rs[D3DRS_FILLMODE] = 3;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_LASTPIXEL] = 1;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = 1;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = 1;
    rs[D3DRS_LIGHTING] = 1;
    rs[D3DRS_COLORVERTEX] = 1;
    rs[D3DRS_LOCALVIEWER] = 1;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;

    // Only stage 0 starts active. A test that wants stage 1 must set its COLOROP itself.
    for (u32 i = 0; i < d3dref::kStageCount; ++i) {
        u32* t = s.tss[i];
        t[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = i;
        t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = t[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        t[D3DTSS_MAGFILTER] = t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        t[D3DTSS_MAXANISOTROPY] = 1;
        t[D3DTSS_COLORARG0] = t[D3DTSS_ALPHAARG0] = t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        s.textureTransform[i] = IdentityMatrix();
    }
    s.world = s.view = s.projection = IdentityMatrix();
    // The memset left both ends of the depth range at 0, which would flatten every transformed
    // depth to one value.
    s.viewport.MaxZ = 1.0f;
}

struct TlVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE
    f32 x, y, z, rhw;
    u32 diffuse;
};
constexpr u32 kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// 28 bytes, with diffuse at offset 16 and u at 20. Member order must match kScreenTexFvf, since
// the draw helpers hand over raw bytes and sizeof.
struct TlTexVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | one 2D coordinate set
    f32 x, y, z, rhw;
    u32 diffuse;
    f32 u, v;
};
constexpr u32 kScreenTexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | 0x100;

struct LitVertex {  // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE
    f32 x, y, z;
    f32 nx, ny, nz;
    u32 diffuse;
};
constexpr u32 kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

struct Canvas {
    u32 width, height;
    u32 format;
    std::vector<u8> color;
    std::vector<u8> depth;
    State state;
    Pipeline pipeline;

    Canvas(u32 w, u32 h, u32 depthFormat = 0, u32 colorFormat = D3DFMT_X8R8G8B8)
        : width(w), height(h), format(colorFormat) {
        u32 bpp = colorFormat == D3DFMT_R5G6B5 ? 2 : 4;
        color.assign(static_cast<std::size_t>(w) * h * bpp, 0);
        // Zeroes the state, so it must precede the surface, viewport and override assignments
        // below.
        SetDefaultState(state, depthFormat != 0);
        // Holds a raw pointer into color, so that vector must keep its size from here on; the same
        // goes for depth.
        state.target = Surface{color.data(), static_cast<i32>(w * bpp), w, h, colorFormat};
        if (depthFormat) {
            u32 dbpp = (depthFormat == D3DFMT_D16 || depthFormat == D3DFMT_D15S1) ? 2 : 4;
            // All ones is the farthest depth, with any stencil bits set as well, so a first draw
            // passes LESSEQUAL.
            depth.assign(static_cast<std::size_t>(w) * h * dbpp, 0xFF);
            state.depth = Surface{depth.data(), static_cast<i32>(w * dbpp), w, h, depthFormat};
        }
        state.viewport = D3DVIEWPORT8{0, 0, w, h, 0.0f, 1.0f};
        // Departs from the defaults so that winding does not matter and vertex colours reach the
        // target unlit.
        state.rs[D3DRS_CULLMODE] = D3DCULL_NONE;
        state.rs[D3DRS_LIGHTING] = 0;
    }

    // On an 8 pixel wide canvas, (4, 4) reads byte (4 * 8 + 4) * 4 = 144. The fixed factor 4 rules
    // out R5G6B5 targets.
    u32 At(u32 x, u32 y) const {  // A8R8G8B8 word of a 32-bit target
        u32 v;
        std::memcpy(&v, &color[(static_cast<std::size_t>(y) * width + x) * 4], 4);
        return v;
    }
    u32 Rgb(u32 x, u32 y) const { return At(x, y) & 0xFFFFFF; }

    void Fill(u32 argb) {
        for (std::size_t i = 0; i + 4 <= color.size(); i += 4) std::memcpy(&color[i], &argb, 4);
    }

    // Each draw is finished when these return.
    template <class V>
    bool Draw(u32 fvf, u32 type, const std::vector<V>& v, u32 primCount) {
        // The stream borrows the memory of v, which therefore has to outlive the flush in
        // Finished.
        VertexStream vs{reinterpret_cast<const u8*>(v.data()), sizeof(V), static_cast<u32>(v.size())};
        return Finished(pipeline.Draw(state, fvf, type, vs, 0, primCount));
    }

    template <class V>
    bool DrawIndexed(u32 fvf, u32 type, const std::vector<V>& v, i32 base, const std::vector<u16>& idx, u32 primCount) {
        VertexStream vs{reinterpret_cast<const u8*>(v.data()), sizeof(V), static_cast<u32>(v.size())};
        IndexStream is{reinterpret_cast<const u8*>(idx.data()), static_cast<u32>(idx.size()), 2};
        return Finished(pipeline.DrawIndexed(state, fvf, type, vs, base, is, 0, primCount));
    }

    // The draw runs first, as the argument of this call, and the flush follows even when the draw
    // returned false.
    bool Finished(bool drawn) {
        pipeline.Flush();
        return drawn;
    }

    // Fills the rectangle of pixel centres x0 <= x < x1, y0 <= y < y1 with
    // a quad whose vertices all carry the same colour and coordinates.
    bool Rect(f32 x0, f32 y0, f32 x1, f32 y1, u32 diffuse, f32 u = 0.0f, f32 v = 0.0f, f32 z = 0.0f) {
        // Strip order is top left, top right, bottom left, bottom right. Rect(0, 0, 1, 1) covers
        // exactly pixel (0, 0), because the right and bottom edges are excluded.
        std::vector<TlTexVertex> q = {{x0, y0, z, 1.0f, diffuse, u, v},
                                          {x1, y0, z, 1.0f, diffuse, u, v},
                                          {x0, y1, z, 1.0f, diffuse, u, v},
                                          {x1, y1, z, 1.0f, diffuse, u, v}};
        return Draw(kScreenTexFvf, D3DPT_TRIANGLESTRIP, q, 2);
    }
};

// A texture whose levels live in the fixture.
struct TestTexture {
    // Owns the bytes; levels points into these vectors and texture points into levels.
    std::vector<std::vector<u8>> pixels;
    std::vector<Surface> levels;
    Texture texture{};

    // Level i is (w >> i) x (h >> i), each texel from texel(level, x, y).
    template <class F>
    TestTexture(u32 w, u32 h, u32 levelCount, u32 format, F texel) {
        u32 bpp = FormatBytes(format);
        pixels.resize(levelCount);
        for (u32 l = 0; l < levelCount; ++l) {
            // Clamps each side to 1 once the shift runs out: a 4 wide texture at level 3 gives 4
            // >> 3 = 0, hence 1.
            u32 lw = w >> l ? w >> l : 1, lh = h >> l ? h >> l : 1;
            pixels[l].assign(static_cast<std::size_t>(lw) * lh * bpp, 0);
            for (u32 y = 0; y < lh; ++y)
                for (u32 x = 0; x < lw; ++x) {
                    u32 t = texel(l, x, y);
                    std::memcpy(&pixels[l][(static_cast<std::size_t>(y) * lw + x) * bpp], &t, bpp);
                }
            levels.push_back(Surface{pixels[l].data(), static_cast<i32>(lw * bpp), lw, lh, format});
        }
        // Taken only after the last push_back, since a growing vector may move its elements.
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
    // Stopping at 24 leaves out the alpha byte, which sits in bits 24 to 31.
    for (int s = 0; s < (withAlpha ? 32 : 24); s += 8) {
        int x = static_cast<int>(Channel(a, s)) - static_cast<int>(Channel(b, s));
        if (x < 0) x = -x;
        if (x > d) d = x;
    }
    return d;
}

inline u32 Argb(f64 a, f64 r, f64 g, f64 b) {  // channels 0..1, rounded
    // Without the clamp, 1.5 would round to 383 and spill into the next channel. Halves round away
    // from zero, so 0.5 gives 127.5 and then 0x80.
    auto c = [](f64 v) { return static_cast<u32>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0)); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

}  // namespace fftest
