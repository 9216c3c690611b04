/*
 * Streams textures in the device's own pixel layout: a struct chunk with a fixed 88-byte header, a
 * palette if the format has one, then each level as a 4-byte size followed by its bytes. The
 * writer sends locked raster memory as it is. The reader parses the header, creates a raster and
 * fills it in one of two ways: byte for byte when the raster matches what was stored, or through
 * an intermediate image when conversion is switched on. The texture is made only after the levels
 * are in, and a failure before that destroys the raster. The conversion switch is shared by all
 * reads.
 */
#include "renderlib/driver/d3d8/d3d8texdic.h"

#include <cstring>
#include <vector>

#include "base/endian.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8dxttex.h"
#include "renderlib/driver/d3d8/d3d8errors.h"
#include "renderlib/driver/d3d8/d3d8pixel.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rasterformat.h"
#include "renderlib/src/image.h"
#include "renderlib/src/imageraster.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"

namespace {

// The first word of the chunk; the reader refuses any other value.
constexpr u32 PlatformD3D8 = 8;
constexpr std::size_t NameBytes = 32;
// 4 + 4 + 32 + 32 bytes.
constexpr std::size_t HeadBytes = 72;  // platform, filtering, names
// 4 + 4 + 2 + 2 bytes, then four single bytes.
constexpr std::size_t InfoBytes = 16;  // format, alpha, sizes, levels, type, compression
// The 72 head bytes plus a 12-byte chunk header, reported for a texture without a raster.
constexpr i32 EmptyTextureBytes = 84;
// 256 entries of 4 bytes.
constexpr std::size_t LargePalette = 1024;
constexpr std::size_t SmallPalette = 128;
constexpr std::size_t WritePiece = 1024;
constexpr i32 MipFlags = RasterFormatMipmap | RasterFormatAutoMipmap;

// Reads that would change the stored format (or decode DXT blocks) are
// refused unless switched on.
bool convertOnRead = false;

// The cast checks nothing, so the raster's resource must be a plain two-dimensional texture or
// null.
IDirect3DTexture8* TextureOf(Raster* raster) {
    return static_cast<IDirect3DTexture8*>(D3D8RasterGetExt(raster)->resource);
}

// Takes the format with its flags in bits 8 to 15. A raster keeps them in one byte, so callers
// that start from a raster shift that byte left by 8 first.
std::size_t PaletteBytes(i32 format) {
    if (format & RasterFormatPal8) return LargePalette;
    if (format & RasterFormatPal4) return SmallPalette;
    return 0;
}

// Gives 0 without a texture or when the level can't be queried, so CopyLevels refuses any non-zero
// stored size for a level that does not exist.
u32 LevelBytes(IDirect3DTexture8* texture, u32 level) {
    D3DSURFACE_DESC desc{};
    return texture && !D3D8Failed(texture->GetLevelDesc(level, &desc)) ? desc.Size : 0;
}

u32 LevelCount(IDirect3DTexture8* texture) { return texture ? texture->GetLevelCount() : 0; }

// Turns the FourCC kept in the raster extension into the digit stored in the header: DXT3 gives 3,
// and anything that is not DXT1 to DXT5 gives 0.
u8 CompressionOf(u32 fourCC) {
    for (u8 c = 1; c <= 5; ++c)
        if (fourCC == static_cast<u32>(MAKEFOURCC('D', 'X', 'T', '0' + c))) return c;
    return 0;
}

bool Put(Stream* stream, const void* bytes, std::size_t length) { return StreamWrite(stream, bytes, length) != nullptr; }

// Words are little-endian in the stream whatever the host's byte order.
bool PutWord(Stream* stream, u32 value) {
    u8 bytes[4];
    LE_WriteU32(bytes, value);
    return Put(stream, bytes, sizeof(bytes));
}

// A short read gives false and leaves the value untouched.
bool GetWord(Stream* stream, u32* value) {
    u8 bytes[4];
    if (StreamRead(stream, bytes, sizeof(bytes)) != sizeof(bytes)) return false;
    *value = LE_ReadU32(bytes);
    return true;
}

bool Get(Stream* stream, void* bytes, std::size_t length) { return StreamRead(stream, bytes, length) == length; }

// What the 88 bytes before the palette hold.
struct NativeHeader {
    u32 filterAddressing;
    char name[NameBytes];
    char mask[NameBytes];
    // Only bits 8 to 15 of the stored word.
    i32 format;
    u32 hasAlpha;
    i32 width;
    i32 height;
    i32 depth;
    i32 numLevels;
    i32 type;
    // 0 for plain pixels, otherwise the DXT number from 1 to 5.
    i32 compression;
};

// Reads both fixed blocks whole and then picks the fields out by offset, so the layout of the
// struct in memory does not matter. The stream is left at the palette or, without one, at the
// first level's size.
bool ReadHeader(Stream* stream, NativeHeader* header) {
    if (!StreamFindChunk(stream, ChunkStruct, nullptr, nullptr)) return false;
    u8 head[HeadBytes];
    u8 info[InfoBytes];
    if (!Get(stream, head, sizeof(head)) || LE_ReadU32(head) != PlatformD3D8 || !Get(stream, info, sizeof(info)))
        return false;
    header->filterAddressing = LE_ReadU32(head + 4);
    std::memcpy(header->name, head + 8, NameBytes);
    std::memcpy(header->mask, head + 8 + NameBytes, NameBytes);
    // A stored name may fill all 32 bytes, so the last one is forced to zero before the names are
    // used as strings.
    header->name[NameBytes - 1] = header->mask[NameBytes - 1] = '\0';
    // The low byte is dropped. What remains can be compared directly with a raster's format byte
    // shifted left by 8.
    header->format = static_cast<i32>(LE_ReadU32(info) & 0xFF00);
    header->hasAlpha = LE_ReadU32(info + 4);
    header->width = LE_ReadU16(info + 8);
    header->height = LE_ReadU16(info + 10);
    header->depth = info[12];
    header->numLevels = info[13];
    header->type = info[14] & RasterTypeMask;
    header->compression = info[15];
    // The range of the compression number matters later: CreateRaster adds it to the character '0'
    // to build a FourCC.
    return header->width > 0 && header->height > 0 && header->numLevels > 0 && header->compression <= 5;
}

// The raster pixels and palette can be read into as they are stored, or a
// raster of a format this device has, to be filled by converting.
Raster* CreateRaster(const NativeHeader& header, bool* decode) {
    *decode = header.compression != 0;
    // Blocks are kept compressed if the device has the format. If it has not, or the texture can't
    // be created, a 16-bit raster is made instead and the blocks must be decoded.
    if (header.compression) {
        const D3DFORMAT fourCC = static_cast<D3DFORMAT>(MAKEFOURCC('D', 'X', 'T', '0' + header.compression));
        if (D3D8CheckTextureFormat(fourCC)) {
            // The raster is created without pixels of its own, because its texture is the DXT one
            // made just below.
            const i32 format = header.type | RasterDontAllocate | D3D8RasterChooseFormat(header.type | header.format);
            Raster* raster = RasterCreate(header.width, header.height, header.depth, format);
            IDirect3DTexture8* texture = nullptr;
            // Without the mipmap flag there is a single level even if the header counts more;
            // CopyLevels then fails at the second one, whose size on the device is 0.
            const UINT levels = (header.format & RasterFormatMipmap) ? static_cast<UINT>(header.numLevels) : 1;
            if (raster && !D3D8Failed(d3d8Driver.device->CreateTexture(static_cast<UINT>(header.width),
                                                                      static_cast<UINT>(header.height), levels, 0,
                                                                      fourCC, D3DPOOL_MANAGED, &texture))) {
                raster->flags &= static_cast<u8>(~RasterDontAllocate);
                D3D8RasterExt* ext = D3D8RasterGetExt(raster);
                ext->resource = texture;
                ext->hasAlpha = header.hasAlpha ? 1 : 0;
                // The raster extension holds the full FourCC, not the number from 1 to 5; the
                // writer maps it back with CompressionOf.
                ext->compression = static_cast<u32>(fourCC);
                *decode = false;
                return raster;
            }
            // Reached when texture creation failed; the empty raster is given up before the
            // fallback makes another.
            if (raster) RasterDestroy(raster);
        }
        // Opaque DXT1 becomes 565 and DXT1 with alpha 1555, whose single alpha bit is enough for
        // it. DXT2 to DXT5 carry finer alpha and become 4444, or 1555 on a device without that
        // format.
        i32 pixel = RasterFormat565;
        if (header.compression == 1 && header.hasAlpha) pixel = RasterFormat1555;
        if (header.compression > 1) pixel = D3D8CheckTextureFormat(D3DFMT_A4R4G4B4) ? RasterFormat4444 : RasterFormat1555;
        // The depth is 16 because all three candidate formats are 16-bit. The decode flag is still
        // true here, so the levels can't be copied as they stand.
        return RasterCreate(header.width, header.height, 16, header.type | pixel | (header.format & MipFlags));
    }
    // The chosen format may differ from the stored one; the reader finds that out by comparing the
    // two and then needs conversion.
    const i32 chosen = D3D8RasterChooseFormat(header.type | header.format);
    Raster* raster = RasterCreate(header.width, header.height, header.depth,
                                  header.type | chosen | (header.format & MipFlags));
    if (raster) D3D8RasterGetExt(raster)->compression = 0;
    return raster;
}

// Levels stored as the device keeps them: each must be exactly the size of
// the level it goes into.
bool CopyLevels(Stream* stream, Raster* raster, const NativeHeader& header) {
    const std::size_t paletteBytes = PaletteBytes(header.format);
    if (paletteBytes) {
        u8* palette = RasterLockPalette(raster, RasterLockWrite);
        // The result is kept until the palette is unlocked, so a short read does not leave it
        // locked.
        const bool read = palette && Get(stream, palette, paletteBytes);
        if (palette) RasterUnlockPalette(raster);
        if (!read) return false;
    }
    IDirect3DTexture8* texture = TextureOf(raster);
    for (i32 level = 0; level < header.numLevels; ++level) {
        u32 size = 0;
        // Checked before the lock, since the read below puts exactly this many bytes into the
        // level's memory. A stored size of 4096 for a level of 2048 is refused rather than cut.
        if (!GetWord(stream, &size) || size != LevelBytes(texture, static_cast<u32>(level))) return false;
        u8* pixels = RasterLock(raster, static_cast<u8>(level), RasterLockWrite);
        if (!pixels) return false;
        const bool read = Get(stream, pixels, size);
        RasterUnlock(raster);
        if (!read) return false;
    }
    return true;
}

// One stored level (n bytes at the device's pitch for its stored format)
// as a 32-bit image.
bool DecodeLevel(const std::vector<u8>& data, const NativeHeader& header, Image* image) {
    const i32 w = image->width, h = image->height;
    if (header.compression) {
        // The block decoders are given no length, so the data must be exactly as long as the
        // level's blocks.
        if (data.size() != DxtLevelBytes(w, h, header.compression)) return false;
        // DXT2 shares its block layout with DXT3, and DXT4 with DXT5, so three decoders cover the
        // five numbers.
        if (header.compression == 1)
            DxtDecodeDxt1(w, h, image->pixels, data.data());
        else if (header.compression <= 3)
            DxtDecodeDxt3(w, h, image->pixels, data.data());
        else
            DxtDecodeDxt5(w, h, image->pixels, data.data());
        return true;
    }
    const std::size_t bytesPerPixel = static_cast<std::size_t>(header.depth) / 8;
    // No pitch is stored, so it follows from the size: 4096 bytes over 32 rows give 128 bytes a
    // row, which fits 64 pixels of 16 bits.
    const std::size_t pitch = data.size() / static_cast<std::size_t>(h);
    // A pixel must fit the 32-bit value built below, the rows must divide the data evenly, and a
    // row must hold w pixels. Bytes beyond that are padding and are passed over.
    if (bytesPerPixel == 0 || bytesPerPixel > 4 || data.size() % static_cast<std::size_t>(h) ||
        pitch < bytesPerPixel * static_cast<std::size_t>(w))
        return false;
    const i32 pixel = header.format & RasterFormatPixelMask;
    for (i32 y = 0; y < h; ++y) {
        const u8* from = data.data() + static_cast<std::size_t>(y) * pitch;
        u8* to = image->pixels + static_cast<std::size_t>(y) * image->stride;
        for (i32 x = 0; x < w; ++x, from += bytesPerPixel, to += 4) {
            u32 value = 0;
            // Pixels are put together low byte first: 0x34 followed by 0x12 gives 0x1234.
            for (std::size_t b = 0; b < bytesPerPixel; ++b) value |= u32{from[b]} << (8 * b);
            RGBA colour{};
            // These two hold red in bits 16 to 23 and blue in the lowest byte. The 888 format has
            // no alpha, so it is made opaque.
            if (pixel == RasterFormat888 || pixel == RasterFormat8888) {
                colour = RGBA{static_cast<u8>(value >> 16), static_cast<u8>(value >> 8), static_cast<u8>(value),
                              pixel == RasterFormat888 ? u8{255} : static_cast<u8>(value >> 24)};
            } else if (!D3D8PixelToRgba(&colour, value, header.format)) {
                return false;
            }
            std::memcpy(to, &colour, 4);
        }
    }
    return true;
}

// Stored levels converted to the created raster's format; stored levels the
// raster has no room for are skipped.
bool ConvertLevels(Stream* stream, Raster* raster, const NativeHeader& header) {
    // DXT data has no palette in the stream, so palette bits in the format are ignored for it;
    // reading one would eat into the first level.
    const std::size_t paletteBytes = header.compression ? 0 : PaletteBytes(header.format);
    u8 palette[LargePalette] = {};
    if (paletteBytes && !Get(stream, palette, paletteBytes)) return false;
    const i32 rasterLevels = RasterGetNumLevels(raster);
    for (i32 level = 0; level < header.numLevels; ++level) {
        u32 size = 0;
        if (!GetWord(stream, &size)) return false;
        if (level >= rasterLevels) {
            // The bytes must still be passed over, or the next size word would be read from the
            // middle of this level.
            if (!StreamSkip(stream, size)) return false;
            continue;
        }
        // Each level halves the sides down to 1: for 64 by 16, level 5 is 2 by 1, since 16 >> 5 is
        // 0.
        const i32 w = header.width >> level > 0 ? header.width >> level : 1;
        const i32 h = header.height >> level > 0 ? header.height >> level : 1;
        // Palettised levels stay as 8-bit indices with their palette; the others are expanded to
        // 32 bits.
        Image* image = ImageCreate(w, h, paletteBytes ? 8 : 32);
        if (!image || !ImageAllocatePixels(image)) {
            if (image) ImageDestroy(image);
            return false;
        }
        std::vector<u8> data;
        bool done = true;
        // Bounded by what the stream really holds, whatever the size says.
        for (std::size_t left = size; done && left > 0;) {
            // The data grows by at most 1024 bytes a turn and stops at the first short read, so a
            // huge size word does not claim its memory up front.
            u8 piece[WritePiece];
            const std::size_t n = left < sizeof(piece) ? left : sizeof(piece);
            done = Get(stream, piece, n);
            data.insert(data.end(), piece, piece + n);
            left -= n;
        }
        if (done && paletteBytes) {
            // The stored rows may be wider than the image, so each is copied by itself from the
            // stored pitch to the image's stride.
            const std::size_t pitch = data.size() / static_cast<std::size_t>(h);
            done = data.size() % static_cast<std::size_t>(h) == 0 && pitch >= static_cast<std::size_t>(w);
            for (i32 y = 0; done && y < h; ++y)
                std::memcpy(image->pixels + static_cast<std::size_t>(y) * image->stride,
                            data.data() + static_cast<std::size_t>(y) * pitch, static_cast<std::size_t>(w));
            std::memcpy(image->palette, palette, paletteBytes);
        } else if (done) {
            done = DecodeLevel(data, header, image);
        }
        if (done) {
            // The lock is what selects the level, since RasterSetFromImage is given no level
            // number.
            done = RasterLock(raster, static_cast<u8>(level), RasterLockWrite) != nullptr;
            if (done) {
                done = RasterSetFromImage(raster, image) != nullptr;
                RasterUnlock(raster);
            }
        }
        // Released on success and failure alike, before the result is looked at.
        ImageDestroy(image);
        if (!done) return false;
    }
    return true;
}

}  // namespace

// Holds for all reads that follow, until it is set again.
void D3D8NativeTextureSetConversion(i32 enable) { convertOnRead = enable != 0; }

i32 D3D8RasterIsCompressed(Raster* raster) {
    return raster && D3D8RasterGetExt(raster)->compression != 0 ? 1 : 0;
}

i32 D3D8NativeTextureSize(i32* size, const Texture* texture) {
    if (!size) return 0;
    Raster* raster = texture ? texture->raster : nullptr;
    if (!raster) {
        *size = EmptyTextureBytes;
        return 1;
    }
    IDirect3DTexture8* d3dTexture = TextureOf(raster);
    // The palette adds 1024, 128 or 0 bytes to the 88 of the header.
    std::size_t bytes = HeadBytes + InfoBytes + PaletteBytes(i32{raster->format} << 8);
    // Each level costs its bytes plus the 4 of its size word.
    for (u32 level = 0; level < LevelCount(d3dTexture); ++level) bytes += 4 + LevelBytes(d3dTexture, level);
    *size = static_cast<i32>(bytes + 12);
    return 1;
}

// Gives 0 at the first failure, with whatever was already sent left in the stream. The chunk
// length comes from D3D8NativeTextureSize, so the two functions must change together.
i32 D3D8NativeTextureWrite(Stream* stream, const Texture* texture) {
    Raster* raster = texture ? texture->raster : nullptr;
    if (!raster || !stream) return 0;
    i32 size = 0;
    D3D8NativeTextureSize(&size, texture);
    const D3D8RasterExt* ext = D3D8RasterGetExt(raster);
    IDirect3DTexture8* d3dTexture = TextureOf(raster);
    const u32 levels = LevelCount(d3dTexture);
    // Zeroed first, so the names are padded with zeros and, with at most 31 characters copied,
    // always terminated.
    u8 head[HeadBytes + InfoBytes] = {};
    LE_WriteU32(head, PlatformD3D8);
    LE_WriteU32(head + 4, texture->filterAddressing);
    std::strncpy(reinterpret_cast<char*>(head + 8), texture->name, NameBytes - 1);
    std::strncpy(reinterpret_cast<char*>(head + 8 + NameBytes), texture->mask, NameBytes - 1);
    u8* info = head + HeadBytes;
    const i32 format = i32{raster->format} << 8;
    LE_WriteU32(info, static_cast<u32>(format));
    LE_WriteU32(info + 4, ext->hasAlpha ? 1 : 0);
    LE_WriteU16(info + 8, static_cast<u16>(raster->width));
    LE_WriteU16(info + 10, static_cast<u16>(raster->height));
    info[12] = static_cast<u8>(raster->depth);
    // Counted on the texture itself, so it agrees with the number of levels written below.
    info[13] = static_cast<u8>(levels);
    info[14] = raster->type;
    info[15] = CompressionOf(ext->compression);
    // The size includes the 12-byte chunk header, while the length stored in that header does not.
    if (!StreamWriteChunkHeader(stream, ChunkStruct, static_cast<u32>(size - 12), LibraryVersion, LibraryBuild) ||
        !Put(stream, head, sizeof(head)))
        return 0;
    if (const std::size_t paletteBytes = PaletteBytes(format)) {
        u8* palette = RasterLockPalette(raster, RasterLockRead);
        if (!palette) return 0;
        const bool written = Put(stream, palette, paletteBytes);
        RasterUnlockPalette(raster);
        if (!written) return 0;
    }
    for (u32 level = 0; level < levels; ++level) {
        const u32 bytes = LevelBytes(d3dTexture, level);
        if (!PutWord(stream, bytes)) return 0;
        const u8* pixels = RasterLock(raster, static_cast<u8>(level), RasterLockRead);
        if (!pixels) return 0;
        bool written = true;
        // A level of 2500 bytes goes out as 1024, 1024 and 452.
        for (u32 done = 0; written && done < bytes; done += WritePiece)
            written = Put(stream, pixels + done, bytes - done < WritePiece ? bytes - done : WritePiece);
        RasterUnlock(raster);
        if (!written) return 0;
    }
    return 1;
}

i32 D3D8NativeTextureRead(Stream* stream, Texture** texture) {
    if (!texture) return 0;
    *texture = nullptr;
    NativeHeader header{};
    if (!stream || !ReadHeader(stream, &header)) return 0;
    bool decode = false;
    Raster* raster = CreateRaster(header, &decode);
    if (!raster) return 0;
    // Decided before the automatic mipmap bit is cleared below, because the header's format still
    // carries that bit.
    const bool same = !decode && (i32{raster->format} << 8) == header.format && raster->width == header.width &&
                      raster->height == header.height;
    // Levels are filled one by one: none is made from another meanwhile.
    const u8 autoMipmap = raster->format & (RasterFormatAutoMipmap >> 8);
    raster->format &= static_cast<u8>(~autoMipmap);
    // Stays false when the formats differ and conversion is off, so such a texture is refused.
    bool read = false;
    if (same)
        read = CopyLevels(stream, raster, header);
    else if (convertOnRead)
        read = ConvertLevels(stream, raster, header);
    // Put back whether or not the levels were read, and before the texture is made from the
    // raster.
    raster->format |= autoMipmap;
    Texture* made = read ? TextureCreate(raster) : nullptr;
    // Until a texture exists the raster belongs to this function, so it is destroyed here both
    // after a failed read and after a failed TextureCreate.
    if (!made) {
        RasterDestroy(raster);
        return 0;
    }
    // Only the low 16 bits of the stored word are kept.
    made->filterAddressing = header.filterAddressing & 0xFFFF;
    TextureSetName(made, header.name);
    TextureSetMaskName(made, header.mask);
    *texture = made;
    return 1;
}
