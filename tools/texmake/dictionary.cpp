/*
 * Parses the list of textures for a dictionary and builds the dictionary's bytes from loaded
 * images. Dictionary_Parse yields names, sources and kinds; Dictionary_Build takes textures that
 * already carry their pixels. The output is a tree of chunks, each with a 12-byte header that
 * gives the length of what follows, so inner parts are built before the headers around them.
 * NativeRecord compresses one texture and describes it.
 */
#include "tools/texmake/dictionary.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "base/endian.h"

namespace {

constexpr u32 ChunkStruct = 0x1;
constexpr u32 ChunkExtension = 0x3;
constexpr u32 ChunkTextureNative = 0x15;
constexpr u32 ChunkTexDictionary = 0x16;
// Version 0x35000, build 0xFFFF, as the rendering library's writers mark
// their chunks.
constexpr u32 LibraryId = ((0x35000u - 0x30000u) >> 8) << 22 | 0xFFFFu;
constexpr u32 Platform = 8;
// Includes the closing zero, which leaves 31 characters for the name.
constexpr std::size_t NameBytes = 32;
constexpr u32 FilterLinearWrapped = 0x1102;  // linear filtering, wrapped in u and v
constexpr u32 Format565 = 0x200;
constexpr u32 Format1555 = 0x100;
constexpr u32 Format4444 = 0x300;
constexpr u8 TypeTexture = 4;

// Writes the low bytes first and drops those beyond the count: 0x200 in 4 bytes becomes 00 02 00
// 00.
void Put(std::vector<u8>& out, u32 value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<u8>(value >> (8 * i)));
}

// The length covers only the chunk's content, not these 12 bytes.
void PutHeader(std::vector<u8>& out, u32 type, std::size_t length) {
    Put(out, type, 4);
    Put(out, static_cast<u32>(length), 4);
    Put(out, LibraryId, 4);
}

// The native record: 88 bytes of description, then the level's size and
// blocks.
std::vector<u8> NativeRecord(const DictionaryTexture& texture) {
    const std::vector<u8> blocks = Dxt_Compress(texture.rgba, texture.width, texture.height, texture.kind);
    bool holes = false;
    // Every fourth byte is a pixel's alpha. A single one below 128 marks the texture as having
    // holes.
    for (std::size_t i = 3; i < texture.rgba.size(); i += 4) holes = holes || texture.rgba[i] < 128;
    // Dxt3 and Dxt5 textures count as having alpha even when each pixel is opaque; a Dxt1 texture
    // does only when it has holes.
    const bool alpha = texture.kind != Dxt::Dxt1 || holes;
    std::vector<u8> out;
    Put(out, Platform, 4);
    Put(out, FilterLinearWrapped, 4);
    // Two zero-filled name fields of 32 bytes. Only the first gets the name, and copying at most
    // 31 bytes keeps a zero at its end.
    char names[2 * NameBytes] = {};
    std::memcpy(names, texture.name.data(), std::min(texture.name.size(), NameBytes - 1));
    out.insert(out.end(), names, names + sizeof names);
    Put(out, texture.kind != Dxt::Dxt1 ? Format4444 : (alpha ? Format1555 : Format565), 4);
    Put(out, alpha ? 1 : 0, 4);
    Put(out, static_cast<u32>(texture.width), 2);
    Put(out, static_cast<u32>(texture.height), 2);
    out.push_back(16);  // depth
    out.push_back(1);   // levels
    out.push_back(TypeTexture);
    out.push_back(static_cast<u8>(texture.kind));
    // The size has to come before the blocks, which is why they are compressed at the top.
    Put(out, static_cast<u32>(blocks.size()), 4);
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

}  // namespace

bool Dictionary_Parse(std::string_view text, std::vector<DictionaryEntry>* entries, TexError* error) {
    entries->clear();
    std::istringstream lines{std::string(text)};
    std::string line;
    for (u32 number = 1; std::getline(lines, line); ++number) {
        // Comments are cut off first, so a line holding only a comment has no keyword and is
        // skipped, though it still counts in the line numbers.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string keyword, name, source, kind, extra;
        if (!(words >> keyword)) continue;
        const auto refuse = [&](const char* reason) {
            *error = TexError{number, reason};
            return false;
        };
        if (keyword != "texture") return refuse("unknown keyword");
        // Exactly three words must follow the keyword; a missing or a fourth one is refused.
        if (!(words >> name >> source >> kind) || (words >> extra)) return refuse("texture needs NAME SOURCE KIND");
        if (name.size() >= NameBytes) return refuse("a texture name has at most 31 characters");
        DictionaryEntry entry{name, source};
        if (kind == "dxt1")
            entry.kind = Dxt::Dxt1;
        else if (kind == "dxt3")
            entry.kind = Dxt::Dxt3;
        else if (kind == "dxt5")
            entry.kind = Dxt::Dxt5;
        else
            return refuse("the kind is dxt1, dxt3 or dxt5");
        // Names are compared exactly, so two that differ only in case are both accepted.
        for (const DictionaryEntry& e : *entries)
            if (e.name == name) return refuse("a texture of that name is already in the dictionary");
        entries->push_back(entry);
    }
    if (entries->empty()) return *error = TexError{0, "a dictionary needs a texture"}, false;
    return true;
}

std::vector<u8> Dictionary_Build(const std::vector<DictionaryTexture>& textures) {
    std::vector<u8> body;
    PutHeader(body, ChunkStruct, 4);
    // The count takes 2 bytes and the platform the other 2 of the 4 announced above, so the count
    // can go up to 65535.
    Put(body, static_cast<u32>(textures.size()), 2);
    Put(body, Platform, 2);
    for (const DictionaryTexture& texture : textures) {
        const std::vector<u8> record = NativeRecord(texture);
        // The content is the struct chunk's header, the record and the header of an empty
        // extension: a record of 124 bytes gives 148.
        PutHeader(body, ChunkTextureNative, 12 + record.size() + 12);
        PutHeader(body, ChunkStruct, record.size());
        body.insert(body.end(), record.begin(), record.end());
        PutHeader(body, ChunkExtension, 0);
    }
    PutHeader(body, ChunkExtension, 0);
    std::vector<u8> out;
    // The outer header needs the full length, so it goes in front only once the body is complete.
    PutHeader(out, ChunkTexDictionary, body.size());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
