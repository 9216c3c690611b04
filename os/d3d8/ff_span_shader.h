#pragma once
// The span shader: eight pixels of a row at a time through stencil and
// depth tests, the texture stages, alpha test, fog, blending and the writes.
// The shader is a template over the shape of a draw; each shape's
// rasteriser is compiled for SSE2 and for AVX2, each in a file of its own
// that os/d3d8/CMakeLists.txt makes, so that they build side by side, and
// ff_span.cpp picks one per triangle. Every shape gives the same bits.
#include "os/d3d8/ff_edges.h"
#include "os/d3d8/ff_raster.h"
#include "os/d3d8/ff_texel.h"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace ff {

// Outcomes that pass (bit 0 less, bit 1 equal, bit 2 greater) of a against
// b, both below 2^31.
FF_LANE vi8 PassMask(u32 mask, vi8 a, vi8 b) {
    const vi8 lt = a < b, eq = a == b, gt = a > b;
    return (lt & -static_cast<i32>(mask & 1)) | (eq & -static_cast<i32>((mask >> 1) & 1)) |
           (gt & -static_cast<i32>((mask >> 2) & 1));
}

// The same for any 32-bit values: flipping the top bit orders them as
// signed numbers.
FF_LANE vi8 PassMaskWide(u32 mask, vu8 a, vu8 b) {
    const vi8 top = SplatI(static_cast<i32>(0x80000000u));
    return PassMask(mask, (vi8)a ^ top, (vi8)b ^ top);
}

// A stage's arguments 0, 1 and 2 and its current colour.
struct StageArgs {
    const Lanes4* arg[3];
    const Lanes4* cur;
};

// One stage operation on channels first <= k < last; texAlpha is the
// stage's texture alpha.
FF_LANE void Combine(u32 op, const StageArgs& s, vf8 texAlpha, Lanes4& out, int first, int last) {
    const Lanes4 &a0 = *s.arg[0], &a1 = *s.arg[1], &a2 = *s.arg[2];
    switch (op) {
        case D3DTOP_SELECTARG1:
            for (int k = first; k < last; ++k) out.c[k] = a1.c[k];
            break;
        case D3DTOP_SELECTARG2:
            for (int k = first; k < last; ++k) out.c[k] = a2.c[k];
            break;
        case D3DTOP_MODULATE:
            for (int k = first; k < last; ++k) out.c[k] = a1.c[k] * a2.c[k];
            break;
        case D3DTOP_MODULATE2X:
            for (int k = first; k < last; ++k) out.c[k] = Clamp01(a1.c[k] * a2.c[k] * 2.0f);
            break;
        case D3DTOP_ADD:
            for (int k = first; k < last; ++k) out.c[k] = Clamp01(a1.c[k] + a2.c[k]);
            break;
        case D3DTOP_MULTIPLYADD:
            for (int k = first; k < last; ++k) out.c[k] = Clamp01(a0.c[k] + a1.c[k] * a2.c[k]);
            break;
        case D3DTOP_BLENDTEXTUREALPHA:
            for (int k = first; k < last; ++k) out.c[k] = a1.c[k] * texAlpha + a2.c[k] * (1.0f - texAlpha);
            break;
        default:
            for (int k = first; k < last; ++k) out.c[k] = s.cur->c[k];
            break;
    }
}

// A one-stage operation that reads the texture and the diffuse colour only:
// their product, or either alone. The shader keeps these in registers.
enum class StageKind : u8 { kOther, kModulate, kTexture, kDiffuse };

// The kind of stage 0's op on args (slots by D3DTA_ value; the current
// colour of stage 0 is the diffuse one).
inline StageKind KindOf(u32 op, const u32* arg) {
    auto source = [](u32 slot) {
        return slot == D3DTA_TEXTURE                             ? StageKind::kTexture
               : slot == D3DTA_DIFFUSE || slot == D3DTA_CURRENT ? StageKind::kDiffuse
                                                                 : StageKind::kOther;
    };
    switch (op) {
        case D3DTOP_SELECTARG1:
            return source(arg[1]);
        case D3DTOP_SELECTARG2:
            return source(arg[2]);
        case D3DTOP_MODULATE: {
            const StageKind a = source(arg[1]), b = source(arg[2]);
            return a != StageKind::kOther && b != StageKind::kOther && a != b ? StageKind::kModulate
                                                                              : StageKind::kOther;
        }
        default:
            return StageKind::kOther;
    }
}

// tex * diffuse (the same bits either way round: Clamp01 turns a not-a-number
// into 0 whatever its payload), tex or diffuse.
FF_LANE vf8 SimpleStage(StageKind kind, vf8 tex, vf8 diffuse) {
    switch (kind) {
        case StageKind::kModulate:
            return tex * diffuse;
        case StageKind::kTexture:
            return tex;
        default:
            return diffuse;
    }
}

// A blend factor on 0..255 channels (blue, green, red, alpha).
FF_LANE void BlendFactor(u32 f, const vi8* s, const vi8* d, vi8* out) {
    for (int k = 0; k < 4; ++k) {
        switch (f) {  // D3DBLEND_ONE is the default
            case D3DBLEND_ZERO:
                out[k] = SplatI(0);
                break;
            case D3DBLEND_SRCCOLOR:
                out[k] = s[k];
                break;
            case D3DBLEND_INVSRCCOLOR:
                out[k] = 255 - s[k];
                break;
            case D3DBLEND_SRCALPHA:
                out[k] = s[3];
                break;
            case D3DBLEND_INVSRCALPHA:
                out[k] = 255 - s[3];
                break;
            case D3DBLEND_DESTALPHA:
                out[k] = d[3];
                break;
            case D3DBLEND_INVDESTALPHA:
                out[k] = 255 - d[3];
                break;
            case D3DBLEND_DESTCOLOR:
                out[k] = d[k];
                break;
            case D3DBLEND_INVDESTCOLOR:
                out[k] = 255 - d[k];
                break;
            case D3DBLEND_SRCALPHASAT:
                out[k] = k == 3 ? SplatI(255) : MinI(s[3], 255 - d[3]);
                break;
            default:
                out[k] = SplatI(255);
                break;
        }
    }
}

// Channels (blue, green, red, alpha) in 0..255 as A8R8G8B8 words.
FF_LANE vu8 Pack(const vi8* c) { return (vu8)c[0] | ((vu8)c[1] << 8) | ((vu8)c[2] << 16) | ((vu8)c[3] << 24); }

// src * sa + d * da divided by 255 on two channels held in the 16-bit
// halves of each lane, where sa + da = 255: the sum stays below 2^16, where
// ((x + 128) + ((x + 128) >> 8)) >> 8 equals Div255(x).
FF_LANE vu8 MixHalves(vu8 src, vu8 d, vh16 sa, vh16 da) {
    const vh16 x = (vh16)src * sa + (vh16)d * da + (vh16)SplatU(0x00800080u);
    return (vu8)((x + (x >> 8)) >> 8);
}

// The source over dst by the source's alpha a, as BlendFactor and Div255
// give it.
FF_LANE vu8 BlendSourceAlpha(const vi8* s, vu8 dst) {
    const vu8 m = SplatU(0x00FF00FFu), a = (vu8)s[3] | ((vu8)s[3] << 16);
    const vh16 sa = (vh16)a, da = (vh16)(m - a);
    const vu8 blueRed = MixHalves((vu8)s[0] | ((vu8)s[2] << 16), dst & m, sa, da);
    const vu8 greenAlpha = MixHalves((vu8)s[1] | ((vu8)s[3] << 16), (dst >> 8) & m, sa, da);
    return blueRed | (greenAlpha << 8);
}

FF_LANE u32 StencilOp(u32 op, u32 s, u32 ref, u32 max) {
    switch (op) {
        case D3DSTENCILOP_ZERO:
            return 0;
        case D3DSTENCILOP_REPLACE:
            return ref & max;
        case D3DSTENCILOP_INCRSAT:
            return s < max ? s + 1 : max;
        case D3DSTENCILOP_DECRSAT:
            return s > 0 ? s - 1 : 0;
        case D3DSTENCILOP_INVERT:
            return ~s & max;
        case D3DSTENCILOP_INCR:
            return (s + 1) & max;
        case D3DSTENCILOP_DECR:
            return (s - 1) & max;
        default:  // D3DSTENCILOP_KEEP
            return s;
    }
}

// The depth word with its stencil bits changed by op.
FF_LANE u32 ApplyStencilOp(const PixelSetup& p, u32 word, u32 op) {
    const u32 bits = p.stencilWriteMask & p.stencilMax;
    return (word & ~bits) | (StencilOp(op, word & p.stencilMax, p.stencilRef, p.stencilMax) & bits);
}

// The depth words of lanes lo <= i < hi; other lanes read as zero. words:
// the buffer holds 32-bit words, else 16-bit ones. room: eight words fit in
// the row from here, so a group is read and written whole (the row belongs
// to this thread).
FF_LANE vu8 LoadDepth(bool words, const u8* at, i32 lo, i32 hi, bool room) {
    if (words && room) return LoadLanes<vu8>(at);
    vu8 raw = SplatU(0);
    for (i32 i = lo; i < hi; ++i) raw[i] = words ? Load32(at + 4 * i) : Load16(at + 2 * i);
    return raw;
}

// Writes lanes lo <= i < hi; with room, the others hold what LoadDepth read.
FF_LANE void StoreDepth(bool words, u8* at, i32 lo, i32 hi, bool room, vu8 raw) {
    if (words && room) return StoreLanes(at, raw);
    for (i32 i = lo; i < hi; ++i) words ? Store32(at + 4 * i, raw[i]) : Store16(at + 2 * i, raw[i]);
}

// Depth in 0..1 to the buffer's integer depth, of max at most; shift:
// the stencil bits below it.
FF_LANE vu8 QuantizeDepth(u32 shift, f64 max, bool words, vf8 z) {
    vu8 q;
    if (shift == 0 && words) {
        for (i32 i = 0; i < kLanes; ++i) q[i] = static_cast<u32>(static_cast<f64>(z[i]) * max + 0.5);
        return q;
    }
    typedef f64 vd8 __attribute__((vector_size(64)));
    const vd8 d = __builtin_convertvector(z, vd8) * max + 0.5;
    return (vu8)__builtin_convertvector(d, vi8);
}

// Colours of lanes lo <= i < hi as A8R8G8B8 words; words: the target holds
// 32-bit pixels; room as for LoadDepth.
FF_LANE vu8 LoadColor(const PixelSetup& p, bool words, const u8* at, i32 lo, i32 hi, bool room) {
    if (words && room) return LoadLanes<vu8>(at) | p.colorAlphaOr;
    vu8 c = SplatU(0);
    for (i32 i = lo; i < hi; ++i)
        c[i] = words ? Load32(at + 4 * i) | p.colorAlphaOr : ReadArgb(at + p.colorBytes * i, p.colorFormat);
    return c;
}

// Writes the lanes of c where write is set, only ever lanes lo <= i < hi.
FF_LANE void StoreColor(const PixelSetup& p, bool words, u8* at, i32 x, i32 y, i32 lo, i32 hi, bool room, vu8 c,
                        vi8 write) {
    if (words && room) {
        // Merged with what is there even when every lane is written: which
        // groups are whole changes with no pattern a branch could predict.
        const vu8 old = LoadLanes<vu8>(at);
        return StoreLanes(at, write ? (c | p.colorAlphaOr) : old);
    }
    for (i32 i = lo; i < hi; ++i) {
        if (!write[i]) continue;
        if (words)
            Store32(at + 4 * i, c[i] | p.colorAlphaOr);
        else
            WriteArgb(at + p.colorBytes * i, p.colorFormat, c[i], p.dither ? DitherThreshold(x + i, y) : kNoDither);
    }
}

// What the shader is compiled for. kAnyState reads every choice from the
// pixel set-up; the other keys fix the common shapes of a draw, so that the
// compiler leaves out what they do not use: one stage, a 32-bit colour
// target, no stencil and no table fog, with or without a tested depth
// buffer of 32-bit words, a texture, blending and vertex fog.
enum : u32 { kAnyState = 0, kFixed = 1, kDepthWords = 2, kTextured = 4, kBlended = 8, kVertexFog = 16 };
constexpr u32 kFixedKeys = 16;  // kFixed with each combination of the four bits above

constexpr u32 FixedKey(u32 i) { return kFixed | (i << 1); }

inline u32 KeyOf(const PixelSetup& p) {
    if (p.stencil || p.stageCount != 1 || p.colorBytes != 4 || p.fog == PIXEL_FOG_TABLE) return kAnyState;
    u32 key = kFixed;
    if (p.depth) {
        if (p.depthBytes != 4 || !p.depthTest) return kAnyState;
        key |= kDepthWords;
    }
    if (p.stage[0].textured) key |= kTextured;
    if (p.blend) key |= kBlended;
    if (p.fog == PIXEL_FOG_VERTEX) key |= kVertexFog;
    return key;
}

// Shades rows of one draw. The stages read their arguments from fixed
// places in the shader: stage 0's current colour is the diffuse one, and a
// stage without texture reads white.
template <u32 Key>
class SpanShader {
public:
    FF_LANE explicit SpanShader(const PixelSetup& p)
        : p_(p),
          earlyOut_(!(Stencil() && p.alphaTest)),
          alpha_(kAny || p.blend || p.alphaTest || p.colorAlphaOr == 0),
          colorRowPixels_(p.colorPitch / static_cast<i32>(p.colorBytes)),
          depthRowPixels_(p.depth ? p.depthPitch / static_cast<i32>(p.depthBytes) : 0),
          colorKind_(KindOf(p.stage[0].colorOp, p.stage[0].colorArg)),
          alphaKind_(KindOf(p.stage[0].alphaOp, p.stage[0].alphaArg)),
          simple_(!kAny && colorKind_ != StageKind::kOther && (!alpha_ || alphaKind_ != StageKind::kOther)) {
        for (int k = 0; k < 4; ++k) tfactor_.c[k] = SplatF(p.tfactor[k]);
        for (u32 i = 0; i < p.stageCount; ++i) {
            const StageSetup& st = p.stage[i];
            if (!st.textured)
                for (int k = 0; k < 4; ++k) tex_[i].c[k] = SplatF(1.0f);
            const Lanes4* cur = i == 0 ? &diffuse_ : &out_[i - 1];
            const Lanes4* slot[4] = {&diffuse_, cur, &tex_[i], &tfactor_};  // by D3DTA_ value
            for (int a = 0; a < 3; ++a) {
                colorArgs_[i].arg[a] = slot[st.colorArg[a]];
                alphaArgs_[i].arg[a] = slot[st.alphaArg[a]];
            }
            colorArgs_[i].cur = alphaArgs_[i].cur = cur;
        }
    }
    SpanShader(const SpanShader&) = delete;
    SpanShader& operator=(const SpanShader&) = delete;

    // Pixels x0 <= x < x1 of row y; the first is fx0 pixels right of and fy
    // below the plane's origin. flatW: the plane's w = 1 / q where q is the
    // same everywhere, else 0.
    FF_LANE void Row(const Plane& pl, i32 y, i32 x0, i32 x1, f32 fx0, f32 fy, f32 flatW);

private:
    // The draw's choices, constant for a fixed key.
    static constexpr bool kAny = Key == kAnyState;
    FF_LANE bool Depth() const { return kAny ? p_.depth != nullptr : (Key & kDepthWords) != 0; }
    FF_LANE bool DepthWords() const { return kAny ? p_.depthBytes == 4 : true; }
    FF_LANE bool DepthTest() const { return kAny ? p_.depthTest : true; }
    FF_LANE bool Stencil() const { return kAny && p_.stencil; }
    FF_LANE u32 Stages() const { return kAny ? p_.stageCount : 1; }
    FF_LANE bool Textured(u32 i) const { return kAny ? p_.stage[i].textured : (Key & kTextured) != 0; }
    FF_LANE bool Blend() const { return kAny ? p_.blend : (Key & kBlended) != 0; }
    FF_LANE u32 Fog() const { return kAny ? p_.fog : (Key & kVertexFog) ? PIXEL_FOG_VERTEX : PIXEL_FOG_NONE; }
    FF_LANE bool ColorWords() const { return kAny ? p_.colorBytes == 4 : true; }

    const PixelSetup& p_;
    // With both stencil and alpha test, pixels failing the depth or stencil
    // test still need the alpha test to know whether their stencil changes.
    const bool earlyOut_;
    // The alpha of a pixel is tested, blended with or kept by the target.
    // Else a one-stage shader leaves it out; the target's X8 bits are set.
    const bool alpha_;
    // Pixels in the colour and depth rows' memory.
    const i32 colorRowPixels_, depthRowPixels_;
    // A fixed key's one stage is simple: computed without the tables below.
    const StageKind colorKind_, alphaKind_;
    const bool simple_;
    Lanes4 diffuse_, tfactor_, tex_[kBlendStages], out_[kBlendStages];
    StageArgs colorArgs_[kBlendStages], alphaArgs_[kBlendStages];
};

template <u32 Key>
FF_LANE void SpanShader<Key>::Row(const Plane& pl, i32 y, i32 x0, i32 x1, f32 fx0, f32 fy, f32 flatW) {
    const PixelSetup& p = p_;
    // The row's values at fx = 0.
    const Gradients& g = pl.g;
    const v4f rowQzf = pl.at.qzf + g.dy.qzf * fy, rowCol = pl.at.col + g.dy.col * fy;
    const v4f rowTex = pl.at.tex + g.dy.tex * fy;
    u8* colorRow = p.color + static_cast<std::ptrdiff_t>(y) * p.colorPitch;
    u8* depthRow = Depth() ? p.depth + static_cast<std::ptrdiff_t>(y) * p.depthPitch : nullptr;
    // Read once: the writes to the targets could otherwise change them.
    const u32 depthShift = p.depthShift, depthMask = p.depthMask, keepLow = (1u << depthShift) - 1;
    const f64 depthMax = p.depthMax;
    Lanes4 &diffuse = diffuse_, *tex = tex_, *out = out_;

    // Groups are aligned in the row, so that reads find the last write in
    // flight, unless groups starting at x0 take one fewer: a row of 3 to 8
    // pixels then takes one group, not two.
    const i32 aligned = x0 & ~(kLanes - 1);
    const u32 groups = static_cast<u32>(x1 - x0 + kLanes - 1) / kLanes;  // x1 > x0
    const bool fewer = groups < static_cast<u32>(x1 - aligned + kLanes - 1) / kLanes;
    for (i32 x = fewer ? x0 : aligned; x < x1; x += kLanes) {
        const i32 lo = x0 > x ? x0 - x : 0, hi = x1 - x < kLanes ? x1 - x : kLanes;
        const vf8 fx = fx0 + ToFloat(ToInt(LaneIndex()) + (x - x0));
        const vi8 covered = (LaneIndex() >= static_cast<f32>(lo)) & (LaneIndex() < static_cast<f32>(hi));
        vi8 stencilPass = covered, depthPass = covered;
        vu8 raw = SplatU(0), zq = SplatU(0);
        u8* zp = depthRow ? depthRow + static_cast<std::ptrdiff_t>(x) * (DepthWords() ? 4 : p.depthBytes) : nullptr;
        if (zp) {
            raw = LoadDepth(DepthWords(), zp, lo, hi, x + kLanes <= depthRowPixels_);
            if (Stencil()) {
                const vu8 ref = SplatU(p.stencilRef & p.stencilMask & p.stencilMax);
                stencilPass &= PassMask(p.stencilFunc, (vi8)ref, (vi8)(raw & (p.stencilMask & p.stencilMax)));
            }
            if (DepthTest()) {
                const vf8 z = Clamp01(rowQzf[1] + g.dx.qzf[1] * fx);
                zq = QuantizeDepth(depthShift, depthMax, DepthWords(), z);
                depthPass &= depthShift == 0 && DepthWords() ? PassMaskWide(depthMask, zq, raw)
                                                             : PassMask(depthMask, (vi8)zq, (vi8)(raw >> depthShift));
            }
        }
        vi8 live = covered & stencilPass & depthPass;
        const bool anyLive = Any(live);
        if (!anyLive && earlyOut_ && !Stencil()) continue;
        if (anyLive || !earlyOut_) {
            const vf8 w = flatW != 0.0f ? SplatF(flatW) : 1.0f / (rowQzf[0] + g.dx.qzf[0] * fx);
            // Stage 0's texture stays in registers where the stage is simple.
            Lanes4 texel0;
            if (!Textured(0))
                for (int k = 0; k < 4; ++k) texel0.c[k] = SplatF(1.0f);
            for (u32 i = 0; i < Stages(); ++i) {
                const StageSetup& st = p.stage[i];
                if (!Textured(i)) continue;
                const u32 l = 2 * i;
                const vf8 u = (rowTex[l] + g.dx.tex[l] * fx) * w, v = (rowTex[l + 1] + g.dx.tex[l + 1] * fx) * w;
                vf8 lod = SplatF(0.0f);
                if (st.sampler.needLod) {
                    const f32 du[2] = {g.dx.tex[l], g.dy.tex[l]}, dv[2] = {g.dx.tex[l + 1], g.dy.tex[l + 1]};
                    const f32 dq[2] = {g.dx.qzf[0], g.dy.qzf[0]};
                    lod = LevelOfDetail(u, v, w, du, dv, dq, st.sampler.size[0], st.sampler.mip == D3DTEXF_LINEAR);
                }
                (i == 0 ? texel0 : tex[i]) = SampleLanes(st.sampler, u, v, lod);
            }
            // Loops over channels run four times, so that the compiler keeps
            // the channels in registers.
            const int channels = alpha_ ? 4 : 3;
            Lanes4 diffuseNow{}, result{};
            for (int k = 0; k < 4; ++k)
                if (k < channels) diffuseNow.c[k] = (rowCol[k] + g.dx.col[k] * fx) * w;
            if (simple_) {
                for (int k = 0; k < 3; ++k) result.c[k] = SimpleStage(colorKind_, texel0.c[k], diffuseNow.c[k]);
                if (alpha_) result.c[3] = SimpleStage(alphaKind_, texel0.c[3], diffuseNow.c[3]);
            } else {
                diffuse = diffuseNow;
                if (Textured(0)) tex[0] = texel0;
                for (u32 i = 0; i < Stages(); ++i) {
                    Combine(p.stage[i].colorOp, colorArgs_[i], tex[i].c[3], out[i], 0, 3);
                    if (alpha_) Combine(p.stage[i].alphaOp, alphaArgs_[i], tex[i].c[3], out[i], 3, 4);
                }
                result = Stages() ? out[Stages() - 1] : diffuse;
            }
            Lanes4 color;
            vi8 src[4] = {};
            for (int k = 0; k < 4; ++k) {
                if (k >= channels) continue;
                color.c[k] = Clamp01(result.c[k]);
                src[k] = UnitToByte(color.c[k]);
            }
            vi8 alphaPass = covered;
            if (p.alphaTest) alphaPass &= PassMask(p.alphaMask, src[3], SplatI(static_cast<i32>(p.alphaRef)));
            if (Stencil()) {
                // Stencil changes for every pixel that passed the alpha test.
                const vi8 touched = covered & alphaPass;
                for (i32 i = lo; i < hi; ++i) {
                    if (!touched[i]) continue;
                    raw[i] = ApplyStencilOp(
                        p, raw[i], !stencilPass[i] ? p.stencilFail : !depthPass[i] ? p.stencilZFail : p.stencilPass);
                }
            }
            live &= alphaPass;

            if (Any(live)) {
                if (Fog() != PIXEL_FOG_NONE) {
                    vf8 f;
                    if (Fog() == PIXEL_FOG_VERTEX) {
                        f = (rowQzf[2] + g.dx.qzf[2] * fx) * w;
                    } else {
                        for (i32 i = 0; i < kLanes; ++i) f[i] = FogFactor(p.tableFog, w[i]);
                    }
                    f = Clamp01(f);
                    for (int k = 0; k < 3; ++k) {
                        const vf8 fogK = SplatF(p.fogColor[k]);
                        src[k] = ToByte(fogK + (color.c[k] - fogK) * f);
                    }
                }
                u8* cp = colorRow + static_cast<std::ptrdiff_t>(x) * (ColorWords() ? 4 : p.colorBytes);
                vu8 packed;
                if (Blend()) {
                    const vu8 dst = LoadColor(p, ColorWords(), cp, lo, hi, x + kLanes <= colorRowPixels_);
                    if (p.srcBlend == D3DBLEND_SRCALPHA && p.dstBlend == D3DBLEND_INVSRCALPHA) {
                        packed = BlendSourceAlpha(src, dst);
                    } else {
                        vi8 d[4], sf[4], df[4];
                        for (int k = 0; k < 4; ++k) d[k] = (vi8)((dst >> (8 * k)) & 255);
                        BlendFactor(p.srcBlend, src, d, sf);
                        BlendFactor(p.dstBlend, src, d, df);
                        for (int k = 0; k < 4; ++k)
                            src[k] = MinI(Div255(src[k] * sf[k] + d[k] * df[k]), SplatI(255));
                        packed = Pack(src);
                    }
                } else {
                    packed = Pack(src);
                }
                StoreColor(p, ColorWords(), cp, x, y, lo, hi, x + kLanes <= colorRowPixels_, packed, live);
                if (zp && p.depthWrite) raw = (vu8)live ? ((zq << depthShift) | (raw & keepLow)) : raw;
            }
        } else {
            // Every pixel failed the stencil or the depth test.
            for (i32 i = lo; i < hi; ++i) raw[i] = ApplyStencilOp(p, raw[i], !stencilPass[i] ? p.stencilFail : p.stencilZFail);
        }
        if (zp && (p.depthWrite || Stencil())) StoreDepth(DepthWords(), zp, lo, hi, x + kLanes <= depthRowPixels_, raw);
    }
}

// The triangle rasteriser compiled for one shape; ff_span_shape.h holds the
// bodies, which only the files that compile them include.
template <u32 Key>
struct SpanShape {
    static void RasterSse2(const PixelSetup& p, const TriangleSetup& t, RowBand band);
    __attribute__((target("avx2"))) static void RasterAvx2(const PixelSetup& p, const TriangleSetup& t, RowBand band);
};

// One row of any state, as ShadeSpan draws it (ff_span_rows_*.cpp).
void ShadeRowSse2(const PixelSetup& p, const Plane& pl, i32 y, i32 x0, i32 x1, f32 fx0, f32 fy);
__attribute__((target("avx2"))) void ShadeRowAvx2(const PixelSetup& p, const Plane& pl, i32 y, i32 x0, i32 x1,
                                                  f32 fx0, f32 fy);

}  // namespace ff
