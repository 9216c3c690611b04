#pragma once
// Reading and writing pixels of the colour and depth formats the pipeline
// handles. Colours go through A8R8G8B8 words; narrower channels are widened
// by repeating their top bits and narrowed with rounding.
#include <cstring>

#include "base/types.h"
#include "os/d3d8/ff_state.h"
#include "os/d3d8/format.h"

namespace ff {

// Bytes per pixel of a colour or depth format, 0 for formats the pipeline
// does not handle.
inline u32 FormatBytes(u32 format) { return d3dref::FormatBytes(static_cast<D3DFORMAT>(format)); }
inline bool IsDepthFormat(u32 format) { return d3dref::IsDepthFormat(static_cast<D3DFORMAT>(format)); }
// Readable as a texture (D3DFMT_P8 with a palette).
inline bool IsColorFormat(u32 format) { return FormatBytes(format) != 0 && !IsDepthFormat(format); }
// Writable as a render target.
inline bool IsTargetFormat(u32 format) {
    return IsColorFormat(format) && format != D3DFMT_L8 && format != D3DFMT_P8;
}

inline u32 Load16(const u8* p) {
    u16 v;
    std::memcpy(&v, p, 2);
    return v;
}
inline u32 Load32(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store16(u8* p, u32 v) {
    u16 s = static_cast<u16>(v);
    std::memcpy(p, &s, 2);
}
inline void Store32(u8* p, u32 v) { std::memcpy(p, &v, 4); }

inline u32 ReadArgb(const u8* p, u32 format) {
    using d3dref::Widen5, d3dref::Widen6;
    switch (format) {
        case D3DFMT_A8R8G8B8:
            return Load32(p);
        case D3DFMT_X8R8G8B8:
            return Load32(p) | 0xFF000000u;
        case D3DFMT_R5G6B5: {
            u32 v = Load16(p);
            return 0xFF000000u | (Widen5(v >> 11) << 16) | (Widen6((v >> 5) & 63) << 8) | Widen5(v & 31);
        }
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5: {
            u32 v = Load16(p);
            u32 a = (format == D3DFMT_X1R5G5B5 || (v & 0x8000)) ? 0xFF000000u : 0;
            return a | (Widen5((v >> 10) & 31) << 16) | (Widen5((v >> 5) & 31) << 8) | Widen5(v & 31);
        }
        case D3DFMT_A4R4G4B4: {
            u32 v = Load16(p);
            return ((v & 0xF000) * 0x11000u) | ((v & 0x0F00) * 0x1100u) | ((v & 0x00F0) * 0x110u) | ((v & 0x000F) * 0x11u);
        }
        case D3DFMT_L8: {
            u32 l = p[0];
            return 0xFF000000u | l * 0x010101u;
        }
        default:
            return 0xFFFFFFFFu;
    }
}

// Ordered dithering: the threshold of pixel (x, y) in a 4 x 4 pattern,
// 0..15, and a channel narrowed to 0..max after adding its share of a step.
constexpr u32 kNoDither = 16;
inline u32 DitherThreshold(i32 x, i32 y) {
    static constexpr u8 kPattern[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return kPattern[y & 3][x & 3];
}
inline u32 NarrowDithered(u32 v, u32 max, u32 threshold) { return (v * max * 32 + (2 * threshold + 1) * 255) / (255 * 32); }

// threshold: a DitherThreshold, or kNoDither to round to nearest.
inline void WriteArgb(u8* p, u32 format, u32 argb, u32 threshold = kNoDither) {
    auto Narrow = [threshold](u32 v, u32 max) {
        return threshold == kNoDither ? d3dref::Narrow(v, max) : NarrowDithered(v, max, threshold);
    };
    u32 a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    switch (format) {
        case D3DFMT_A8R8G8B8:
            Store32(p, argb);
            break;
        case D3DFMT_X8R8G8B8:
            Store32(p, argb | 0xFF000000u);
            break;
        case D3DFMT_R5G6B5:
            Store16(p, (Narrow(r, 31) << 11) | (Narrow(g, 63) << 5) | Narrow(b, 31));
            break;
        case D3DFMT_X1R5G5B5:
            Store16(p, 0x8000 | (Narrow(r, 31) << 10) | (Narrow(g, 31) << 5) | Narrow(b, 31));
            break;
        case D3DFMT_A1R5G5B5:
            Store16(p, (a >= 128 ? 0x8000 : 0) | (Narrow(r, 31) << 10) | (Narrow(g, 31) << 5) | Narrow(b, 31));
            break;
        case D3DFMT_A4R4G4B4:
            Store16(p, (Narrow(a, 15) << 12) | (Narrow(r, 15) << 8) | (Narrow(g, 15) << 4) | Narrow(b, 15));
            break;
        default:
            break;
    }
}

}  // namespace ff
