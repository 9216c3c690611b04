#include "os/d3d8/ff_pixel.h"

namespace ff {

namespace {

inline bool Compare(u32 func, u32 a, u32 b) {
    switch (func) {
        case CMP_NEVER:
            return false;
        case CMP_LESS:
            return a < b;
        case CMP_EQUAL:
            return a == b;
        case CMP_LESSEQUAL:
            return a <= b;
        case CMP_GREATER:
            return a > b;
        case CMP_NOTEQUAL:
            return a != b;
        case CMP_GREATEREQUAL:
            return a >= b;
        default:
            return true;
    }
}

inline v4f WithAlpha(v4f c, f32 a) {
    c[3] = a;
    return c;
}

inline v4f Operate(u32 op, v4f a0, v4f a1, v4f a2, v4f tex, v4f current) {
    switch (op) {
        case TOP_SELECTARG1:
            return a1;
        case TOP_SELECTARG2:
            return a2;
        case TOP_MODULATE:
            return a1 * a2;
        case TOP_MODULATE2X:
            return Saturate(a1 * a2 * Splat(2.0f));
        case TOP_ADD:
            return Saturate(a1 + a2);
        case TOP_MULTIPLYADD:
            return Saturate(a0 + a1 * a2);
        case TOP_BLENDTEXTUREALPHA: {
            v4f t = Splat(tex[3]);
            return a1 * t + a2 * (Splat(1.0f) - t);
        }
        default:
            return current;
    }
}

inline v4f Argument(u32 arg, v4f diffuse, v4f current, v4f tex, v4f tfactor) {
    switch (arg & 0xF) {
        case TA_DIFFUSE:
            return diffuse;
        case TA_TEXTURE:
            return tex;
        case TA_TFACTOR:
            return tfactor;
        default:
            return current;
    }
}

inline v4f BlendFactor(u32 f, v4f src, v4f dst) {
    const v4f one = Splat(1.0f);
    switch (f) {  // BLEND_ONE is the default
        case BLEND_ZERO:
            return Splat(0.0f);
        case BLEND_SRCCOLOR:
            return src;
        case BLEND_INVSRCCOLOR:
            return one - src;
        case BLEND_SRCALPHA:
            return Splat(src[3]);
        case BLEND_INVSRCALPHA:
            return Splat(1.0f - src[3]);
        case BLEND_DESTALPHA:
            return Splat(dst[3]);
        case BLEND_INVDESTALPHA:
            return Splat(1.0f - dst[3]);
        case BLEND_DESTCOLOR:
            return dst;
        case BLEND_INVDESTCOLOR:
            return one - dst;
        case BLEND_SRCALPHASAT: {
            f32 a = src[3] < 1.0f - dst[3] ? src[3] : 1.0f - dst[3];
            return v4f{a, a, a, 1.0f};
        }
        default:
            return one;
    }
}

bool UsesTexture(const u32* t) {
    if (t[TSS_COLOROP] == TOP_BLENDTEXTUREALPHA || t[TSS_ALPHAOP] == TOP_BLENDTEXTUREALPHA) return true;
    const u32 args[] = {TSS_COLORARG0, TSS_COLORARG1, TSS_COLORARG2, TSS_ALPHAARG0, TSS_ALPHAARG1, TSS_ALPHAARG2};
    for (u32 a : args)
        if ((t[a] & 0xF) == TA_TEXTURE) return true;
    return false;
}

// Texels per pixel along the steeper screen direction, as log2.
inline f32 LevelOfDetail(const Sampler& s, const Gradients& g, const Interp& at, u32 lane, f32 w) {
    f32 u = at.tex[lane] * w, v = at.tex[lane + 1] * w;
    f32 dudx = (g.dx.tex[lane] - u * g.dx.qzf[0]) * w * s.width;
    f32 dvdx = (g.dx.tex[lane + 1] - v * g.dx.qzf[0]) * w * s.height;
    f32 dudy = (g.dy.tex[lane] - u * g.dy.qzf[0]) * w * s.width;
    f32 dvdy = (g.dy.tex[lane + 1] - v * g.dy.qzf[0]) * w * s.height;
    f32 rx = dudx * dudx + dvdx * dvdx, ry = dudy * dudy + dvdy * dvdy;
    f32 r = rx > ry ? rx : ry;
    return r > 0.0f ? 0.5f * FastLog2(r) : -1.0f;
}

}  // namespace

bool PreparePixels(const State& s, PixelSetup& p) {
    const Surface& t = s.target;
    if (!t.bits || !IsTargetFormat(t.format)) return false;
    const Viewport& vp = s.viewport;
    i64 x1 = static_cast<i64>(vp.x) + vp.width, y1 = static_cast<i64>(vp.y) + vp.height;
    if (x1 > t.width) x1 = t.width;
    if (y1 > t.height) y1 = t.height;

    p.depth = nullptr;
    if (s.depth.bits && s.rs[RS_ZENABLE] && IsDepthFormat(s.depth.format)) {
        const Surface& d = s.depth;
        p.depth = d.bits;
        p.depthPitch = d.pitch;
        p.depthBytes = FormatBytes(d.format);
        switch (d.format) {
            case FMT_D24S8:
            case FMT_D24X8:
            case FMT_D24X4S4:
                p.depthShift = 8;
                p.depthMax = 16777215.0;
                break;
            case FMT_D15S1:
                p.depthShift = 1;
                p.depthMax = 32767.0;
                break;
            case FMT_D32:
                p.depthShift = 0;
                p.depthMax = 4294967295.0;
                break;
            default:
                p.depthShift = 0;
                p.depthMax = 65535.0;
                break;
        }
        p.depthFunc = s.rs[RS_ZFUNC];
        p.depthWrite = s.rs[RS_ZWRITEENABLE] != 0;
        if (x1 > d.width) x1 = d.width;
        if (y1 > d.height) y1 = d.height;
    }
    p.x0 = static_cast<i32>(vp.x < t.width ? vp.x : t.width);
    p.y0 = static_cast<i32>(vp.y < t.height ? vp.y : t.height);
    p.x1 = static_cast<i32>(x1 > p.x0 ? x1 : p.x0);
    p.y1 = static_cast<i32>(y1 > p.y0 ? y1 : p.y0);
    p.depthScale = vp.maxZ - vp.minZ;
    p.depthOffset = vp.minZ;
    p.cull = s.rs[RS_CULLMODE];
    p.flat = s.rs[RS_SHADEMODE] == SHADE_FLAT;

    p.color = t.bits;
    p.colorPitch = t.pitch;
    p.colorFormat = t.format;
    p.colorBytes = FormatBytes(t.format);

    p.alphaTest = s.rs[RS_ALPHATESTENABLE] != 0;
    p.alphaFunc = s.rs[RS_ALPHAFUNC];
    p.alphaRef = s.rs[RS_ALPHAREF] & 0xFF;
    p.blend = s.rs[RS_ALPHABLENDENABLE] != 0;
    p.srcBlend = s.rs[RS_SRCBLEND];
    p.dstBlend = s.rs[RS_DESTBLEND];
    if (p.srcBlend < BLEND_ZERO || p.srcBlend > BLEND_SRCALPHASAT) p.srcBlend = BLEND_ONE;
    if (p.dstBlend < BLEND_ZERO || p.dstBlend > BLEND_SRCALPHASAT) p.dstBlend = BLEND_ZERO;

    p.fog = PIXEL_FOG_NONE;
    if (s.rs[RS_FOGENABLE]) {
        u32 table = s.rs[RS_FOGTABLEMODE];
        p.fog = table == FOG_NONE ? PIXEL_FOG_VERTEX : PIXEL_FOG_TABLE;
        p.tableFog = FogParams{table, RsFloat(s, RS_FOGSTART), RsFloat(s, RS_FOGEND), RsFloat(s, RS_FOGDENSITY)};
    }
    p.fogColor = UnpackColor(s.rs[RS_FOGCOLOR]);

    p.stageCount = 0;
    for (u32 i = 0; i < kBlendStages; ++i) {
        const u32* t = s.tss[i];
        if (t[TSS_COLOROP] == TOP_DISABLE) break;
        StageSetup& st = p.stage[i];
        st.colorOp = t[TSS_COLOROP];
        st.colorArg[0] = t[TSS_COLORARG0];
        st.colorArg[1] = t[TSS_COLORARG1];
        st.colorArg[2] = t[TSS_COLORARG2];
        if (t[TSS_ALPHAOP] == TOP_DISABLE) {
            st.alphaOp = TOP_SELECTARG1;
            st.alphaArg[1] = TA_CURRENT;
        } else {
            st.alphaOp = t[TSS_ALPHAOP];
            st.alphaArg[1] = t[TSS_ALPHAARG1];
        }
        st.alphaArg[0] = t[TSS_ALPHAARG0];
        st.alphaArg[2] = t[TSS_ALPHAARG2];
        st.textured = UsesTexture(t) && s.texture[i] && PrepareSampler(*s.texture[i], t, st.sampler);
        ++p.stageCount;
    }
    p.tfactor = UnpackColor(s.rs[RS_TEXTUREFACTOR]);
    return true;
}

void ShadeSpan(const PixelSetup& p, const Gradients& g, i32 y, i32 x0, i32 x1, Interp at) {
    u8* crow = p.color + static_cast<std::ptrdiff_t>(y) * p.colorPitch;
    u8* zrow = p.depth ? p.depth + static_cast<std::ptrdiff_t>(y) * p.depthPitch : nullptr;
    const v4f white = Splat(1.0f);
    for (i32 x = x0; x < x1; ++x, at.qzf += g.dx.qzf, at.col += g.dx.col, at.tex += g.dx.tex) {
        u8* cp = crow + static_cast<std::ptrdiff_t>(x) * p.colorBytes;
        u8* zp = zrow ? zrow + static_cast<std::ptrdiff_t>(x) * p.depthBytes : nullptr;
        u32 zraw = 0, zq = 0;
        if (zp) {
            f32 z = at.qzf[1];
            z = z > 0.0f ? (z < 1.0f ? z : 1.0f) : 0.0f;
            zq = static_cast<u32>(static_cast<f64>(z) * p.depthMax + 0.5);
            zraw = p.depthBytes == 2 ? Load16(zp) : Load32(zp);
            if (!Compare(p.depthFunc, zq, zraw >> p.depthShift)) continue;
        }
        f32 w = 1.0f / at.qzf[0];
        v4f diffuse = at.col * Splat(w);
        v4f uv = at.tex * Splat(w);

        v4f cur = diffuse;
        for (u32 i = 0; i < p.stageCount; ++i) {
            const StageSetup& st = p.stage[i];
            v4f tex = white;
            if (st.textured) {
                f32 lod = st.sampler.needLod ? LevelOfDetail(st.sampler, g, at, 2 * i, w) : 0.0f;
                tex = SampleTexture(st.sampler, uv[2 * i], uv[2 * i + 1], lod);
            }
            v4f c = Operate(st.colorOp, Argument(st.colorArg[0], diffuse, cur, tex, p.tfactor),
                            Argument(st.colorArg[1], diffuse, cur, tex, p.tfactor),
                            Argument(st.colorArg[2], diffuse, cur, tex, p.tfactor), tex, cur);
            v4f a = Operate(st.alphaOp, Argument(st.alphaArg[0], diffuse, cur, tex, p.tfactor),
                            Argument(st.alphaArg[1], diffuse, cur, tex, p.tfactor),
                            Argument(st.alphaArg[2], diffuse, cur, tex, p.tfactor), tex, cur);
            cur = WithAlpha(c, a[3]);
        }
        cur = Saturate(cur);

        if (p.alphaTest && !Compare(p.alphaFunc, static_cast<u32>(cur[3] * 255.0f + 0.5f), p.alphaRef)) continue;

        if (p.fog != PIXEL_FOG_NONE) {
            f32 f = p.fog == PIXEL_FOG_TABLE ? FogFactor(p.tableFog, w) : at.qzf[2] * w;
            f = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
            cur = WithAlpha(p.fogColor + (cur - p.fogColor) * Splat(f), cur[3]);
        }

        if (p.blend) {
            v4f dst = UnpackColor(ReadArgb(cp, p.colorFormat));
            cur = Saturate(cur * BlendFactor(p.srcBlend, cur, dst) + dst * BlendFactor(p.dstBlend, cur, dst));
        }
        WriteArgb(cp, p.colorFormat, PackColor(cur));
        if (zp && p.depthWrite) {
            u32 keep = zraw & ((1u << p.depthShift) - 1);
            if (p.depthBytes == 2)
                Store16(zp, (zq << p.depthShift) | keep);
            else
                Store32(zp, (zq << p.depthShift) | keep);
        }
    }
}

}  // namespace ff
