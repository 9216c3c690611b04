#include "os/d3d8/ff_pixel.h"

namespace ff {

namespace {

// A compare function as the set of outcomes that pass: bit 0 less, bit 1
// equal, bit 2 greater. Values outside NEVER..ALWAYS always pass.
u32 CompareMask(u32 func) { return func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? func - 1 : 7; }

inline bool Passes(u32 mask, u32 a, u32 b) { return (mask >> (a > b ? 2 : (a == b ? 1 : 0))) & 1; }

inline v4f WithAlpha(v4f c, f32 a) {
    c[3] = a;
    return c;
}

// Arguments the combiner does not have read the current colour.
u32 ArgumentSlot(u32 arg) { return arg <= D3DTA_TFACTOR ? arg : D3DTA_CURRENT; }

inline v4f BlendFactor(u32 f, v4f src, v4f dst) {
    const v4f one = Splat(1.0f);
    switch (f) {  // D3DBLEND_ONE is the default
        case D3DBLEND_ZERO:
            return Splat(0.0f);
        case D3DBLEND_SRCCOLOR:
            return src;
        case D3DBLEND_INVSRCCOLOR:
            return one - src;
        case D3DBLEND_SRCALPHA:
            return Splat(src[3]);
        case D3DBLEND_INVSRCALPHA:
            return Splat(1.0f - src[3]);
        case D3DBLEND_DESTALPHA:
            return Splat(dst[3]);
        case D3DBLEND_INVDESTALPHA:
            return Splat(1.0f - dst[3]);
        case D3DBLEND_DESTCOLOR:
            return dst;
        case D3DBLEND_INVDESTCOLOR:
            return one - dst;
        case D3DBLEND_SRCALPHASAT: {
            f32 a = src[3] < 1.0f - dst[3] ? src[3] : 1.0f - dst[3];
            return v4f{a, a, a, 1.0f};
        }
        default:
            return one;
    }
}

bool UsesTexture(const u32* t) {
    if (t[D3DTSS_COLOROP] == D3DTOP_BLENDTEXTUREALPHA || t[D3DTSS_ALPHAOP] == D3DTOP_BLENDTEXTUREALPHA) return true;
    const u32 args[] = {D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                        D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
    for (u32 a : args)
        if (t[a] == D3DTA_TEXTURE) return true;
    return false;
}

// Texels per pixel along the steeper screen direction, as log2. grad holds
// d(u q)/dx, d(v q)/dx, d(u q)/dy, d(v q)/dy, dq the matching dq/dx, dq/dy.
inline f32 LevelOfDetail(v4f uvuv, v4f grad, v4f dq, v4f size, f32 w) {
    v4f d = (grad - uvuv * dq) * (size * Splat(w));
    d *= d;
    f32 rx = d[0] + d[1], ry = d[2] + d[3];
    f32 r = rx > ry ? rx : ry;
    return r > 0.0f ? 0.5f * FastLog2(r) : -1.0f;
}

// The pixels of a batch that are still alive, and their values.
struct Work {
    i32 count;
    i32 index[kBatchPixels];  // into the batch's positions
    u32 zq[kBatchPixels], zraw[kBatchPixels];
    f32 w[kBatchPixels], fog[kBatchPixels];
    v4f diffuse[kBatchPixels], uv[kBatchPixels], tex[kBatchPixels], tfactor[kBatchPixels];
    v4f cur[2][kBatchPixels];
};

// Keeps the pixels for which keep(k) holds, in order; vertex fog factors
// only when fog says they were worked out.
template <class Keep>
void Compact(Work& wk, bool fog, Keep keep) {
    i32 n = 0;
    for (i32 k = 0; k < wk.count; ++k) {
        if (!keep(k)) continue;
        wk.index[n] = wk.index[k];
        wk.zq[n] = wk.zq[k];
        wk.zraw[n] = wk.zraw[k];
        wk.w[n] = wk.w[k];
        if (fog) wk.fog[n] = wk.fog[k];
        wk.cur[0][n] = wk.cur[0][k];
        ++n;
    }
    wk.count = n;
}

template <u32 kBytes>
void DepthTest(const PixelSetup& p, const PixelBatch& b, f32 z0, f32 dzdx, f32 dzdy, Work& wk) {
    i32 m = 0;
    for (i32 k = 0; k < b.count; ++k) {
        f32 z = z0 + b.dx[k] * dzdx + b.dy[k] * dzdy;
        z = z > 0.0f ? (z < 1.0f ? z : 1.0f) : 0.0f;
        u32 zq = static_cast<u32>(static_cast<f64>(z) * p.depthMax + 0.5);
        const u8* zp = p.depth + static_cast<std::ptrdiff_t>(b.y[k]) * p.depthPitch + kBytes * b.x[k];
        u32 raw = kBytes == 2 ? Load16(zp) : Load32(zp);
        wk.index[m] = k;
        wk.zq[m] = zq;
        wk.zraw[m] = raw;
        m += static_cast<i32>(Passes(p.depthMask, zq, raw >> p.depthShift));
    }
    wk.count = m;
}

// Runs one stage operation over the live pixels, writing all four channels
// of out or, with alphaOnly, its alpha.
void Combine(u32 op, const v4f* a0, const v4f* a1, const v4f* a2, const v4f* tex, const v4f* cur, v4f* out, i32 n,
             bool alphaOnly) {
    auto put = [&](i32 k, v4f r) {
        if (alphaOnly)
            out[k][3] = r[3];
        else
            out[k] = r;
    };
    switch (op) {
        case D3DTOP_SELECTARG1:
            for (i32 k = 0; k < n; ++k) put(k, a1[k]);
            break;
        case D3DTOP_SELECTARG2:
            for (i32 k = 0; k < n; ++k) put(k, a2[k]);
            break;
        case D3DTOP_MODULATE:
            for (i32 k = 0; k < n; ++k) put(k, a1[k] * a2[k]);
            break;
        case D3DTOP_MODULATE2X:
            for (i32 k = 0; k < n; ++k) put(k, Saturate(a1[k] * a2[k] * Splat(2.0f)));
            break;
        case D3DTOP_ADD:
            for (i32 k = 0; k < n; ++k) put(k, Saturate(a1[k] + a2[k]));
            break;
        case D3DTOP_MULTIPLYADD:
            for (i32 k = 0; k < n; ++k) put(k, Saturate(a0[k] + a1[k] * a2[k]));
            break;
        case D3DTOP_BLENDTEXTUREALPHA:
            for (i32 k = 0; k < n; ++k) {
                v4f t = Splat(tex[k][3]);
                put(k, a1[k] * t + a2[k] * (Splat(1.0f) - t));
            }
            break;
        default:
            for (i32 k = 0; k < n; ++k) put(k, cur[k]);
            break;
    }
}

void Sample(const StageSetup& st, const Gradients& g, u32 stage, Work& wk) {
    const Sampler& s = st.sampler;
    const i32 n = wk.count;
    if (!s.needLod) {
        for (i32 k = 0; k < n; ++k) {
            v4f uv = stage == 0 ? __builtin_shufflevector(wk.uv[k], wk.uv[k], 0, 1, 0, 1)
                                : __builtin_shufflevector(wk.uv[k], wk.uv[k], 2, 3, 2, 3);
            wk.tex[k] = s.wrap32 ? detail::SampleWrapped(s, 0, uv, s.magLinear) : detail::SampleLevel(s, 0, uv, s.magLinear);
        }
        return;
    }
    const u32 l = 2 * stage;
    const v4f grad = v4f{g.dx.tex[l], g.dx.tex[l + 1], g.dy.tex[l], g.dy.tex[l + 1]};
    const v4f dq = v4f{g.dx.qzf[0], g.dx.qzf[0], g.dy.qzf[0], g.dy.qzf[0]};
    for (i32 k = 0; k < n; ++k) {
        v4f uv = stage == 0 ? __builtin_shufflevector(wk.uv[k], wk.uv[k], 0, 1, 0, 1)
                            : __builtin_shufflevector(wk.uv[k], wk.uv[k], 2, 3, 2, 3);
        wk.tex[k] = SampleTexture(s, uv, LevelOfDetail(uv, grad, dq, s.size[0], wk.w[k]));
    }
}

}  // namespace

bool PreparePixels(const State& s, PixelSetup& p) {
    const Surface& t = s.target;
    if (!t.bits || !IsTargetFormat(t.format)) return false;
    const D3DVIEWPORT8& vp = s.viewport;
    i64 x1 = static_cast<i64>(vp.X) + vp.Width, y1 = static_cast<i64>(vp.Y) + vp.Height;
    if (x1 > t.width) x1 = t.width;
    if (y1 > t.height) y1 = t.height;

    p.depth = nullptr;
    if (s.depth.bits && s.rs[D3DRS_ZENABLE] && IsDepthFormat(s.depth.format)) {
        const Surface& d = s.depth;
        p.depth = d.bits;
        p.depthPitch = d.pitch;
        p.depthBytes = FormatBytes(d.format);
        switch (d.format) {
            case D3DFMT_D24S8:
            case D3DFMT_D24X8:
            case D3DFMT_D24X4S4:
                p.depthShift = 8;
                p.depthMax = 16777215.0;
                break;
            case D3DFMT_D15S1:
                p.depthShift = 1;
                p.depthMax = 32767.0;
                break;
            case D3DFMT_D32:
                p.depthShift = 0;
                p.depthMax = 4294967295.0;
                break;
            default:
                p.depthShift = 0;
                p.depthMax = 65535.0;
                break;
        }
        p.depthMask = CompareMask(s.rs[D3DRS_ZFUNC]);
        p.depthWrite = s.rs[D3DRS_ZWRITEENABLE] != 0;
        if (x1 > d.width) x1 = d.width;
        if (y1 > d.height) y1 = d.height;
    }
    p.x0 = static_cast<i32>(vp.X < t.width ? vp.X : t.width);
    p.y0 = static_cast<i32>(vp.Y < t.height ? vp.Y : t.height);
    p.x1 = static_cast<i32>(x1 > p.x0 ? x1 : p.x0);
    p.y1 = static_cast<i32>(y1 > p.y0 ? y1 : p.y0);
    p.depthScale = vp.MaxZ - vp.MinZ;
    p.depthOffset = vp.MinZ;
    p.cull = s.rs[D3DRS_CULLMODE];
    p.flat = s.rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;

    p.color = t.bits;
    p.colorPitch = t.pitch;
    p.colorFormat = t.format;
    p.colorBytes = FormatBytes(t.format);
    p.colorAlphaOr = t.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;

    p.alphaTest = s.rs[D3DRS_ALPHATESTENABLE] != 0;
    p.alphaMask = CompareMask(s.rs[D3DRS_ALPHAFUNC]);
    p.alphaRef = s.rs[D3DRS_ALPHAREF] & 0xFF;
    p.blend = s.rs[D3DRS_ALPHABLENDENABLE] != 0;
    p.srcBlend = s.rs[D3DRS_SRCBLEND];
    p.dstBlend = s.rs[D3DRS_DESTBLEND];
    if (p.srcBlend < D3DBLEND_ZERO || p.srcBlend > D3DBLEND_SRCALPHASAT) p.srcBlend = D3DBLEND_ONE;
    if (p.dstBlend < D3DBLEND_ZERO || p.dstBlend > D3DBLEND_SRCALPHASAT) p.dstBlend = D3DBLEND_ZERO;

    p.fog = PIXEL_FOG_NONE;
    if (s.rs[D3DRS_FOGENABLE]) {
        u32 table = s.rs[D3DRS_FOGTABLEMODE];
        p.fog = table == D3DFOG_NONE ? PIXEL_FOG_VERTEX : PIXEL_FOG_TABLE;
        p.tableFog =
            FogParams{table, RsFloat(s, D3DRS_FOGSTART), RsFloat(s, D3DRS_FOGEND), RsFloat(s, D3DRS_FOGDENSITY)};
    }
    p.fogColor = UnpackColor(s.rs[D3DRS_FOGCOLOR]);

    static const u32 kColorArgs[3] = {D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2};
    static const u32 kAlphaArgs[3] = {D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
    p.stageCount = 0;
    for (u32 i = 0; i < kBlendStages; ++i) {
        const u32* t = s.tss[i];
        if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        StageSetup& st = p.stage[i];
        st.colorOp = t[D3DTSS_COLOROP];
        st.alphaOp = t[D3DTSS_ALPHAOP];
        for (u32 a = 0; a < 3; ++a) {
            st.colorArg[a] = ArgumentSlot(t[kColorArgs[a]]);
            st.alphaArg[a] = ArgumentSlot(t[kAlphaArgs[a]]);
        }
        if (st.alphaOp == D3DTOP_DISABLE) {
            st.alphaOp = D3DTOP_SELECTARG1;
            st.alphaArg[1] = D3DTA_CURRENT;
        }
        st.sameAlpha = st.alphaOp == st.colorOp;
        for (u32 a = 0; a < 3; ++a) st.sameAlpha = st.sameAlpha && st.alphaArg[a] == st.colorArg[a];
        st.textured = UsesTexture(t) && s.texture[i] && PrepareSampler(*s.texture[i], t, st.sampler);
        ++p.stageCount;
    }
    p.tfactor = UnpackColor(s.rs[D3DRS_TEXTUREFACTOR]);
    return true;
}

void ShadeBatch(const PixelSetup& p, PixelBatch& b) {
    const Gradients& g = b.gradients;
    const Interp& at = b.origin;
    Work wk;
    if (p.depth) {
        if (p.depthBytes == 2)
            DepthTest<2>(p, b, at.qzf[1], g.dx.qzf[1], g.dy.qzf[1], wk);
        else
            DepthTest<4>(p, b, at.qzf[1], g.dx.qzf[1], g.dy.qzf[1], wk);
    } else {
        for (i32 k = 0; k < b.count; ++k) wk.index[k] = k;
        wk.count = b.count;
    }

    for (i32 k = 0; k < wk.count; ++k) {
        const i32 i = wk.index[k];
        v4f ox = Splat(b.dx[i]), oy = Splat(b.dy[i]);
        f32 w = 1.0f / (at.qzf[0] + ox[0] * g.dx.qzf[0] + oy[0] * g.dy.qzf[0]);
        wk.w[k] = w;
        wk.diffuse[k] = (at.col + ox * g.dx.col + oy * g.dy.col) * Splat(w);
        wk.uv[k] = (at.tex + ox * g.dx.tex + oy * g.dy.tex) * Splat(w);
    }
    if (p.fog == PIXEL_FOG_VERTEX)
        for (i32 k = 0; k < wk.count; ++k) {
            const i32 i = wk.index[k];
            wk.fog[k] = (at.qzf[2] + b.dx[i] * g.dx.qzf[2] + b.dy[i] * g.dy.qzf[2]) * wk.w[k];
        }

    // Stage results alternate between cur[0] and cur[1]; stage 0's current
    // colour is the diffuse one.
    const v4f* cur = wk.diffuse;
    int out = 0;
    bool tfactor = false;
    for (u32 i = 0; i < p.stageCount; ++i) {
        const StageSetup& st = p.stage[i];
        if (st.textured) {
            Sample(st, g, i, wk);
        } else {
            for (i32 k = 0; k < wk.count; ++k) wk.tex[k] = Splat(1.0f);
        }
        if (!tfactor &&
            (st.colorArg[0] == D3DTA_TFACTOR || st.colorArg[1] == D3DTA_TFACTOR || st.colorArg[2] == D3DTA_TFACTOR ||
             st.alphaArg[0] == D3DTA_TFACTOR || st.alphaArg[1] == D3DTA_TFACTOR || st.alphaArg[2] == D3DTA_TFACTOR)) {
            for (i32 k = 0; k < kBatchPixels; ++k) wk.tfactor[k] = p.tfactor;
            tfactor = true;
        }
        const v4f* slot[4] = {wk.diffuse, cur, wk.tex, wk.tfactor};  // by D3DTA_ value
        v4f* dst = wk.cur[out];
        Combine(st.colorOp, slot[st.colorArg[0]], slot[st.colorArg[1]], slot[st.colorArg[2]], wk.tex, cur, dst,
                wk.count, false);
        if (!st.sameAlpha)
            Combine(st.alphaOp, slot[st.alphaArg[0]], slot[st.alphaArg[1]], slot[st.alphaArg[2]], wk.tex, cur, dst,
                    wk.count, true);
        cur = dst;
        out ^= 1;
    }
    v4f* color = wk.cur[0];
    for (i32 k = 0; k < wk.count; ++k) color[k] = Saturate(cur[k]);

    if (p.alphaTest) {
        u32 mask = p.alphaMask, ref = p.alphaRef;
        Compact(wk, p.fog == PIXEL_FOG_VERTEX, [&](i32 k) { return Passes(mask, static_cast<u32>(color[k][3] * 255.0f + 0.5f), ref); });
    }

    if (p.fog != PIXEL_FOG_NONE) {
        for (i32 k = 0; k < wk.count; ++k) {
            f32 f = p.fog == PIXEL_FOG_TABLE ? FogFactor(p.tableFog, wk.w[k]) : wk.fog[k];
            f = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
            color[k] = WithAlpha(p.fogColor + (color[k] - p.fogColor) * Splat(f), color[k][3]);
        }
    }

    const u32 bytes = p.colorBytes;
    for (i32 k = 0; k < wk.count; ++k) {
        const i32 i = wk.index[k];
        u8* c = p.color + static_cast<std::ptrdiff_t>(b.y[i]) * p.colorPitch + static_cast<std::ptrdiff_t>(b.x[i]) * bytes;
        v4f src = color[k];
        if (p.blend) {
            v4f dst = UnpackColor(bytes == 4 ? Load32(c) | p.colorAlphaOr : ReadArgb(c, p.colorFormat));
            src = Saturate(src * BlendFactor(p.srcBlend, src, dst) + dst * BlendFactor(p.dstBlend, src, dst));
        }
        if (bytes == 4)
            Store32(c, PackColor(src) | p.colorAlphaOr);
        else
            WriteArgb(c, p.colorFormat, PackColor(src));
    }

    if (p.depth && p.depthWrite) {
        const u32 keep = (1u << p.depthShift) - 1;
        for (i32 k = 0; k < wk.count; ++k) {
            const i32 i = wk.index[k];
            u8* zp = p.depth + static_cast<std::ptrdiff_t>(b.y[i]) * p.depthPitch +
                     static_cast<std::ptrdiff_t>(b.x[i]) * p.depthBytes;
            u32 v = (wk.zq[k] << p.depthShift) | (wk.zraw[k] & keep);
            if (p.depthBytes == 2)
                Store16(zp, v);
            else
                Store32(zp, v);
        }
    }
    b.count = 0;
}

}  // namespace ff
