/*
 * Writes a finished layout to disk as a text file and a set of PNG images. Met_Write takes the
 * stem from the target path, stores an RGB image and a gray mask for each page, and writes the
 * text from Met_Text last. Both get their image names from PageImageName, so the names in the text
 * match the files beside it.
 */
#include "tools/metmake/writer.h"

#include <png.h>

#include <filesystem>
#include <fstream>

namespace {

// The page index picks the letter, so page 0 of "font" gives "font_a.png" and page 2 "font_c.png".
// Format 1 has no letter and so has room for one page.
std::string PageImageName(const MetLayout& layout, const std::string& stem, std::size_t page) {
    if (layout.format == 1) return stem + ".png";
    return stem + "_" + static_cast<char>('a' + page) + ".png";
}

// A row stride of 0 tells libpng that rows are packed without padding, so pixels must hold width x
// height x 3 bytes for RGB and width x height for gray.
bool WritePng(const std::filesystem::path& path, const MetPage& page, const std::vector<u8>& pixels, bool rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(page.width);
    image.height = static_cast<png_uint_32>(page.height);
    image.format = rgb ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

}  // namespace

std::string Met_Text(const MetLayout& layout, const std::string& stem) {
    std::string text = layout.format == 1 ? "METRICS1\n" : "METRICS2\n";
    for (std::size_t i = 0; i < layout.pages.size(); ++i) {
        const MetPage& page = layout.pages[i];
        const std::string image = PageImageName(layout, stem, i);
        // METRICS1 finds its mask by the name; METRICS2 names it.
        text += layout.format == 1 ? image + "\n" : image + " m" + image + "\n";
        text += std::to_string(layout.baseline) + "\n";
        if (layout.format == 1) {
            for (const MetRect& r : page.glyphs)
                text += std::to_string(r.code) + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                        std::to_string(r.right) + " " + std::to_string(r.bottom) + "\n";
        } else {
            for (const std::string& line : page.lines) text += line + "\n";
        }
    }
    return text;
}

bool Met_Write(const MetLayout& layout, const std::string& metPath, std::string* reason) {
    const std::filesystem::path path = metPath;
    const std::string stem = path.stem().string();
    // A blank separates the image from the mask in a METRICS2 line, so one inside the stem would
    // make that line ambiguous.
    if (stem.find_first_of(" \t") != std::string::npos) {
        *reason = "the font's name has a blank: " + stem;
        return false;
    }
    // A folder that cannot be made is not reported here; the first write into it fails and gives
    // the reason.
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    for (std::size_t i = 0; i < layout.pages.size(); ++i) {
        const std::string image = PageImageName(layout, stem, i);
        if (!WritePng(path.parent_path() / image, layout.pages[i], layout.pages[i].image, true) ||
            !WritePng(path.parent_path() / ("m" + image), layout.pages[i], layout.pages[i].mask, false)) {
            *reason = "cannot write " + (path.parent_path() / image).string();
            return false;
        }
    }
    std::ofstream out(path, std::ios::binary);
    out << Met_Text(layout, stem);
    // Closing flushes the buffer, so the test below also catches an error that shows up only then.
    out.close();
    if (!out) {
        *reason = "cannot write " + metPath;
        return false;
    }
    return true;
}
