// Stencil test and operations, and ordered dithering into 16-bit targets.
#include <gtest/gtest.h>

#include "os/d3d8/ff_canvas.h"

using namespace fftest;

namespace {

// Each test builds a small canvas, sets its render states, draws a quad and reads the colour or
// depth-stencil bytes back. StencilPixel serves the tests that need a known starting stencil
// value, while the D16 and dithering tests use a plain Canvas. States go in before the draw they
// are meant for, and each table case gets a fresh canvas, so no stencil value or colour carries
// over from one case to the next.
constexpr u32 kGreen = 0xFF00FF00u;

// A one-pixel D24S8 canvas whose pixel starts black with stencil value s
// and depth 0.5; the draws come at depth 0.25.
struct StencilPixel : Canvas {
    explicit StencilPixel(u32 s) : Canvas(1, 1, D3DFMT_D24S8) {
        // Depth takes the upper 24 bits and stencil the low 8, so s must stay below 256. With s =
        // 5 the word is 0x80000005.
        const u32 word = (0x800000u << 8) | s;
        std::memcpy(depth.data(), &word, 4);
        state.rs[D3DRS_STENCILENABLE] = 1;
    }
    u32 Stencil() const {
        u32 word;
        std::memcpy(&word, depth.data(), 4);
        return word & 0xFF;
    }
    // The corners lie half a pixel around the centre of pixel (0, 0). Depth 0.25 passes a LESS
    // test against the stored 0.5, so a depth failure has to come from the depth function.
    bool DrawQuad(u32 color = kGreen) { return Rect(-0.5f, -0.5f, 0.5f, 0.5f, color, 0, 0, 0.25f); }
};

}  // namespace

TEST(FfStencil, OperationsFollowTheOutcomeOfBothTests) {
    enum Outcome { StencilFails, DepthFails, BothPass };
    struct Case {
        Outcome outcome;
        u32 op;
        u32 start, ref, writeMask;
        u32 want;
    };
    // INVERT turns 0x05 into 0xFA, which is 250. From 255, INCR wraps to 0 where INCRSAT stays.
    // The masked REPLACE keeps 0x50 of the old value and takes 0x0A from the reference, giving
    // 0x5A.
    const Case cases[] = {
        {StencilFails, D3DSTENCILOP_KEEP, 5, 9, 0xFF, 5},   {StencilFails, D3DSTENCILOP_ZERO, 5, 9, 0xFF, 0},
        {DepthFails, D3DSTENCILOP_REPLACE, 5, 9, 0xFF, 9},  {DepthFails, D3DSTENCILOP_INCRSAT, 5, 9, 0xFF, 6},
        {BothPass, D3DSTENCILOP_DECRSAT, 5, 9, 0xFF, 4},    {BothPass, D3DSTENCILOP_INVERT, 5, 9, 0xFF, 250},
        {BothPass, D3DSTENCILOP_INCR, 5, 9, 0xFF, 6},       {BothPass, D3DSTENCILOP_DECR, 5, 9, 0xFF, 4},
        {BothPass, D3DSTENCILOP_INCRSAT, 255, 9, 0xFF, 255}, {BothPass, D3DSTENCILOP_INCR, 255, 9, 0xFF, 0},
        {BothPass, D3DSTENCILOP_DECRSAT, 0, 9, 0xFF, 0},    {BothPass, D3DSTENCILOP_DECR, 0, 9, 0xFF, 255},
        {BothPass, D3DSTENCILOP_REPLACE, 0x55, 0xAA, 0x0F, 0x5A},  // only the written bits change
    };
    // Indexed by Outcome, so the two orders must stay the same.
    const u32 ops[3] = {D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS};
    for (const Case& k : cases) {
        StencilPixel c(k.start);
        c.state.rs[D3DRS_STENCILFUNC] = k.outcome == StencilFails ? D3DCMP_NEVER : D3DCMP_ALWAYS;
        c.state.rs[D3DRS_ZFUNC] = k.outcome == DepthFails ? D3DCMP_NEVER : D3DCMP_LESS;
        c.state.rs[D3DRS_STENCILREF] = k.ref;
        c.state.rs[D3DRS_STENCILWRITEMASK] = k.writeMask;
        c.state.rs[ops[k.outcome]] = k.op;
        ASSERT_TRUE(c.DrawQuad());
        EXPECT_EQ(c.Stencil(), k.want) << "outcome " << k.outcome << " op " << k.op << " start " << k.start;
        // Colour is written only when both tests pass; otherwise the starting black remains.
        EXPECT_EQ(c.Rgb(0, 0), k.outcome == BothPass ? 0x00FF00u : 0u) << "outcome " << k.outcome;
    }
}

TEST(FfStencil, ComparesTheReferenceWithTheStoredValueUnderTheMask) {
    struct Case {
        u32 func, ref, mask, stored;
        bool drawn;
    };
    // The mask applies to both sides: 0x13 and 0x23 each become 3 under 0x0F, but differ under
    // 0xFF.
    const Case cases[] = {
        {D3DCMP_EQUAL, 0x13, 0x0F, 0x23, true},   // equal in the low bits
        {D3DCMP_EQUAL, 0x13, 0xFF, 0x23, false},
        {D3DCMP_LESS, 2, 0xFF, 3, true},  // reference less than stored
        {D3DCMP_LESS, 3, 0xFF, 3, false},
        {D3DCMP_GREATEREQUAL, 3, 0xFF, 3, true},
        {D3DCMP_NOTEQUAL, 1, 0xFF, 1, false},
    };
    for (const Case& k : cases) {
        StencilPixel c(k.stored);
        c.state.rs[D3DRS_STENCILFUNC] = k.func;
        c.state.rs[D3DRS_STENCILREF] = k.ref;
        c.state.rs[D3DRS_STENCILMASK] = k.mask;
        ASSERT_TRUE(c.DrawQuad());
        EXPECT_EQ(c.Rgb(0, 0), k.drawn ? 0x00FF00u : 0u) << "func " << k.func << " ref " << k.ref;
    }
}

TEST(FfStencil, PixelsFailingTheAlphaTestLeaveTheStencilAlone) {
    for (bool stencilPasses : {true, false}) {
        StencilPixel c(5);
        c.state.rs[D3DRS_STENCILFUNC] = stencilPasses ? D3DCMP_ALWAYS : D3DCMP_NEVER;
        // Both operations would clear the value, so a 5 that survives means neither ran.
        c.state.rs[D3DRS_STENCILPASS] = c.state.rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_ZERO;
        c.state.rs[D3DRS_ALPHATESTENABLE] = 1;
        c.state.rs[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
        c.state.rs[D3DRS_ALPHAREF] = 0x80;
        c.state.tss[0][D3DTSS_ALPHAARG1] = D3DTA_DIFFUSE;
        // Alpha 0x40 is not greater than the reference 0x80, so this draw is rejected; the next
        // one, with 0xC0, gets through.
        ASSERT_TRUE(c.DrawQuad(0x40FFFFFFu));
        EXPECT_EQ(c.Stencil(), 5u);
        ASSERT_TRUE(c.DrawQuad(0xC0FFFFFFu));
        EXPECT_EQ(c.Stencil(), 0u);
    }
}

TEST(FfStencil, WithoutStencilBitsTheStateIsIgnored) {
    Canvas c(1, 1, D3DFMT_D16);
    c.state.rs[D3DRS_STENCILENABLE] = 1;
    // NEVER would reject the quad if the stencil test ran at all.
    c.state.rs[D3DRS_STENCILFUNC] = D3DCMP_NEVER;
    ASSERT_TRUE(c.Rect(-0.5f, -0.5f, 0.5f, 0.5f, kGreen));
    EXPECT_EQ(c.Rgb(0, 0), 0x00FF00u);
}

TEST(FfDither, SpreadsAColourBetweenTwoLevelsOf16BitTargets) {
    // Red 136 is 16.53 steps of 31: rounded, 17 everywhere; dithered, 9
    // pixels of each 4 x 4 block at 17 and 7 at 16.
    for (bool dither : {false, true}) {
        Canvas c(8, 8, 0, D3DFMT_R5G6B5);
        c.state.rs[D3DRS_DITHERENABLE] = dither;
        ASSERT_TRUE(c.Rect(-0.5f, -0.5f, 7.5f, 7.5f, 0xFF880000u));
        u32 count[32] = {};
        for (u32 i = 0; i < 64; ++i) {
            u16 v;
            std::memcpy(&v, &c.color[2 * i], 2);
            // Red is the top five bits of the word, so the index stays within 0 to 31.
            ++count[v >> 11];
        }
        // The 8 x 8 target holds four blocks: 4 * 9 = 36 and 4 * 7 = 28.
        EXPECT_EQ(count[17], dither ? 36u : 64u);
        EXPECT_EQ(count[16], dither ? 28u : 0u);
    }
}
