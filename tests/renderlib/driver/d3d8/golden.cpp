/*
 * Compares a frame with a stored PNG, or writes the PNG when the environment asks for it, using
 * libpng's simplified interface. Frames arrive as one 0xRRGGBB word per pixel and are compared as
 * packed RGB bytes, three to a pixel. GoldenPixels goes the other way and gives a stored image
 * back as words.
 */
#include "golden.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace {

std::string GoldenPath(const std::string& folder, const std::string& name) {
    return "golden/" + folder + "/" + name + ".png";
}

// 0xFF8000 becomes the bytes FF, 80, 00; anything in the top byte is lost.
std::vector<u8> Rgb(const std::vector<u32>& pixels) {
    std::vector<u8> rgb;
    rgb.reserve(pixels.size() * 3);
    for (u32 p : pixels) {
        rgb.push_back(static_cast<u8>(p >> 16));
        rgb.push_back(static_cast<u8>(p >> 8));
        rgb.push_back(static_cast<u8>(p));
    }
    return rgb;
}

// The size is written only on success, but rgb may already have been resized when this returns
// false.
bool ReadRgb(const std::string& path, std::vector<u8>* rgb, u32* width, u32* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set between the two read calls: the first fills in the file's own format, and this one makes
    // the second convert to RGB. PNG_IMAGE_SIZE depends on it too.
    image.format = PNG_FORMAT_RGB;
    rgb->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) return false;
    *width = image.width;
    *height = image.height;
    return true;
}

}  // namespace

std::vector<u32> GoldenPixels(const std::string& name, u32 width, u32 height, const std::string& folder) {
    std::vector<u8> rgb;
    u32 w = 0, h = 0;
    if (!ReadRgb(GoldenPath(folder, name), &rgb, &w, &h) || w != width || h != height) return {};
    // Widened first, so the product is not cut to 32 bits.
    std::vector<u32> pixels(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<u32>(rgb[3 * i]) << 16 | static_cast<u32>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return pixels;
}

::testing::AssertionResult MatchesGolden(const std::string& name, const std::vector<u32>& pixels, u32 width,
                                         u32 height, const std::string& folder) {
    const std::string path = GoldenPath(folder, name);
    const std::vector<u8> rgb = Rgb(pixels);
    const char* update = std::getenv("ORX_UPDATE_GOLDEN");
    // Only the exact value 1 writes; the test then passes without any comparison.
    if (update && std::strcmp(update, "1") == 0) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = width;
        image.height = height;
        image.format = PNG_FORMAT_RGB;
        if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }

    u32 goldenWidth = 0, goldenHeight = 0;
    std::vector<u8> golden;
    if (!ReadRgb(path, &golden, &goldenWidth, &goldenHeight))
        return ::testing::AssertionFailure() << "cannot read " << path;
    // The loop below indexes both images by one offset, so the sizes must agree and pixels must
    // hold width * height entries.
    if (goldenWidth != width || goldenHeight != height)
        return ::testing::AssertionFailure() << path << " is " << goldenWidth << "x" << goldenHeight;
    u32 differing = 0;
    u32 firstX = 0, firstY = 0;
    for (std::size_t i = 0; i < golden.size(); i += 3) {
        if (std::memcmp(&golden[i], &rgb[i], 3) == 0) continue;
        if (differing++ == 0) {
            // i is a byte offset: at width 160, i = 966 is pixel 322, at (2, 2).
            firstX = static_cast<u32>(i / 3 % width);
            firstY = static_cast<u32>(i / 3 / width);
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ from " << path << ", the first at ("
                                         << firstX << ", " << firstY << ")";
}
