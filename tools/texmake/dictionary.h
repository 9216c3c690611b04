#pragma once
// Texture dictionary descriptions: the text from which texmake writes a
// texture dictionary, its textures compressed as the device keeps them.
//
// One texture a line; '#' starts a comment:
//
//   texture NAME SOURCE KIND   the texture NAME (1 to 31 characters), drawn
//                              from the texture description SOURCE (a
//                              ".texd" file beside the dictionary's
//                              description), compressed as KIND: dxt1
//                              (opaque, or texels of alpha below 128
//                              cut out), dxt3 (alpha in 16 steps) or dxt5
//                              (alpha interpolated)
//
// The dictionary file: a dictionary chunk (type 0x16) holding a struct chunk
// (texture count, platform 8, 16 bits each), then a native texture chunk
// (type 0x15) for each texture, its struct chunk the native record of the
// device (platform 8, one level of DXT blocks, linear filtering, wrapped)
// followed by an empty extension chunk, and an empty extension chunk.
#include <string>
#include <string_view>
#include <vector>

#include "base/types.h"
#include "tools/texmake/dxt.h"
#include "tools/texmake/texture.h"

struct DictionaryEntry {
    std::string name;
    std::string source;
    Dxt kind = Dxt::Dxt1;
};

bool Dictionary_Parse(std::string_view text, std::vector<DictionaryEntry>* entries, TexError* error);

// A drawn texture of the dictionary: its name, size, RGBA bytes and kind.
struct DictionaryTexture {
    std::string name;
    i32 width = 0;
    i32 height = 0;
    std::vector<u8> rgba;
    Dxt kind = Dxt::Dxt1;
};

// The dictionary file's bytes.
std::vector<u8> Dictionary_Build(const std::vector<DictionaryTexture>& textures);
