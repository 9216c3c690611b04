/*
 * Turns raw vertices into lit, textured vertices in homogeneous pixels, in two steps. PrepareTnl
 * condenses the render state and vertex layout into a TnlSetup, and ProcessVertices reads nothing
 * but that setup and the vertex bytes, so a change of state takes effect once PrepareTnl has run
 * again. Positions go from model space to pixels through one combined matrix, while lighting and
 * vertex fog work in camera space. Vectors are rows, so matrices are multiplied in the order they
 * apply. Pretransformed vertices bypass the matrices, lighting and texture transforms.
 */
#include "os/d3d8/ff_tnl.h"

#include <cstring>

namespace ff {

namespace {

// The blue-first order matches Vtx::col, so material, light and vertex colours can be multiplied
// lane by lane.
v4f ColorOf(const D3DCOLORVALUE& c) { return v4f{c.b, c.g, c.r, c.a}; }

// Treats p as (x, y, z, 1), so the fourth row adds the translation. The resulting w is dropped,
// which suits affine matrices such as world and view.
D3DVECTOR TransformPoint(const D3DVECTOR& p, const D3DMATRIX& m) {
    return D3DVECTOR{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// Leaves out the fourth row: a direction must not move with the camera's position.
D3DVECTOR TransformDirection(const D3DVECTOR& d, const D3DMATRIX& m) {
    return D3DVECTOR{d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0],
                d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
                d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]};
}

// Normals go through the inverse transpose of the camera matrix's 3x3 part;
// a singular matrix gives zero normals.
void NormalMatrix(const D3DMATRIX& m, f32 out[3][3]) {
    const f32 (*a)[4] = m.m;
    f32 c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    f32 c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    f32 c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    f32 det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    // The negated comparison also catches a NaN determinant, which a plain "less than" test would
    // let through to the division.
    if (!(std::fabs(det) > 1e-20f)) {
        std::memset(out, 0, sizeof(f32) * 9);
        return;
    }
    f32 inv = 1.0f / det;
    // Cofactor matrix divided by the determinant is the inverse transpose.
    out[0][0] = c00 * inv;
    out[0][1] = c01 * inv;
    out[0][2] = c02 * inv;
    out[1][0] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
    out[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
    out[1][2] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
    out[2][0] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    out[2][1] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    out[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
}

// Row i of the inverse transpose multiplies component i of the normal.
D3DVECTOR TransformNormal(const D3DVECTOR& n, const f32 m[3][3]) {
    return D3DVECTOR{n.x * m[0][0] + n.y * m[1][0] + n.z * m[2][0], n.x * m[0][1] + n.y * m[1][1] + n.z * m[2][1],
                n.x * m[0][2] + n.y * m[1][2] + n.z * m[2][2]};
}

D3DVECTOR ReadVec3(const u8* p) {
    D3DVECTOR v;
    std::memcpy(&v, p, 12);
    return v;
}

u32 ReadU32(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

// Which vertex colour feeds a material colour, or -1 for the material.
i32 MaterialSource(const State& s, const FvfLayout& fvf, u32 rs) {
    if (!s.rs[D3DRS_COLORVERTEX]) return -1;
    if (s.rs[rs] == D3DMCS_COLOR1) return fvf.diffuse;
    if (s.rs[rs] == D3DMCS_COLOR2) return fvf.specular;
    return -1;
}

CameraLight ToCamera(const D3DLIGHT8& l, const D3DMATRIX& view) {
    CameraLight c{};
    c.type = l.Type;
    c.diffuse = ColorOf(l.Diffuse);
    c.ambient = ColorOf(l.Ambient);
    c.position = TransformPoint(l.Position, view);
    D3DVECTOR dir = Normalize(TransformDirection(l.Direction, view));
    // Negated so that LightVertex can use it directly as the vector from the vertex to the light.
    // Spots keep the original direction, as their cone test needs the axis.
    if (l.Type == D3DLIGHT_DIRECTIONAL) dir = D3DVECTOR{-dir.x, -dir.y, -dir.z};
    c.direction = dir;
    c.range = l.Range;
    c.att0 = l.Attenuation0;
    c.att1 = l.Attenuation1;
    c.att2 = l.Attenuation2;
    // Theta and Phi are full cone angles; the test in LightVertex measures from the axis, hence
    // the halves.
    c.cosTheta = std::cos(l.Theta * 0.5f);
    c.cosPhi = std::cos(l.Phi * 0.5f);
    c.falloff = l.Falloff;
    return c;
}

// Expects p and n in camera space, like the lights. Each light adds an ambient and a diffuse part,
// and the sum is clamped once at the end, so the order of the lights doesn't lead to different
// clamping.
v4f LightVertex(const TnlSetup& t, const D3DVECTOR& p, const D3DVECTOR& n, v4f diffuse, v4f ambient, v4f emissive) {
    v4f acc = emissive + ambient * t.globalAmbient;
    for (u32 i = 0; i < t.lightCount; ++i) {
        const CameraLight& l = t.light[i];
        D3DVECTOR dir;
        f32 scale = 1.0f;
        if (l.type == D3DLIGHT_DIRECTIONAL) {
            dir = l.direction;
        } else {
            D3DVECTOR d{l.position.x - p.x, l.position.y - p.y, l.position.z - p.z};
            f32 dist = std::sqrt(Dot(d, d));
            if (dist > l.range) continue;
            f32 denom = l.att0 + l.att1 * dist + l.att2 * dist * dist;
            // With all attenuation factors zero the light keeps full strength instead of dividing
            // by zero.
            scale = denom > 0.0f ? 1.0f / denom : 1.0f;
            // A vertex exactly at the light gets a zero direction, so no diffuse light, but still
            // the ambient part.
            f32 inv = dist > 0.0f ? 1.0f / dist : 0.0f;
            dir = D3DVECTOR{d.x * inv, d.y * inv, d.z * inv};
            if (l.type == D3DLIGHT_SPOT) {
                // dir points to the light and the axis away from it, so the sign is flipped: rho
                // is 1 on the axis and falls towards the edge.
                f32 rho = -Dot(dir, l.direction);
                if (rho <= l.cosPhi) continue;
                if (rho <= l.cosTheta) {
                    // Between the cones the light fades. With cosPhi 0.5, cosTheta 0.9 and rho
                    // 0.7, f is 0.5; a falloff of 2 makes it 0.25. Equal cones never get here,
                    // since rho is already above cosPhi, so the divisor isn't zero.
                    f32 f = (rho - l.cosPhi) / (l.cosTheta - l.cosPhi);
                    scale *= l.falloff == 1.0f ? f : std::pow(f, l.falloff);
                }
            }
        }
        f32 nl = Dot(n, dir);
        if (nl < 0.0f) nl = 0.0f;
        // Distance and cone scale both parts, but the angle to the normal affects diffuse alone.
        acc += Splat(scale) * (ambient * l.ambient + diffuse * l.diffuse * Splat(nl));
    }
    acc = Saturate(acc);
    // Alpha comes from the diffuse material colour; the lights' alpha sums are discarded.
    acc[3] = Saturate(diffuse)[3];
    return acc;
}

}  // namespace

void PrepareTnl(const State& s, const FvfLayout& fvf, TnlSetup& t) {
    t.fvf = fvf;
    const D3DVIEWPORT8& vp = s.viewport;
    D3DMATRIX toViewport = IdentityMatrix();
    // Maps clip space to pixels before the division by w. With X 0 and Width 640, x = -w gives 0
    // and x = w gives 640 * w. The height is negative because clip y points up while rows count
    // down.
    toViewport.m[0][0] = 0.5f * static_cast<f32>(vp.Width);
    toViewport.m[1][1] = -0.5f * static_cast<f32>(vp.Height);
    toViewport.m[3][0] = static_cast<f32>(vp.X) + 0.5f * static_cast<f32>(vp.Width);
    toViewport.m[3][1] = static_cast<f32>(vp.Y) + 0.5f * static_cast<f32>(vp.Height);
    t.toCamera = Multiply(s.world, s.view);
    t.toScreen = Multiply(Multiply(t.toCamera, s.projection), toViewport);
    NormalMatrix(t.toCamera, t.normalMatrix);
    t.normalize = s.rs[D3DRS_NORMALIZENORMALS] != 0;

    t.lighting = s.rs[D3DRS_LIGHTING] != 0 && !fvf.pretransformed;
    t.lightCount = s.lightCount < kMaxActiveLights ? s.lightCount : kMaxActiveLights;
    // Lights are given in world space, so they pass through the view matrix alone, not toCamera.
    for (u32 i = 0; i < t.lightCount; ++i) t.light[i] = ToCamera(s.light[i], s.view);
    t.globalAmbient = UnpackColor(s.rs[D3DRS_AMBIENT]);
    t.material[0] = ColorOf(s.material.Diffuse);
    t.material[1] = ColorOf(s.material.Ambient);
    t.material[2] = ColorOf(s.material.Emissive);
    t.source[0] = MaterialSource(s, fvf, D3DRS_DIFFUSEMATERIALSOURCE);
    t.source[1] = MaterialSource(s, fvf, D3DRS_AMBIENTMATERIALSOURCE);
    t.source[2] = MaterialSource(s, fvf, D3DRS_EMISSIVEMATERIALSOURCE);

    // Table fog is worked out per pixel; vertex fog here, from the camera
    // distance or, with no vertex fog mode, from the specular alpha.
    t.fog = s.rs[D3DRS_FOGENABLE] && s.rs[D3DRS_FOGTABLEMODE] == D3DFOG_NONE;
    // Pretransformed vertices have no camera position to measure from, so their fog has to come
    // from the specular alpha.
    t.fogFromSpecular = fvf.pretransformed || s.rs[D3DRS_FOGVERTEXMODE] == D3DFOG_NONE;
    t.fogParams = FogParams{s.rs[D3DRS_FOGVERTEXMODE], RsFloat(s, D3DRS_FOGSTART), RsFloat(s, D3DRS_FOGEND),
                            RsFloat(s, D3DRS_FOGDENSITY)};

    for (u32 i = 0; i < kBlendStages; ++i) {
        u32 tci = s.tss[i][D3DTSS_TEXCOORDINDEX];
        // The mask removes D3DTTFF_PROJECTED, which lies above the low byte, leaving the component
        // count to decide whether the matrix applies.
        u32 flags = s.tss[i][D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF;
        // The low half selects a coordinate set, the high half a generator: 0x00010001 is set 1
        // with the camera space normal.
        t.tex[i].set = tci & 0xFFFF;
        t.tex[i].gen = tci & 0xFFFF0000u;
        t.tex[i].transform = flags != D3DTTFF_DISABLE && !fvf.pretransformed;
        t.tex[i].matrix = s.textureTransform[i];
    }
}

void ProcessVertices(const TnlSetup& t, const u8* src, u32 stride, u32 count, Vtx* out) {
    const FvfLayout& f = t.fvf;
    const D3DMATRIX& m = t.toScreen;
    for (u32 n = 0; n < count; ++n, src += stride) {
        Vtx& o = out[n];
        D3DVECTOR p = ReadVec3(src);
        D3DVECTOR cam{0.0f, 0.0f, 0.0f};
        D3DVECTOR normal{0.0f, 0.0f, 0.0f};
        if (f.pretransformed) {
            f32 rhw;
            std::memcpy(&rhw, src + 12, 4);
            // The upper bound rejects infinity, and NaN fails both comparisons.
            if (rhw > 0.0f && rhw <= 3.4e38f) {
                // Undoes the division by w, so both kinds of vertex reach clipping in one form: x
                // 100 with rhw 0.5 becomes w 2 and x * w 200.
                f32 w = 1.0f / rhw;
                o.pos = v4f{p.x * w, p.y * w, p.z * w, w};
            } else {
                o.pos = Splat(std::nanf(""));  // outside every plane, never interpolated
            }
        } else {
            o.pos = v4f{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                        p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                        p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2],
                        p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3]};
            // Skipped when neither user needs it; cam then stays zero.
            if (t.lighting || t.fog) cam = TransformPoint(p, t.toCamera);
            if (f.normal >= 0) {
                normal = TransformNormal(ReadVec3(src + f.normal), t.normalMatrix);
                // Scaling in the world matrix changes the length of normals, and with it the
                // brightness, unless this is on.
                if (t.normalize) normal = Normalize(normal);
            }
        }

        // Without a vertex colour, unlit vertices are white.
        v4f diffuse = f.diffuse >= 0 ? UnpackColor(ReadU32(src + f.diffuse)) : Splat(1.0f);
        if (t.lighting) {
            v4f mat[3];
            for (int i = 0; i < 3; ++i)
                mat[i] = t.source[i] >= 0 ? UnpackColor(ReadU32(src + t.source[i])) : t.material[i];
            o.col = LightVertex(t, cam, normal, mat[0], mat[1], mat[2]);
        } else {
            o.col = diffuse;
        }

        // Stays 1 when fog is off or the vertex has no specular colour to take it from.
        f32 fog = 1.0f;
        if (t.fog) {
            if (!t.fogFromSpecular)
                fog = FogFactor(t.fogParams, cam.z);
            else if (f.specular >= 0)
                fog = static_cast<f32>(ReadU32(src + f.specular) >> 24) * (1.0f / 255.0f);
        }
        o.misc = v4f{fog, 0.0f, 0.0f, 0.0f};

        for (u32 i = 0; i < kBlendStages; ++i) {
            const TexGen& g = t.tex[i];
            f32 c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            u32 size = 2;
            if (g.gen == D3DTSS_TCI_CAMERASPACENORMAL) {
                c[0] = normal.x;
                c[1] = normal.y;
                c[2] = normal.z;
                size = 3;
            } else if (g.gen == D3DTSS_TCI_PASSTHRU && g.set < f.texCount) {
                // The set may hold fewer than four floats, so just its own size is copied; the
                // rest of c stays zero.
                size = f.texSize[g.set];
                std::memcpy(c, src + f.tex[g.set], 4 * size);
            }
            f32 u = c[0], v = c[1];
            if (g.transform) {
                // The component after the last one given is 1, so a 2D
                // coordinate takes its translation from the third row.
                if (size < 4) c[size] = 1.0f;
                // Two columns suffice, because o.tex has room for u and v alone.
                const f32 (*tm)[4] = g.matrix.m;
                u = c[0] * tm[0][0] + c[1] * tm[1][0] + c[2] * tm[2][0] + c[3] * tm[3][0];
                v = c[0] * tm[0][1] + c[1] * tm[1][1] + c[2] * tm[2][1] + c[3] * tm[3][1];
            }
            o.tex[2 * i] = u;
            o.tex[2 * i + 1] = v;
        }
    }
}

}  // namespace ff
