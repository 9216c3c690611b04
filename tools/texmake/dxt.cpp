/*
 * Turns an RGBA picture into DXT1, DXT3 or DXT5 blocks. Dxt_Compress walks the picture block by
 * block, has Gather copy out sixteen texels, then writes eight bytes of alpha followed by eight of
 * colour, or the colour alone for DXT1. ColourBlock and InterpolatedAlpha settle their end points
 * first, rebuild the values a decoder derives from them, and give each texel the index of the
 * nearest. No state passes from one block to the next.
 */
#include "tools/texmake/dxt.h"

#include <algorithm>
#include <array>

#include "base/endian.h"

namespace {

struct Texel {
    i32 c[4];  // R, G, B, A
};

using Block = std::array<Texel, 16>;

Block Gather(const std::vector<u8>& rgba, i32 width, i32 height, i32 bx, i32 by) {
    Block block{};
    for (i32 y = 0; y < 4; ++y)
        for (i32 x = 0; x < 4; ++x) {
            // The clamp keeps reads inside the picture: at width 6 the second block takes columns
            // 4, 5, 5, 5.
            const i32 px = std::min(bx * 4 + x, width - 1), py = std::min(by * 4 + y, height - 1);
            const u8* p = &rgba[(static_cast<std::size_t>(py) * width + px) * 4];
            block[y * 4 + x] = Texel{{p[0], p[1], p[2], p[3]}};
        }
    return block;
}

u16 To565(const Texel& t) {
    // Rounds to the nearest step. The cap is needed at the top: 255 gives 259 >> 3 = 32, which
    // would spill out of five bits, so it becomes 31.
    const i32 r = std::min((t.c[0] + 4) >> 3, 31), g = std::min((t.c[1] + 2) >> 2, 63), b = std::min((t.c[2] + 4) >> 3, 31);
    return static_cast<u16>(r << 11 | g << 5 | b);
}

// A 565 colour as the decoder widens it: the low bits stay clear.
Texel From565(u16 c) { return Texel{{(c >> 8) & 0xF8, (c >> 3) & 0xFC, (c << 3) & 0xF8, 255}}; }

i32 Distance(const Texel& a, const Texel& b) {
    i32 d = 0;
    for (i32 i = 0; i < 3; ++i) d += (a.c[i] - b.c[i]) * (a.c[i] - b.c[i]);
    return d;
}

// Colour 0, colour 1 and the indices, with colour 0 above colour 1 (four
// colours) unless threeColours asks for the mode with a transparent index 3.
void ColourBlock(const Block& block, bool threeColours, u8* out) {
    Texel low{{255, 255, 255, 0}}, high{{0, 0, 0, 0}};
    for (const Texel& t : block)
        for (i32 i = 0; i < 3; ++i) {
            low.c[i] = std::min(low.c[i], t.c[i]);
            high.c[i] = std::max(high.c[i], t.c[i]);
        }
    // The extreme texels along the box's diagonal.
    const Texel* first = &block[0];
    const Texel* last = &block[0];
    i32 least = 1 << 30, most = -(1 << 30);
    for (const Texel& t : block) {
        i32 along = 0;
        // Projects the texel on the box's diagonal; the sum is at most 3 * 255 * 255 = 195075,
        // well inside the starting bounds.
        for (i32 i = 0; i < 3; ++i) along += (t.c[i] - low.c[i]) * (high.c[i] - low.c[i]);
        // In a block of one colour every projection is 0, so both ends stay block[0] and the end
        // points come out equal.
        if (along < least) least = along, first = &t;
        if (along > most) most = along, last = &t;
    }
    u16 c0 = To565(*last), c1 = To565(*first);
    // The order of the two words is what tells a DXT1 decoder the mode. The swap must come before
    // the colours are built, or the indices would point at the wrong ends.
    if (threeColours ? c0 > c1 : c0 < c1) std::swap(c0, c1);
    const Texel e0 = From565(c0), e1 = From565(c1);
    std::array<Texel, 4> colours{e0, e1, e0, e1};
    for (i32 i = 0; i < 3; ++i) {
        if (threeColours) {
            colours[2].c[i] = (e0.c[i] + e1.c[i]) / 2;
        } else {
            colours[2].c[i] = (2 * e0.c[i] + e1.c[i]) / 3;
            colours[3].c[i] = (e0.c[i] + 2 * e1.c[i]) / 3;
        }
    }
    // Equal end points make a DXT1 decoder use the three-colour mode, where index 3 is
    // transparent, so opaque texels are held to index 0.
    const i32 choices = (c0 == c1) ? 1 : (threeColours ? 3 : 4);
    LE_WriteU16(out, c0);
    LE_WriteU16(out + 2, c1);
    for (i32 y = 0; y < 4; ++y) {
        u8 row = 0;
        for (i32 x = 0; x < 4; ++x) {
            const Texel& t = block[y * 4 + x];
            i32 best = 0;
            if (threeColours && t.c[3] < 128) {
                best = 3;
            } else {
                for (i32 k = 1; k < choices; ++k)
                    if (Distance(t, colours[k]) < Distance(t, colours[best])) best = k;
            }
            row = static_cast<u8>(row | best << (2 * x));
        }
        out[4 + y] = row;
    }
}

// Sixteen 4-bit alphas, one 16-bit word a row, lowest nibble first.
void ExplicitAlpha(const Block& block, u8* out) {
    for (i32 y = 0; y < 4; ++y) {
        u16 word = 0;
        // Rounds to the nearest of 16 steps: alpha 128 gives (1920 + 127) / 255 = 8.
        for (i32 x = 0; x < 4; ++x) word = static_cast<u16>(word | ((block[y * 4 + x].c[3] * 15 + 127) / 255) << (4 * x));
        LE_WriteU16(out + 2 * y, word);
    }
}

// The block's highest and lowest alpha as end points and eight steps
// between them; 3-bit indices, the first texel in the lowest bits.
void InterpolatedAlpha(const Block& block, u8* out) {
    i32 a0 = 0, a1 = 255;
    for (const Texel& t : block) a0 = std::max(a0, t.c[3]), a1 = std::min(a1, t.c[3]);
    std::array<i32, 8> values{a0, a1};
    // The end points hold indices 0 and 1, so the steps start at 2: from 255 and 0 they run from
    // 218 down to 36.
    for (i32 k = 1; k <= 6; ++k) values[1 + k] = ((7 - k) * a0 + k * a1) / 7;
    u64 indices = 0;
    // With a0 equal to a1 the indices stay 0, which a decoder reads as a0 in either of its alpha
    // modes.
    for (i32 i = 0; i < 16 && a0 > a1; ++i) {
        i32 best = 0;
        for (i32 k = 1; k < 8; ++k)
            if (std::abs(block[i].c[3] - values[k]) < std::abs(block[i].c[3] - values[best])) best = k;
        indices |= u64(best) << (3 * i);
    }
    out[0] = static_cast<u8>(a0);
    out[1] = static_cast<u8>(a1);
    for (i32 b = 0; b < 6; ++b) out[2 + b] = static_cast<u8>(indices >> (8 * b));
}

}  // namespace

std::vector<u8> Dxt_Compress(const std::vector<u8>& rgba, i32 width, i32 height, Dxt kind) {
    const i32 across = (width + 3) / 4, down = (height + 3) / 4;
    const std::size_t blockBytes = kind == Dxt::Dxt1 ? 8 : 16;
    std::vector<u8> blocks(static_cast<std::size_t>(across) * down * blockBytes);
    u8* out = blocks.data();
    for (i32 by = 0; by < down; ++by)
        for (i32 bx = 0; bx < across; ++bx, out += blockBytes) {
            const Block block = Gather(rgba, width, height, bx, by);
            if (kind == Dxt::Dxt1) {
                const bool holes = std::any_of(block.begin(), block.end(), [](const Texel& t) { return t.c[3] < 128; });
                ColourBlock(block, holes, out);
                // The loop header still moves out on by one block.
                continue;
            }
            if (kind == Dxt::Dxt3)
                ExplicitAlpha(block, out);
            else
                InterpolatedAlpha(block, out);
            ColourBlock(block, false, out + 8);
        }
    return blocks;
}
