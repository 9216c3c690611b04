#include "engine/draw/imageblur.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Two channels of a pixel sit in the 16-bit halves of a word: the sums and
// products below stay within their halves.
constexpr u32 kLow = 0x00FF00FFu;

u32 Load(const u8* row, i32 x) {
    u32 p;
    std::memcpy(&p, row + 4 * static_cast<std::ptrdiff_t>(x), 4);
    return p;
}

void Store(u8* row, i32 x, u32 p) { std::memcpy(row + 4 * static_cast<std::ptrdiff_t>(x), &p, 4); }

const u8* Row(const PixelRows& rows, i32 y) { return rows.pixels + static_cast<std::ptrdiff_t>(y) * rows.stride; }
u8* Row(PixelRows& rows, i32 y) { return rows.pixels + static_cast<std::ptrdiff_t>(y) * rows.stride; }

// The rounded mean of four pixels, channel by channel.
u32 Mean4(u32 a, u32 b, u32 c, u32 d) {
    constexpr u32 kTwo = 0x00020002u;
    const u32 lo = (a & kLow) + (b & kLow) + (c & kLow) + (d & kLow) + kTwo;
    const u32 hi = ((a >> 8) & kLow) + ((b >> 8) & kLow) + ((c >> 8) & kLow) + ((d >> 8) & kLow) + kTwo;
    return ((lo >> 2) & kLow) | (((hi >> 2) & kLow) << 8);
}

// (a * (256 - w) + b * w + 128) / 256 on each channel; w is 0..256.
u32 Lerp(u32 a, u32 b, u32 w) {
    constexpr u32 kHalf = 0x00800080u;
    const u32 lo = ((a & kLow) * (256 - w) + (b & kLow) * w + kHalf) >> 8;
    const u32 hi = (((a >> 8) & kLow) * (256 - w) + ((b >> 8) & kLow) * w + kHalf) >> 8;
    return (lo & kLow) | ((hi & kLow) << 8);
}

// The first of the two source pixels nearest the centre of target pixel i
// of n on an axis of m source pixels.
i32 Nearest(i32 i, i32 n, i32 m) {
    const i64 twice = (2 * static_cast<i64>(i) + 1) * m - n;  // twice the centre, in target pixels
    return std::clamp(static_cast<i32>(twice / (2 * static_cast<i64>(n))), 0, std::max(m - 2, 0));
}

// Where target pixel i of n falls on an axis of m picture pixels, centres
// on centres: the picture pixel before it and the next one, whose weight is
// in 1/256; past the picture's edges the other edge's pixels come in.
struct Tap {
    i32 at, next;
    u32 weight;
};

Tap TapAt(i32 i, i32 n, i32 m) {
    const i64 position = ((2 * static_cast<i64>(i) + 1) * m * 128) / n - 128;  // in 1/256 picture pixels
    const i64 at = position >= 0 ? position >> 8 : -((255 - position) >> 8);   // rounded down
    return {static_cast<i32>((at + m) % m), static_cast<i32>((at + 1) % m), static_cast<u32>(position - at * 256)};
}

typedef u8 Bytes16 __attribute__((vector_size(16)));
typedef u16 Wide16 __attribute__((vector_size(32)));
constexpr std::size_t kWide = 16;

Wide16 Widen(Bytes16 v) { return __builtin_convertvector(v, Wide16); }

// One pass of the blur: each pixel the mean of itself and its neighbours
// step (1 or -1) pixels across, down and both; past an edge the other
// edge's pixels come in. The pixels between the edge columns take a loop
// the compiler makes wide.
void Pass(const PixelRows& from, PixelRows& to, i32 step) {
    const i32 w = from.width, h = from.height;
    const i32 edge = step > 0 ? w - 1 : 0, across = step > 0 ? 0 : w - 1;
    const i32 first = step > 0 ? 0 : 1, last = step > 0 ? w - 1 : w;
    for (i32 y = 0; y < h; ++y) {
        const u8* a = Row(from, y);
        const u8* b = Row(from, (y + step + h) % h);
        u8* out = Row(to, y);
        for (i32 x = first; x < last; ++x)
            Store(out, x, Mean4(Load(a, x), Load(a, x + step), Load(b, x), Load(b, x + step)));
        Store(out, edge, Mean4(Load(a, edge), Load(a, across), Load(b, edge), Load(b, across)));
    }
}

}  // namespace

void ImageBlur_Shrink(const PixelRows& source, const PixelRows& target) {
    PixelRows to = target;
    for (i32 y = 0; y < target.height; ++y) {
        const i32 sy = Nearest(y, target.height, source.height);
        const u8* a = Row(source, sy);
        const u8* b = Row(source, std::min(sy + 1, source.height - 1));
        u8* out = Row(to, y);
        for (i32 x = 0; x < target.width; ++x) {
            const i32 sx = Nearest(x, target.width, source.width), nx = std::min(sx + 1, source.width - 1);
            Store(out, x, Mean4(Load(a, sx), Load(a, nx), Load(b, sx), Load(b, nx)));
        }
    }
}

void ImageBlur_Round(const PixelRows& picture, const PixelRows& work) {
    PixelRows to = work, back = picture;
    Pass(picture, to, 1);
    Pass(work, back, -1);
}

void ImageBlur_Glow(const PixelRows& picture, u32 colour, const PixelRows& target) {
    const i32 pw = picture.width, ph = picture.height, tw = target.width;
    if (pw <= 0 || ph <= 0 || tw <= 0 || target.height <= 0) return;
    // Each channel's glow of each value: (value x colour)^2, in 0..255. The
    // picture is smooth, so its glows are scaled up in its place.
    u8 glow[4][256];
    for (int k = 0; k < 4; ++k) {
        const u32 c = (colour >> (8 * k)) & 255;
        for (u32 v = 0; v < 256; ++v) {
            const u32 s = (v * c + 127) / 255;
            glow[k][v] = static_cast<u8>((s * s + 127) / 255);
        }
    }
    // The glows scaled across to the target's width, a line a picture row.
    const std::size_t lineBytes = 4 * static_cast<std::size_t>(tw);
    std::vector<Tap> columns(static_cast<std::size_t>(tw));
    for (i32 x = 0; x < tw; ++x) columns[x] = TapAt(x, tw, pw);
    std::vector<u32> glows(static_cast<std::size_t>(pw));
    std::vector<u8> lines(lineBytes * static_cast<std::size_t>(ph));
    for (i32 y = 0; y < ph; ++y) {
        for (i32 x = 0; x < pw; ++x) {
            const u32 p = Load(Row(picture, y), x);
            glows[x] = glow[0][p & 255] | glow[1][(p >> 8) & 255] << 8 | glow[2][(p >> 16) & 255] << 16 |
                       u32{glow[3][p >> 24]} << 24;
        }
        u8* line = &lines[lineBytes * y];
        for (i32 x = 0; x < tw; ++x) {
            const Tap& c = columns[x];
            Store(line, x, Lerp(glows[c.at], glows[c.next], c.weight));
        }
    }
    // Each target row: two lines mixed by one weight and added, sixteen
    // bytes at a time in 16-bit lanes, where a * (256 - w) + b * w + 128
    // stays below 2^16.
    for (i32 y = 0; y < target.height; ++y) {
        const Tap t = TapAt(y, target.height, ph);
        const u8* a = &lines[lineBytes * t.at];
        const u8* b = &lines[lineBytes * t.next];
        u8* out = target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride;
        const u16 wb = static_cast<u16>(t.weight), wa = static_cast<u16>(256 - t.weight);
        std::size_t i = 0;
        for (; i + kWide <= lineBytes; i += kWide) {
            Bytes16 va, vb, vo;
            std::memcpy(&va, a + i, kWide);
            std::memcpy(&vb, b + i, kWide);
            std::memcpy(&vo, out + i, kWide);
            const Wide16 g = (Widen(va) * wa + Widen(vb) * wb + 128) >> 8;
            const Wide16 sum = Widen(vo) + g;
            vo = __builtin_convertvector(sum > 255 ? 255 : sum, Bytes16);
            std::memcpy(out + i, &vo, kWide);
        }
        for (; i < lineBytes; ++i) {
            const u32 sum = out[i] + ((a[i] * wa + b[i] * wb + 128u) >> 8);
            out[i] = static_cast<u8>(sum > 255 ? 255 : sum);
        }
    }
}
