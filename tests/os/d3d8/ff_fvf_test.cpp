// FVF decoding and the single-pass check of the stage states.
#include <gtest/gtest.h>

#include "os/d3d8/ff_canvas.h"

using namespace fftest;

TEST(FfFvf, DecodesLayouts) {
    // Offsets are in bytes from the start of the vertex, and -1 means that the element is absent.
    // Sizes count floats per coordinate set, 0 for an unused set.
    struct Case {
        u32 fvf;
        u32 stride;
        i32 normal, diffuse, specular;
        u32 texCount;
        i32 tex0, tex1;
        u32 size0, size1;
    };
    // Elements follow each other without gaps. For 0x152, the position takes 12 bytes, the normal
    // 12, the diffuse colour 4 and one coordinate pair 8: normal at 12, diffuse at 24, coordinates
    // at 28, stride 36.
    const Case cases[] = {
        {0x144, 28, -1, 16, -1, 1, 20, -1, 2, 0},                 // screen, diffuse, one set
        {0x142, 24, -1, 12, -1, 1, 16, -1, 2, 0},
        {0x042, 16, -1, 12, -1, 0, -1, -1, 0, 0},
        {0x152, 36, 12, 24, -1, 1, 28, -1, 2, 0},
        {0x252, 44, 12, 24, -1, 2, 28, 36, 2, 2},
        {0x0C4, 24, -1, 16, 20, 0, -1, -1, 0, 0},                 // specular after diffuse
        {D3DFVF_XYZB1 | D3DFVF_NORMAL, 28, 16, -1, -1, 0, -1, -1, 0, 0},  // one blend weight
        {D3DFVF_XYZB5 | D3DFVF_DIFFUSE, 36, -1, 32, -1, 0, -1, -1, 0, 0},
        {D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE, 20, -1, 16, -1, 0, -1, -1, 0, 0},
        // Set sizes: code 1 is three floats, 2 four, 3 one.
        {0x202 | (1u << 16) | (3u << 18), 28, -1, -1, -1, 2, 12, 24, 3, 1},
        {0x102 | (2u << 16), 28, -1, -1, -1, 1, 12, -1, 4, 0},
    };
    for (const Case& k : cases) {
        FvfLayout l;
        // Fatal, since the layout fields mean nothing after a failed decode.
        ASSERT_TRUE(DecodeFvf(k.fvf, l)) << std::hex << k.fvf;
        EXPECT_EQ(l.stride, k.stride) << std::hex << k.fvf;
        EXPECT_EQ(l.normal, k.normal) << std::hex << k.fvf;
        EXPECT_EQ(l.diffuse, k.diffuse) << std::hex << k.fvf;
        EXPECT_EQ(l.specular, k.specular) << std::hex << k.fvf;
        EXPECT_EQ(l.texCount, k.texCount) << std::hex << k.fvf;
        EXPECT_EQ(l.tex[0], k.tex0) << std::hex << k.fvf;
        EXPECT_EQ(l.tex[1], k.tex1) << std::hex << k.fvf;
        EXPECT_EQ(l.texSize[0], k.size0) << std::hex << k.fvf;
        EXPECT_EQ(l.texSize[1], k.size1) << std::hex << k.fvf;
        EXPECT_EQ(l.pretransformed, (k.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW) << std::hex << k.fvf;
    }
    FvfLayout l;
    // The first two codes have no position, the third asks for nine coordinate sets where eight is
    // the limit, and the last sets a bit that none of the layouts above use.
    for (u32 bad : {0x000u, 0x040u, 0x902u, 0x2002u}) EXPECT_FALSE(DecodeFvf(bad, l)) << std::hex << bad;
}

TEST(FfValidate, ReportsWhatOnePassCannotDo) {
    // Bound to stage 0 in every case, so that its texture argument and filter states refer to a
    // real texture.
    TestTexture tex(1, 1, 1, D3DFMT_A8R8G8B8, [](u32, u32, u32) { return 0xFFFFFFFFu; });
    struct Case {
        const char* name;
        u32 stage, type, value;
        Validation want;
    };
    // The unread argument passes although its value is odd: MODULATE reads arguments 1 and 2, and
    // only three-operand operations read argument 0.
    const Case cases[] = {
        {"defaults", 0, D3DTSS_COLOROP, D3DTOP_MODULATE, Validation::Ok},
        {"multiply-add on stage 1", 1, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD, Validation::Ok},
        {"unknown colour op", 0, D3DTSS_COLOROP, 24, Validation::UnsupportedColorOperation},
        {"specular argument", 0, D3DTSS_COLORARG2, 4, Validation::UnsupportedColorArg},
        {"complemented argument", 0, D3DTSS_COLORARG1, D3DTA_TEXTURE | 0x10, Validation::UnsupportedColorArg},
        {"unread argument", 0, D3DTSS_COLORARG0, 5, Validation::Ok},
        {"unknown alpha op", 0, D3DTSS_ALPHAOP, 6, Validation::UnsupportedAlphaOperation},
        {"alpha argument", 0, D3DTSS_ALPHAARG1, 5, Validation::UnsupportedAlphaArg},
        {"anisotropic", 0, D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC, Validation::UnsupportedTextureFilter},
        {"third stage", 2, D3DTSS_COLOROP, D3DTOP_MODULATE, Validation::TooManyOperations},
    };
    for (const Case& k : cases) {
        State s;
        SetDefaultState(s, false);
        s.texture[0] = &tex.texture;
        // A disabled stage ends the chain, so stage 1 must be active for stage 2 to count.
        if (k.stage == 2) s.tss[1][D3DTSS_COLOROP] = D3DTOP_MODULATE;
        // Stage 1 has no texture, so its first argument moves to the texture factor and leaves the
        // operation as the thing tested.
        if (k.stage == 1) s.tss[1][D3DTSS_COLORARG1] = D3DTA_TFACTOR;
        // Applied last so that it overrides the setup above.
        s.tss[k.stage][k.type] = k.value;
        EXPECT_EQ(Validate(s), k.want) << k.name;
    }
}
