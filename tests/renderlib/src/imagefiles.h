#pragma once
// A started engine working in a fresh temporary folder, for tests that read
// and write image files, and helpers for images.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "renderlib/src/image.h"
#include "startedengine.h"
#include "support/temp_folder.h"

// Host paths ('/' separators), relative to the current folder.
inline void WriteFile(const std::string& path, const std::vector<u8>& bytes) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<u8> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

class ImageFiles : public StartedEngine, protected TempFolder {
protected:
    void SetUp() override {
        StartedEngine::SetUp();
        ASSERT_TRUE(EnterTempFolder("orx-images"));
    }
    void TearDown() override {
        LeaveTempFolder();
        StartedEngine::TearDown();
    }
};

// The four bytes of pixel (x, y) of a 32-bit image, or of the palette entry
// of a palettised one.
inline std::vector<u8> ColourAt(const Image* image, i32 x, i32 y) {
    const u8* row = image->pixels + static_cast<std::size_t>(y) * image->stride;
    const u8* colour = image->depth == 32 ? row + x * 4 : image->palette + row[x] * 4;
    return std::vector<u8>(colour, colour + 4);
}

inline u8 IndexAt(const Image* image, i32 x, i32 y) {
    return image->pixels[static_cast<std::size_t>(y) * image->stride + x];
}

inline void SetPixel(Image* image, i32 x, i32 y, std::vector<u8> rgba) {
    u8* pixel = image->pixels + static_cast<std::size_t>(y) * image->stride + x * 4;
    for (i32 c = 0; c < 4; ++c) pixel[c] = rgba[c];
}

inline void SetEntry(Image* image, i32 index, std::vector<u8> rgba) {
    for (i32 c = 0; c < 4; ++c) image->palette[index * 4 + c] = rgba[c];
}

// A new image with its pixels.
inline Image* MadeImage(i32 width, i32 height, i32 depth) {
    Image* image = ImageCreate(width, height, depth);
    if (image && !ImageAllocatePixels(image)) {
        ImageDestroy(image);
        return nullptr;
    }
    return image;
}
