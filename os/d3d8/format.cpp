/*
 * Describes surface formats and converts colours and depths to and from their pixel bits. The size
 * and bit-count functions are plain lookups that answer 0 for formats outside their group, and
 * others build on them: IsDisplayFormat on DisplayDepth, StencilMask on StencilBits, and
 * EncodeDepth on StencilMask. Encoded pixels travel as a u32 with the pixel in the low bits, which
 * LoadPixel and StorePixel move to and from memory. No state is kept.
 */
#include "os/d3d8/format.h"

#include <cstring>

namespace d3dref {

UINT FormatBytes(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_D32:
        case D3DFMT_D24S8:
        case D3DFMT_D24X8:
        case D3DFMT_D24X4S4: return 4;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_D16:
        case D3DFMT_D15S1: return 2;
        case D3DFMT_P8:
        case D3DFMT_L8: return 1;
        default: return 0;
    }
}

bool IsDepthFormat(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_D32:
        case D3DFMT_D24S8:
        case D3DFMT_D24X8:
        case D3DFMT_D24X4S4:
        case D3DFMT_D16:
        case D3DFMT_D15S1: return true;
        default: return false;
    }
}

UINT StencilBits(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_D24S8: return 8;
        case D3DFMT_D24X4S4: return 4;
        case D3DFMT_D15S1: return 1;
        default: return 0;
    }
}

bool IsDisplayFormat(D3DFORMAT format) { return DisplayDepth(format) != 0; }

// Also decides what IsDisplayFormat accepts, so a format added here becomes a display format too.
UINT DisplayDepth(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: return 32;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5: return 16;
        default: return 0;
    }
}

// Formats without a colour encoding, such as P8 and the depth formats, give 0.
u32 EncodeColor(D3DFORMAT format, D3DCOLOR color) {
    const u32 a = color >> 24, r = (color >> 16) & 255, g = (color >> 8) & 255, b = color & 255;
    switch (format) {
        case D3DFMT_A8R8G8B8: return color;
        case D3DFMT_X8R8G8B8: return color | 0xFF000000u;
        // Full red becomes 31 << 11, or 0xF800; a channel of 128 narrows to 16 of 31.
        case D3DFMT_R5G6B5: return (Narrow(r, 31) << 11) | (Narrow(g, 63) << 5) | Narrow(b, 31);
        case D3DFMT_X1R5G5B5: return 0x8000 | (Narrow(r, 31) << 10) | (Narrow(g, 31) << 5) | Narrow(b, 31);
        case D3DFMT_A1R5G5B5:
            // One bit of alpha: 128 and above count as opaque.
            return (a >= 128 ? 0x8000 : 0) | (Narrow(r, 31) << 10) | (Narrow(g, 31) << 5) | Narrow(b, 31);
        case D3DFMT_A4R4G4B4:
            return (Narrow(a, 15) << 12) | (Narrow(r, 15) << 8) | (Narrow(g, 15) << 4) | Narrow(b, 15);
        // The weights sum to 256, so white stays 255 after the shift; adding 128 rounds.
        case D3DFMT_L8: return (r * 77 + g * 150 + b * 29 + 128) >> 8;
        default: return 0;
    }
}

D3DCOLOR DecodeColor(D3DFORMAT format, u32 v) {
    switch (format) {
        case D3DFMT_A8R8G8B8: return v;
        case D3DFMT_X8R8G8B8: return v | 0xFF000000u;
        case D3DFMT_R5G6B5:
            return 0xFF000000u | (Widen5((v >> 11) & 31) << 16) | (Widen6((v >> 5) & 63) << 8) | Widen5(v & 31);
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5: {
            // The top bit is ignored for X1R5G5B5, which always reads as opaque.
            const u32 a = (format == D3DFMT_X1R5G5B5 || (v & 0x8000)) ? 0xFF000000u : 0;
            return a | (Widen5((v >> 10) & 31) << 16) | (Widen5((v >> 5) & 31) << 8) | Widen5(v & 31);
        }
        case D3DFMT_A4R4G4B4:
            // Multiplying by 0x11 repeats the four bits: 0xA becomes 0xAA, and 15 becomes exactly
            // 255.
            return (((v >> 12) & 15) * 0x11u << 24) | (((v >> 8) & 15) * 0x11u << 16) | (((v >> 4) & 15) * 0x11u << 8) |
                   ((v & 15) * 0x11u);
        // Copies the grey value into all three colour channels.
        case D3DFMT_L8: return 0xFF000000u | (v & 255) * 0x010101u;
        default: return 0;
    }
}

u32 DepthMask(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_D32: return 0xFFFFFFFFu;
        case D3DFMT_D24S8:
        case D3DFMT_D24X8:
        case D3DFMT_D24X4S4: return 0xFFFFFF00u;
        case D3DFMT_D16: return 0xFFFFu;
        case D3DFMT_D15S1: return 0xFFFEu;
        default: return 0;
    }
}

// Eight bits give 0xFF; a format without stencil gives 0.
u32 StencilMask(D3DFORMAT format) { return (1u << StencilBits(format)) - 1; }

u32 EncodeDepth(D3DFORMAT format, float z, DWORD stencil) {
    // Clamped so that the result can't overflow its field. Double is needed because a float can't
    // hold 32-bit depths exactly.
    const double d = z < 0.0f ? 0.0 : (z > 1.0f ? 1.0 : static_cast<double>(z));
    // Extra stencil bits are cut off so they can't spill into the depth; for D24X8 nothing remains
    // and the low byte is zero.
    const u32 s = stencil & StencilMask(format);
    switch (format) {
        case D3DFMT_D32: return static_cast<u32>(d * 4294967295.0 + 0.5);
        case D3DFMT_D24S8:
        case D3DFMT_D24X8:
        // Depth sits above the stencil byte: z 0.5 rounds to 0x800000 and is stored as 0x80000000.
        case D3DFMT_D24X4S4: return (static_cast<u32>(d * 16777215.0 + 0.5) << 8) | s;
        case D3DFMT_D16: return static_cast<u32>(d * 65535.0 + 0.5);
        case D3DFMT_D15S1: return (static_cast<u32>(d * 32767.0 + 0.5) << 1) | s;
        default: return 0;
    }
}

// Copying with memcpy allows unaligned addresses. Sizes other than 1 and 2 read four bytes, so the
// 0 that FormatBytes gives for an unknown format must not be passed in.
u32 LoadPixel(const u8* p, UINT bytes) {
    if (bytes == 1) return *p;
    if (bytes == 2) {
        u16 v;
        std::memcpy(&v, p, 2);
        return v;
    }
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

// Higher bits of value are dropped for the smaller sizes; sizes other than 1 and 2 write four
// bytes.
void StorePixel(u8* p, UINT bytes, u32 value) {
    if (bytes == 1) {
        *p = static_cast<u8>(value);
    } else if (bytes == 2) {
        const u16 v = static_cast<u16>(value);
        std::memcpy(p, &v, 2);
    } else {
        std::memcpy(p, &value, 4);
    }
}

}  // namespace d3dref
