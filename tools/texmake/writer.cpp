/*
 * Writes RGBA pictures to disk as 24-bit BMP, palettised PNG or plain PNG. Tex_Write chooses by
 * the path's ending and the palette flag. BMP bytes are put out one by one through Put16 and
 * Put32, while both PNG forms go through libpng's simplified API. Rows come in from the top and
 * lie without gaps, so rgba must hold width * height * 4 bytes.
 */
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "tools/texmake/texture.h"

namespace {

void Put16(std::FILE* f, u32 v) {
    // Low byte first, as BMP requires, whatever the byte order of the machine.
    std::fputc(static_cast<int>(v & 0xFF), f);
    std::fputc(static_cast<int>(v >> 8 & 0xFF), f);
}
void Put32(std::FILE* f, u32 v) {
    Put16(f, v & 0xFFFF);
    Put16(f, v >> 16);
}

// A 24-bit BMP: file and info headers, then rows from the bottom, each
// blue, green, red and padded to four bytes.
bool WriteBmp(const std::string& path, const std::vector<u8>& rgba, i32 width, i32 height) {
    // The pointer closes the file on every return.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) return false;
    // Rounds the row up to a multiple of four: width 5 needs 15 bytes and takes 16.
    const u32 stride = (static_cast<u32>(width) * 3 + 3) & ~3u;
    const u32 size = stride * static_cast<u32>(height);
    std::fputs("BM", f.get());
    // The pixels start after 54 bytes, a file header of 14 and an info header of 40.
    Put32(f.get(), 54 + size);
    Put32(f.get(), 0);
    Put32(f.get(), 54);
    Put32(f.get(), 40);
    Put32(f.get(), static_cast<u32>(width));
    Put32(f.get(), static_cast<u32>(height));
    Put16(f.get(), 1);
    Put16(f.get(), 24);
    // No compression, the size of the pixels, the resolution in pixels per metre (about 72 per
    // inch), and no palette entries.
    for (u32 v : {0u, size, 2835u, 2835u, 0u, 0u}) Put32(f.get(), v);
    // A positive height in the header means that the bottom row comes first.
    for (i32 y = height - 1; y >= 0; --y) {
        const u8* row = &rgba[static_cast<std::size_t>(y) * width * 4];
        for (i32 x = 0; x < width; ++x) {
            std::fputc(row[4 * x + 2], f.get());
            std::fputc(row[4 * x + 1], f.get());
            std::fputc(row[4 * x], f.get());
        }
        for (u32 pad = static_cast<u32>(width) * 3; pad < stride; ++pad) std::fputc(0, f.get());
    }
    return std::ferror(f.get()) == 0;
}

// A palettised PNG: every distinct colour one entry, in the order first
// met; false when there are more than 256.
bool WritePalettised(const std::string& path, const std::vector<u8>& rgba, i32 width, i32 height) {
    std::vector<u32> colours;
    std::vector<u8> indices(rgba.size() / 4);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const u32 colour = static_cast<u32>(rgba[4 * i]) | static_cast<u32>(rgba[4 * i + 1]) << 8 |
                           static_cast<u32>(rgba[4 * i + 2]) << 16 | static_cast<u32>(rgba[4 * i + 3]) << 24;
        const auto found = std::find(colours.begin(), colours.end(), colour);
        if (found == colours.end()) {
            // Refused before libpng is called, so no file is written. The limit also keeps each
            // index within a byte.
            if (colours.size() == 256) return false;
            colours.push_back(colour);
        }
        // Searched anew because push_back may have moved the entries and left found invalid.
        indices[i] = static_cast<u8>(std::find(colours.begin(), colours.end(), colour) - colours.begin());
    }
    std::vector<u8> palette(colours.size() * 4);
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (int c = 0; c < 4; ++c) palette[4 * i + c] = static_cast<u8>(colours[i] >> (8 * c));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(colours.size());
    // The zero row stride tells libpng that the rows are packed.
    return png_image_write_to_file(&image, path.c_str(), 0, indices.data(), 0, palette.data()) != 0;
}

}  // namespace

bool Tex_Write(const std::string& path, const std::vector<u8>& rgba, i32 width, i32 height, bool palette) {
    // The ending is matched in lower case only; other names get a PNG.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".bmp") == 0)
        return !palette && WriteBmp(path, rgba, width, height);
    if (palette) return WritePalettised(path, rgba, width, height);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}
