// Vertex processing: lighting against hand-worked colours, material colour
// sources, texture-coordinate generation and transforms. Each case draws one
// point, whose pixel shows the processed vertex colour.
#include <gtest/gtest.h>

#include "os/d3d8/ff_canvas.h"

using namespace fftest;

namespace {

// Checks vertex processing by drawing single points and reading back the pixel each one lands on.
// The lighting tests start from LitCanvas, fill in material, colour sources and lights, and let
// DrawPoint draw and find the pixel. Expected colours are worked out in doubles and mostly
// compared with a tolerance of one step per channel. The texture-coordinate test uses a plain
// canvas instead, and the texel that appears tells which coordinate was generated. Lights count
// only up to lightCount, so it is set along with them.
struct Rgba {
    f64 r, g, b, a;
};

D3DCOLORVALUE Cv(const Rgba& c) { return D3DCOLORVALUE{f32(c.r), f32(c.g), f32(c.b), f32(c.a)}; }

// A canvas whose projection shrinks x and y by 4, so that camera-space
// positions within +-2 land on the 8x8 target; lighting is on.
Canvas LitCanvas() {
    Canvas c(8, 8, 0, D3DFMT_A8R8G8B8);
    c.state.projection.m[0][0] = c.state.projection.m[1][1] = 0.25f;
    c.state.rs[D3DRS_LIGHTING] = 1;
    // No texture is bound and a stage without one reads white, so taking alpha from the texture
    // argument would hide the vertex alpha.
    c.state.tss[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG2;  // the vertex alpha
    return c;
}

u32 DrawPoint(Canvas& c, const LitVertex& v) {
    c.Fill(0);
    std::vector<LitVertex> pts = {v};
    EXPECT_TRUE(c.Draw(kLitFvf, D3DPT_POINTLIST, pts, 1));
    // Screen position: (x * 0.25 + 1) * 4, rounded to its pixel.
    int px = static_cast<int>(std::ceil((v.x * 0.25 + 1) * 4 - 0.5));
    int py = static_cast<int>(std::ceil((1 - v.y * 0.25) * 4 - 0.5));
    return c.At(px, py);
}

D3DLIGHT8 MakeLight(D3DLIGHTTYPE type, Rgba diffuse, Rgba ambient) {
    // Zeroing leaves position, direction, cone angles and the linear and quadratic attenuation at
    // 0. Callers must set a direction or position themselves; with the values below attenuation is
    // 1 at distances up to 100.
    D3DLIGHT8 l{};
    l.Type = type;
    l.Diffuse = Cv(diffuse);
    l.Ambient = Cv(ambient);
    l.Range = 100;
    l.Falloff = 1;
    l.Attenuation0 = 1;
    return l;
}

}  // namespace

TEST(FfLighting, LightTypesMatchHandWorkedColours) {
    const Rgba md{0.8, 0.6, 0.4, 0.5}, ma{0.5, 0.5, 0.5, 1}, me{0.05, 0.1, 0.0, 0};
    const Rgba ld{1.0, 0.5, 0.25, 1}, la{0.2, 0.2, 0.2, 1};
    const Rgba global{64 / 255.0, 64 / 255.0, 64 / 255.0, 1};
    // These are the halves of the Theta and Phi that the spot light gets below, and must change
    // with them.
    const f64 cosHalfTheta = std::cos(0.2), cosHalfPhi = std::cos(0.6);
    // With rho = 0.894 between cos 0.6 = 0.825 and cos 0.2 = 0.980, the factor is 0.069 / 0.155,
    // about 0.45. A falloff of 2 squares it to about 0.20.
    const f64 spotOffAxis = (2 / std::sqrt(5.0) - cosHalfPhi) / (cosHalfTheta - cosHalfPhi);
    struct Case {
        const char* name;
        D3DLIGHT8 light;
        LitVertex v;
        f64 scale;  // attenuation x spot factor: weighs the light's ambient and diffuse
        f64 nl;     // N.L
    };
    auto point = [&](f32 range, f32 a0, f32 a1, f32 a2) {
        D3DLIGHT8 l = MakeLight(D3DLIGHT_POINT, ld, la);
        // The test vertices sit at z 0.5, so this is 2 units in front of them.
        l.Position = D3DVECTOR{0, 0, -1.5f};
        l.Range = range;
        l.Attenuation0 = a0;
        l.Attenuation1 = a1;
        l.Attenuation2 = a2;
        return l;
    };
    auto spot = [&](f32 falloff) {
        D3DLIGHT8 l = point(100, 1, 0, 0);
        l.Type = D3DLIGHT_SPOT;
        l.Direction = D3DVECTOR{0, 0, 1};
        l.Theta = 0.4f;
        l.Phi = 1.2f;
        l.Falloff = falloff;
        return l;
    };
    D3DLIGHT8 dir = MakeLight(D3DLIGHT_DIRECTIONAL, ld, la);
    dir.Direction = D3DVECTOR{0, 0, 1};
    // N.L uses the direction towards the light, (0, 0, -1), so the normal (0, 0.6, -0.8) gives
    // 0.8. From behind, N.L is 0 but the scale stays 1, so the light's ambient still counts; out
    // of range or outside the cone it is lost as well. The last spot vertex lies (-1.5, 0, 2) from
    // the light, so rho = 2 / 2.5, below the outer cone's 0.825.
    const Case cases[] = {
        {"directional", dir, {0, 0, 0.5f, 0, 0.6f, -0.8f, 0}, 1, 0.8},
        {"directional from behind", dir, {0, 0, 0.5f, 0, 0, 1, 0}, 1, 0},
        // Light 2 units away: 1 / (1 + 0.5 * 2 + 0.25 * 4) = 1/3.
        {"point attenuated", point(10, 1, 0.5f, 0.25f), {0, 0, 0.5f, 0, 0, -1, 0}, 1.0 / 3, 1},
        // The constant factor counts too: 1 / (2 + 0.5 * 2 + 0.25 * 4) = 1/4.
        {"point attenuated from 2", point(10, 2, 0.5f, 0.25f), {0, 0, 0.5f, 0, 0, -1, 0}, 1.0 / 4, 1},
        {"point out of range", point(1.5f, 1, 0, 0), {0, 0, 0.5f, 0, 0, -1, 0}, 0, 0},
        {"spot on axis", spot(1), {0, 0, 0.5f, 0, 0, -1, 0}, 1, 1},
        // (1, 0, 2) from the light: rho = 2 / sqrt 5 lies between the cones.
        {"spot between cones", spot(1), {1, 0, 0.5f, 0, 0, -1, 0}, spotOffAxis, 2 / std::sqrt(5.0)},
        {"spot falloff 2", spot(2), {1, 0, 0.5f, 0, 0, -1, 0}, spotOffAxis * spotOffAxis, 2 / std::sqrt(5.0)},
        {"spot outside", spot(1), {-1.5f, 0, 0.5f, 0, 0, -1, 0}, 0, 0},  // rho = 0.8
    };
    for (const Case& k : cases) {
        Canvas c = LitCanvas();
        c.state.material.Diffuse = Cv(md);
        c.state.material.Ambient = Cv(ma);
        c.state.material.Emissive = Cv(me);
        c.state.rs[D3DRS_AMBIENT] = 0xFF404040u;
        // The table's vertices carry colour 0, which would replace the material's diffuse if the
        // source were the vertex.
        c.state.rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_MATERIAL;
        c.state.light[0] = k.light;
        c.state.lightCount = 1;
        // Emissive and global ambient are added once, outside the scale. For red in the first
        // case: 0.05 + 0.5 * 0.251 + (0.5 * 0.2 + 0.8 * 1 * 0.8) = 0.9155, or 233 of 255.
        auto chan = [&](f64 e, f64 a, f64 g, f64 lamb, f64 d, f64 ldc) {
            return e + a * g + k.scale * (a * lamb + d * ldc * k.nl);
        };
        // Alpha is the material's diffuse alpha alone; the lights do not change it.
        u32 want = Argb(md.a, chan(me.r, ma.r, global.r, la.r, md.r, ld.r), chan(me.g, ma.g, global.g, la.g, md.g, ld.g),
                        chan(me.b, ma.b, global.b, la.b, md.b, ld.b));
        u32 got = DrawPoint(c, k.v);
        EXPECT_LE(ChannelDiff(got, want, true), 1) << k.name << std::hex << " got " << got << " want " << want;
    }
}

TEST(FfLighting, LightsAddUpAndClamp) {
    Canvas c = LitCanvas();
    c.state.material.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    D3DLIGHT8 a = MakeLight(D3DLIGHT_DIRECTIONAL, {0.75, 0.5, 0.1, 1}, {0, 0, 0, 0});
    a.Direction = D3DVECTOR{0, 0, 1};
    c.state.light[0] = c.state.light[1] = a;
    c.state.lightCount = 2;
    c.state.rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_MATERIAL;
    // The sums are 1.5, 1.0 and 0.2. Only red passes 1 and is cut off there.
    EXPECT_LE(ChannelDiff(DrawPoint(c, {0, 0, 0.5f, 0, 0, -1, 0}), Argb(1, 1, 1, 0.2), true), 1);
}

TEST(FfLighting, MaterialColourSources) {
    const u32 vertexColor = 0x80FF8040u;  // a 0.5, r 1, g 0.5, b 0.25
    struct Case {
        const char* name;
        u32 colorVertex, diffuseSrc, ambientSrc, emissiveSrc;
        // Alpha follows the diffuse source, so it is 0.5 only where diffuse comes from the vertex.
        // With emissive from the vertex the lit 0.2 is added to (1, 0.5, 0.25), giving 1 after
        // clamping, 0.7 and 0.45. A source the vertex does not carry falls back to the material.
        u32 want;
    };
    // Material: diffuse (0.2, 0.2, 0.2, 1), ambient 0, emissive 0; global
    // ambient white; one light of diffuse 1 facing the vertex.
    const Case cases[] = {
        {"material", 1, D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_MATERIAL, Argb(1, 0.2, 0.2, 0.2)},
        {"diffuse from vertex", 1, D3DMCS_COLOR1, D3DMCS_MATERIAL, D3DMCS_MATERIAL, Argb(0.5, 1, 0.5, 0.25)},
        {"colour vertex off", 0, D3DMCS_COLOR1, D3DMCS_COLOR1, D3DMCS_COLOR1, Argb(1, 0.2, 0.2, 0.2)},
        {"emissive from vertex", 1, D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_COLOR1, Argb(1, 1, 0.7, 0.45)},
        {"ambient from vertex", 1, D3DMCS_MATERIAL, D3DMCS_COLOR1, D3DMCS_MATERIAL, Argb(1, 1, 0.7, 0.45)},
        {"specular source without one", 1, D3DMCS_COLOR2, D3DMCS_MATERIAL, D3DMCS_MATERIAL, Argb(1, 0.2, 0.2, 0.2)},
    };
    for (const Case& k : cases) {
        Canvas c = LitCanvas();
        c.state.material.Diffuse = D3DCOLORVALUE{0.2f, 0.2f, 0.2f, 1};
        // White global ambient adds nothing while the material's ambient is 0, so it shows only
        // when the ambient source is the vertex colour.
        c.state.rs[D3DRS_AMBIENT] = 0xFFFFFFFFu;
        c.state.rs[D3DRS_COLORVERTEX] = k.colorVertex;
        c.state.rs[D3DRS_DIFFUSEMATERIALSOURCE] = k.diffuseSrc;
        c.state.rs[D3DRS_AMBIENTMATERIALSOURCE] = k.ambientSrc;
        c.state.rs[D3DRS_EMISSIVEMATERIALSOURCE] = k.emissiveSrc;
        D3DLIGHT8 l = MakeLight(D3DLIGHT_DIRECTIONAL, {1, 1, 1, 1}, {0, 0, 0, 0});
        l.Direction = D3DVECTOR{0, 0, 1};
        c.state.light[0] = l;
        c.state.lightCount = 1;
        u32 got = DrawPoint(c, {0, 0, 0.5f, 0, 0, -1, vertexColor});
        EXPECT_LE(ChannelDiff(got, k.want, true), 1) << k.name << std::hex << " got " << got;
    }
}

TEST(FfLighting, LightingOffPassesTheVertexColour) {
    Canvas c = LitCanvas();
    c.state.rs[D3DRS_LIGHTING] = 0;
    // No lighting arithmetic takes part, so the colour must come back bit for bit, alpha included.
    EXPECT_EQ(DrawPoint(c, {0, 0, 0.5f, 0, 0, -1, 0x80123456u}), 0x80123456u);
    struct Bare {
        f32 x, y, z;
    };
    std::vector<Bare> v = {{0, 0, 0.5f}};
    c.Fill(0);
    ASSERT_TRUE(c.Draw(D3DFVF_XYZ, D3DPT_POINTLIST, v, 1));
    EXPECT_EQ(c.At(4, 4), 0xFFFFFFFFu);  // no vertex colour: white
}

TEST(FfLighting, NormalsFollowTheWorldMatrixAndNormalizeOnRequest) {
    struct Case {
        f32 scale;      // uniform world scale
        f32 normalLen;  // length of the given normal
        u32 normalize;
        f64 want;  // N.L after the transform
    };
    const Case cases[] = {
        {1, 1, 0, 1.0}, {1, 0.5f, 0, 0.5}, {1, 0.5f, 1, 1.0},
        {2, 1, 0, 0.5},  // normals shrink by the inverse scale
        {2, 1, 1, 1.0},
    };
    // The light shines straight along the normal, so brightness equals the length of the
    // transformed normal. A scale of 2 halves a unit normal to 0.5, and normalizing brings it back
    // to 1.
    for (const Case& k : cases) {
        Canvas c = LitCanvas();
        c.state.world.m[0][0] = c.state.world.m[1][1] = c.state.world.m[2][2] = k.scale;
        c.state.material.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
        c.state.rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_MATERIAL;
        c.state.rs[D3DRS_NORMALIZENORMALS] = k.normalize;
        D3DLIGHT8 l = MakeLight(D3DLIGHT_DIRECTIONAL, {1, 1, 1, 1}, {0, 0, 0, 0});
        l.Direction = D3DVECTOR{0, 0, 1};
        c.state.light[0] = l;
        c.state.lightCount = 1;
        // Dividing z by the scale puts the point at depth 0.5 after the world transform in every
        // case.
        u32 got = DrawPoint(c, {0, 0, 0.5f / k.scale, 0, 0, -k.normalLen, 0});
        EXPECT_LE(ChannelDiff(got, Argb(1, k.want, k.want, k.want)), 1) << k.scale << " " << k.normalLen << " " << k.normalize;
    }
}

TEST(FfTexCoords, GenerationTransformsAndSetSelection) {
    // The fields follow the order the vertex format prescribes: position, normal, then the two
    // coordinate sets.
    struct V {
        f32 x, y, z;
        f32 nx, ny, nz;
        f32 u0, v0, u1, v1;
    };
    const u32 fvf = D3DFVF_XYZ | D3DFVF_NORMAL | (2 << D3DFVF_TEXCOUNT_SHIFT);
    struct Case {
        const char* name;
        u32 tci, flags;
        D3DMATRIX m;
        u32 texelX, texelY;
    };
    D3DMATRIX sphere{};  // camera-space normal to (0.5 + nx / 2, 0.5 - ny / 2)
    sphere.m[0][0] = 0.5f;
    sphere.m[1][1] = -0.5f;
    // The normal (0.6, -0.8, 0) gives u = 0.3 + 0.5 = 0.8 and v = 0.4 + 0.5 = 0.9, which is texel
    // (3, 3) of 4 x 4.
    sphere.m[3][0] = sphere.m[3][1] = 0.5f;
    sphere.m[2][0] = sphere.m[2][1] = 9;  // the normal's z is 0
    D3DMATRIX shift = IdentityMatrix();  // a 2D coordinate takes its translation from row 3
    shift.m[2][0] = 0.5f;
    shift.m[2][1] = 0.25f;
    // Using this row in place of the one above would give u = 9.1 where 0.1 + 0.5 = 0.6 is wanted.
    shift.m[3][0] = shift.m[3][1] = 9;
    // Set 1 at (0.6, 0.9) falls in texel (2, 3), and the shifted set 0 at (0.6, 0.45) in texel (2,
    // 1). Asking for three components of a two-component set must not change the texel.
    const Case cases[] = {
        {"set 0", 0, D3DTTFF_DISABLE, IdentityMatrix(), 0, 0},
        {"set 1", 1, D3DTTFF_DISABLE, IdentityMatrix(), 2, 3},
        {"camera-space normal", D3DTSS_TCI_CAMERASPACENORMAL, D3DTTFF_COUNT3, sphere, 3, 3},
        {"2D transform", 0, D3DTTFF_COUNT2, shift, 2, 1},
        {"3D count on 2D set", 0, D3DTTFF_COUNT3, shift, 2, 1},
    };
    TestTexture tex(4, 4, 1, D3DFMT_X8R8G8B8, GridTexel);
    for (const Case& k : cases) {
        Canvas c(8, 8);
        c.state.texture[0] = &tex.texture;
        c.state.tss[0][D3DTSS_TEXCOORDINDEX] = k.tci;
        c.state.tss[0][D3DTSS_TEXTURETRANSFORMFLAGS] = k.flags;
        c.state.textureTransform[0] = k.m;
        // Normal (0.6, -0.8, 0): u 0.8, v 0.9. Set 0 (0.1, 0.2), set 1 (0.6, 0.9).
        std::vector<V> v = {{0, 0, 0.5f, 0.6f, -0.8f, 0, 0.1f, 0.2f, 0.6f, 0.9f}};
        ASSERT_TRUE(c.Draw(fvf, D3DPT_POINTLIST, v, 1));
        // The vertex has no colour and so counts as white, which lets the texel through unchanged.
        EXPECT_EQ(c.Rgb(4, 4), GridTexel(0, k.texelX, k.texelY) & 0xFFFFFF) << k.name;
    }
}
