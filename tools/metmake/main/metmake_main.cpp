// metmake SOURCE OUTPUT [FONTFOLDER]
// Writes the font that the description SOURCE gives as the ".met" file
// OUTPUT with its page images beside it (its folders are made). The
// TrueType file is looked for in FONTFOLDER, else beside SOURCE.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/metmake/description.h"
#include "tools/metmake/layout.h"
#include "tools/metmake/rasterize.h"
#include "tools/metmake/writer.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: metmake SOURCE OUTPUT [FONTFOLDER]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "metmake: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MetdFont font;
    MetdError error;
    if (!Metd_Parse(text, &font, &error)) {
        std::fprintf(stderr, "%s:%u: %s\n", argv[1], error.line, error.reason.c_str());
        return 1;
    }
    const std::filesystem::path folder = argc == 4 ? std::filesystem::path(argv[3])
                                                   : std::filesystem::path(argv[1]).parent_path();
    FaceImages face;
    MetLayout layout;
    std::string reason;
    if (!Rasterize((folder / font.fontFile).string(), font.pixelSize, font.codes, &face, &reason, font.shapes) ||
        !Met_Layout(font, face, &layout, &reason) || !Met_Write(layout, argv[2], &reason)) {
        std::fprintf(stderr, "metmake: %s: %s\n", argv[1], reason.c_str());
        return 1;
    }
    return 0;
}
