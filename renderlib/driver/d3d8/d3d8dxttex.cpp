/*
 * Decodes DXT blocks in software. One block walker serves all three decoders: it locates each 4 x
 * 4 block, builds its four-colour palette, looks up each texel's 2-bit index and hands the texel
 * to a callback. The callback fills in the alpha or, for DXT1, notes transparency. The caller
 * provides as many block bytes as DxtLevelBytes counts and width * height * 4 bytes of output.
 */
#include "renderlib/driver/d3d8/d3d8dxttex.h"

#include <cstring>

#include "base/endian.h"

namespace {

// Copied byte for byte into the output, so the field order is the output's byte order.
struct Texel {
    u8 r, g, b, a;
};

// The low bits stay 0 and do not repeat the high ones: 0xFFFF becomes (248, 252, 248), not full
// white.
Texel Expand565(u16 c) {
    return Texel{static_cast<u8>((c >> 8) & 0xF8), static_cast<u8>((c >> 3) & 0xFC), static_cast<u8>((c << 3) & 0xF8),
                 255};
}

// Integer division rounds down: 248 and 0 with weights 2 and 1 over 3 give 165.
Texel Mix(const Texel& x, const Texel& y, int wx, int wy, int divisor) {
    return Texel{static_cast<u8>((wx * x.r + wy * y.r) / divisor), static_cast<u8>((wx * x.g + wy * y.g) / divisor),
                 static_cast<u8>((wx * x.b + wy * y.b) / divisor), 255};
}

// The four colours of a colour block. The fourth of a block whose first
// colour is not the greater is transparent black for DXT1 and the marker
// colour (0, 255, 255) for the others, whose alpha comes from elsewhere.
void Palette(const u8* block, bool dxt1, Texel colours[4]) {
    const u16 c0 = LE_ReadU16(block);
    const u16 c1 = LE_ReadU16(block + 2);
    colours[0] = Expand565(c0);
    colours[1] = Expand565(c1);
    // Compared as raw 16-bit values: 0xF800 before 0x001F gives two colours at thirds, the reverse
    // order a single midpoint.
    if (c0 > c1) {
        colours[2] = Mix(colours[0], colours[1], 2, 1, 3);
        colours[3] = Mix(colours[0], colours[1], 1, 2, 3);
    } else {
        colours[2] = Mix(colours[0], colours[1], 1, 1, 2);
        colours[3] = dxt1 ? Texel{0, 0, 0, 0} : Texel{0, 255, 255, 255};
    }
}

template <typename Alpha>
void DecodeBlocks(i32 width, i32 height, u8* pixels, const u8* blocks, std::size_t blockBytes, bool dxt1,
                  Alpha alphaOf) {
    // Rounded up so that a partial block counts: a width of 5 takes 2 blocks.
    const i32 blocksAcross = (width + 3) / 4;
    const i32 blocksDown = (height + 3) / 4;
    for (i32 by = 0; by < blocksDown; ++by)
        for (i32 bx = 0; bx < blocksAcross; ++bx) {
            const u8* block = blocks + (static_cast<std::size_t>(by) * blocksAcross + bx) * blockBytes;
            // Colours fill the last 8 bytes: offset 0 in a DXT1 block, offset 8, behind the alpha,
            // in a 16-byte one.
            const u8* colourBlock = block + blockBytes - 8;
            Texel colours[4];
            Palette(colourBlock, dxt1, colours);
            for (i32 y = 0; y < 4; ++y) {
                const i32 py = by * 4 + y;
                if (py >= height) break;
                const u8 row = colourBlock[4 + y];
                for (i32 x = 0; x < 4; ++x) {
                    const i32 px = bx * 4 + x;
                    if (px >= width) break;
                    // The lowest bits belong to the leftmost texel: a row byte of 0xE4 reads 0, 1,
                    // 2, 3 from left to right.
                    Texel texel = colours[(row >> (2 * x)) & 3];
                    alphaOf(block, x, y, &texel);
                    std::memcpy(pixels + (static_cast<std::size_t>(py) * width + px) * 4, &texel, 4);
                }
            }
        }
}

}  // namespace

std::size_t DxtLevelBytes(i32 width, i32 height, i32 compression) {
    if (width <= 0 || height <= 0 || compression < 1 || compression > 5) return 0;
    const std::size_t blocks = static_cast<std::size_t>((width + 3) / 4) * static_cast<std::size_t>((height + 3) / 4);
    return blocks * (compression == 1 ? 8 : 16);
}

i32 DxtDecodeDxt1(i32 width, i32 height, u8* pixels, const u8* blocks) {
    i32 transparent = 0;
    DecodeBlocks(width, height, pixels, blocks, 8, true, [&](const u8*, i32, i32, Texel* texel) {
        // Clipped texels do not get here, so only those inside the image count.
        if (texel->a == 0) transparent = 1;
    });
    return transparent;
}

i32 DxtDecodeDxt3(i32 width, i32 height, u8* pixels, const u8* blocks) {
    DecodeBlocks(width, height, pixels, blocks, 16, false, [](const u8* block, i32 x, i32 y, Texel* texel) {
        const u16 row = LE_ReadU16(block + 2 * y);
        // Times 17 spreads 0 to 15 over 0 to 255: 8 gives 136, 15 gives 255.
        texel->a = static_cast<u8>(((row >> (4 * x)) & 0xF) * 17);
    });
    return 0;
}

i32 DxtDecodeDxt5(i32 width, i32 height, u8* pixels, const u8* blocks) {
    DecodeBlocks(width, height, pixels, blocks, 16, false, [](const u8* block, i32 x, i32 y, Texel* texel) {
        const int a0 = block[0];
        const int a1 = block[1];
        const int i = 4 * y + x;
        // Sixteen 3-bit indices in two 24-bit groups of eight.
        const u8* group = block + 2 + (i / 8) * 3;
        // For x 1, y 2, i is 9: the second index of the second group, bits 3 to 5 counted from
        // block + 5.
        const u32 bits = u32{group[0]} | u32{group[1]} << 8 | u32{group[2]} << 16;
        const int index = static_cast<int>((bits >> (3 * (i % 8))) & 7);
        int alpha = 0;
        if (index == 0) {
            alpha = a0;
        } else if (index == 1) {
            alpha = a1;
        } else if (a0 > a1) {
            // Six steps between the ends: with a0 210 and a1 0, index 2 gives 180 and index 7
            // gives 30.
            alpha = ((8 - index) * a0 + (index - 1) * a1) / 7;
        } else if (index < 6) {
            // Four steps, as indices 6 and 7 stand for exact 0 and 255: with a0 0 and a1 100,
            // index 2 gives 20 and index 5 gives 80.
            alpha = ((6 - index) * a0 + (index - 1) * a1) / 5;
        } else {
            alpha = index == 6 ? 0 : 255;
        }
        texel->a = static_cast<u8>(alpha);
    });
    return 0;
}
