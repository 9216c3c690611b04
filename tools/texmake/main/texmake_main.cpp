// texmake SOURCE OUTPUT
// Draws the texture that the description SOURCE gives and writes it to
// OUTPUT (PNG, or BMP for a ".bmp" name); its folders are made.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/texmake/texture.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: texmake SOURCE OUTPUT\n");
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
    const std::filesystem::path output(argv[2]);
    if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path());
    if (!Tex_Write(argv[2], Tex_Draw(description), description.width, description.height * description.frames)) {
        std::fprintf(stderr, "texmake: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
