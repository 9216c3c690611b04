// texmake SOURCE OUTPUT [FONTFOLDER]
// Draws the texture that the description SOURCE gives and writes it to
// OUTPUT (PNG, or BMP for a ".bmp" name); its folders are made. A label's
// font is read from FONTFOLDER. A SOURCE ending in ".txdd" is a texture
// dictionary description: the textures it lists are drawn and written
// compressed into the texture dictionary OUTPUT.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/texmake/dictionary.h"
#include "tools/texmake/texture.h"

namespace {

bool ReadText(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "texmake: cannot read %s\n", path.c_str());
        return false;
    }
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The description's picture, all frames, with its label.
bool Draw(const std::string& path, const std::string& fonts, TexDescription* description, std::vector<u8>* rgba) {
    std::string text;
    if (!ReadText(path, &text)) return false;
    TexError error;
    if (!Tex_Parse(text, description, &error)) {
        std::fprintf(stderr, "%s:%u: %s\n", path.c_str(), error.line, error.reason.c_str());
        return false;
    }
    *rgba = Tex_Draw(*description);
    std::string reason;
    if (!Tex_DrawLabel(*description, fonts, rgba, &reason)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

int MakeDictionary(const std::string& source, const std::string& output, const std::string& fonts) {
    std::string text;
    if (!ReadText(source, &text)) return 1;
    std::vector<DictionaryEntry> entries;
    TexError error;
    if (!Dictionary_Parse(text, &entries, &error)) {
        std::fprintf(stderr, "%s:%u: %s\n", source.c_str(), error.line, error.reason.c_str());
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::path(source).parent_path();
    std::vector<DictionaryTexture> textures;
    for (const DictionaryEntry& entry : entries) {
        TexDescription description;
        DictionaryTexture texture{entry.name};
        if (!Draw((folder / entry.source).string(), fonts, &description, &texture.rgba)) return 1;
        texture.width = description.width;
        texture.height = description.height * description.frames;
        texture.kind = entry.kind;
        textures.push_back(std::move(texture));
    }
    const std::vector<u8> bytes = Dictionary_Build(textures);
    std::ofstream out(output, std::ios::binary);
    if (!out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        std::fprintf(stderr, "texmake: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: texmake SOURCE OUTPUT [FONTFOLDER]\n");
        return 2;
    }
    const std::string source = argv[1], fonts = argc == 4 ? argv[3] : ".";
    const std::filesystem::path output(argv[2]);
    if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path());
    if (source.size() > 5 && source.compare(source.size() - 5, 5, ".txdd") == 0)
        return MakeDictionary(source, argv[2], fonts);
    TexDescription description;
    std::vector<u8> rgba;
    if (!Draw(source, fonts, &description, &rgba)) return 1;
    if (!Tex_Write(argv[2], rgba, description.width, description.height * description.frames, description.palette)) {
        std::fprintf(stderr, "texmake: cannot write %s%s\n", argv[2],
                     description.palette ? " (a palette is a PNG of at most 256 colours)" : "");
        return 1;
    }
    return 0;
}
