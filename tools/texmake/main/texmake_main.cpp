// texmake SOURCE OUTPUT [FONTFOLDER]
// Draws the texture that the description SOURCE gives and writes it to
// OUTPUT (PNG, or BMP for a ".bmp" name); its folders are made. A label's
// font is read from FONTFOLDER.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/texmake/texture.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: texmake SOURCE OUTPUT [FONTFOLDER]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "texmake: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TexDescription description;
    TexError error;
    if (!Tex_Parse(text, &description, &error)) {
        std::fprintf(stderr, "%s:%u: %s\n", argv[1], error.line, error.reason.c_str());
        return 1;
    }
    std::vector<u8> rgba = Tex_Draw(description);
    std::string reason;
    if (!Tex_DrawLabel(description, argc == 4 ? argv[3] : ".", &rgba, &reason)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], reason.c_str());
        return 1;
    }
    const std::filesystem::path output(argv[2]);
    if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path());
    if (!Tex_Write(argv[2], rgba, description.width, description.height * description.frames, description.palette)) {
        std::fprintf(stderr, "texmake: cannot write %s%s\n", argv[2],
                     description.palette ? " (a palette is a PNG of at most 256 colours)" : "");
        return 1;
    }
    return 0;
}
