/*
 * Creates fonts, maps character codes to their glyphs, and measures strings or passes them to the
 * font's render function. Codes below 128 go straight into the font's own table; higher ones
 * gather in a list shared by the module until Font2dFinishMap turns them into a second table.
 * Because of that shared list, one font must be filled and finished before the next is created.
 * Font2dOpen comes first and needs the engine instance, whose memory functions serve the path,
 * glyphs and maps.
 */
#include "renderlib/tool/2d/font2d.h"

#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/growlist.h"
#include "renderlib/src/texture.h"
#include "renderlib/tool/2d/font2drender.h"
#include "renderlib/tool/2d/gstate2d.h"
#include "renderlib/tool/2d/path2d.h"

namespace {

constexpr u32 InitialGlyphs = 256;
constexpr u32 GlyphGrowth = 32;
constexpr const char* DefaultPath = "fonts\\";

struct ExtendedCode {
    i32 code;
    i32 glyph;
};

struct FontModule {
    FreeListCreateParams params{16, 1};
    FreeList* fonts = nullptr;
    char* path = nullptr;
    // Codes of 128 and above mapped by the reader, until the map is built.
    GrowList* extendedCodes = nullptr;
    u16 quadIndices[Font2dBatchGlyphs * 6];
};

FontModule module;

void* Alloc(std::size_t bytes) { return engineInstance->memoryFuncs.alloc(bytes); }
void Free(void* memory) {
    if (memory) engineInstance->memoryFuncs.free(memory);
}

void DestroyEntry(void* entry, void*) { Font2dDestroy(static_cast<Font2d*>(entry)); }

}  // namespace

// At the end next stays put, so further calls return 0 again. Two-byte text ends at two zero
// bytes; a single zero byte can be part of a code, as in 0x00 0x01, which is 256.
i32 Font2dCharacters::Next() {
    if (!twoBytes) return *next ? *next++ : 0;
    if (!next[0] && !next[1]) return 0;
    const i32 code = next[0] | next[1] << 8;
    next += 2;
    return code;
}

void Font2dSetFreeListCreateParams(i32 entriesPerBlock, i32 blocksToPreallocate) {
    module.params = {entriesPerBlock, blocksToPreallocate};
}

i32 Font2dOpen() {
    module.fonts = FreeListCreateFromParams(sizeof(Font2d), alignof(Font2d), &module.params, nullptr);
    module.extendedCodes = GrowListCreate(sizeof(ExtendedCode));
    if (!module.fonts || !module.extendedCodes || !Font2dSetPath(DefaultPath)) {
        // Font2dClose tests each part before releasing it, so it can clean up after a partial
        // open.
        Font2dClose();
        return 0;
    }
    for (u16 quad = 0; quad < Font2dBatchGlyphs; ++quad) {
        // Four vertices and two triangles a glyph: quad 1 gets 4, 6, 7 and 4, 7, 5.
        const u16 first = static_cast<u16>(4 * quad);
        const u16 indices[6] = {first, static_cast<u16>(first + 2), static_cast<u16>(first + 3),
                                first, static_cast<u16>(first + 3), static_cast<u16>(first + 1)};
        std::memcpy(&module.quadIndices[6 * quad], indices, sizeof(indices));
    }
    return 1;
}

void Font2dClose() {
    if (module.fonts) {
        // Font2dDestroy does nothing once module.fonts is null, so the fonts go before the
        // pointers are cleared.
        FreeListForAllUsed(module.fonts, DestroyEntry, nullptr);
        FreeListDestroy(module.fonts);
    }
    if (module.extendedCodes) GrowListDestroy(module.extendedCodes);
    Free(module.path);
    module.fonts = nullptr;
    module.extendedCodes = nullptr;
    module.path = nullptr;
}

u16* Font2dQuadIndices() { return module.quadIndices; }

const char* Font2dSetPath(const char* path) {
    if (!path || !engineInstance) return nullptr;
    const std::size_t bytes = std::strlen(path) + 1;
    auto* copy = static_cast<char*>(Alloc(bytes));
    if (!copy) return nullptr;
    std::memcpy(copy, path, bytes);
    // The old path goes last: a failed allocation keeps it, and the argument may be that very
    // string, as returned by Font2dGetPath.
    Free(module.path);
    module.path = copy;
    return module.path;
}

const char* Font2dGetPath() { return module.path ? module.path : ""; }

Font2d* Font2dCreate() {
    if (!module.fonts) return nullptr;
    auto* font = static_cast<Font2d*>(FreeListAlloc(module.fonts));
    if (!font) return nullptr;
    *font = Font2d{};
    // All bits set reads as -1, no glyph, in each i16.
    std::memset(font->map, 0xFF, sizeof(font->map));
    font->textures = TexDictionaryCreate();
    if (!font->textures) {
        FreeListFree(module.fonts, font);
        return nullptr;
    }
    font->render = Font2dRenderBitmap;
    // Drops codes left by a font whose reading stopped before Font2dFinishMap, which would
    // otherwise enter this font's map.
    GrowListClear(module.extendedCodes);
    return font;
}

i32 Font2dDestroy(Font2d* font) {
    if (!font || !module.fonts) return 0;
    // Glyph rasters are not released here: they belong to the page textures in the dictionary.
    for (u32 i = 0; i < font->glyphCount; ++i)
        if (font->glyphs[i].path) Path2dDestroy(font->glyphs[i].path);
    Free(font->glyphs);
    Free(font->extendedMap);
    TexDictionaryDestroy(font->textures);
    FreeListFree(module.fonts, font);
    return 1;
}

// Codes of 128 and above are found once Font2dFinishMap has run. The pointer lasts until the next
// Font2dAddGlyph, which may move the array.
Glyph2d* Font2dFindGlyph(Font2d* font, i32 code) {
    i32 index = -1;
    if (code >= 0 && code < 128) {
        index = font->map[code];
    } else if (font->extendedMap && code >= font->firstExtended && code - font->firstExtended < font->extendedCount) {
        index = font->extendedMap[code - font->firstExtended];
    }
    return index >= 0 ? &font->glyphs[index] : nullptr;
}

Glyph2d* Font2dAddGlyph(Font2d* font, i32 code) {
    // Indices are stored as i16, hence the limit on the count. A code added twice leads to its
    // later glyph, while the earlier one stays in the array.
    if (code < 0 || code > Font2dMaxCode || font->glyphCount >= 0x7FFF) return nullptr;
    if (font->glyphCount == font->glyphCapacity) {
        const u32 capacity = font->glyphCapacity ? font->glyphCapacity + GlyphGrowth : InitialGlyphs;
        auto* grown = static_cast<Glyph2d*>(
            engineInstance->memoryFuncs.realloc(font->glyphs, capacity * sizeof(Glyph2d)));
        if (!grown) return nullptr;
        // Zeroed so that Font2dDestroy finds a null path in glyphs that never get one.
        std::memset(grown + font->glyphCapacity, 0, (capacity - font->glyphCapacity) * sizeof(Glyph2d));
        font->glyphs = grown;
        font->glyphCapacity = capacity;
    }
    const i32 index = static_cast<i32>(font->glyphCount);
    if (code < 128) {
        font->map[code] = static_cast<i16>(index);
    } else {
        auto* entry = static_cast<ExtendedCode*>(GrowListAddEntry(module.extendedCodes));
        if (!entry) return nullptr;
        *entry = {code, index};
        // From here on the font's strings are read as 2 bytes a character, codes below 128
        // included.
        font->flags |= Font2dFlagTwoByteCodes;
    }
    ++font->glyphCount;
    return &font->glyphs[index];
}

// Covers just the codes gathered since the list was last cleared and replaces any earlier map, so
// add all the codes first and call it once.
i32 Font2dFinishMap(Font2d* font) {
    const i32 count = module.extendedCodes->numEntries;
    if (count == 0) return 1;
    const auto* codes = static_cast<const ExtendedCode*>(module.extendedCodes->array);
    i32 first = codes[0].code;
    i32 last = first;
    for (i32 i = 1; i < count; ++i) {
        if (codes[i].code < first) first = codes[i].code;
        if (codes[i].code > last) last = codes[i].code;
    }
    // One entry for each code in the range, gaps included: codes 160 and 255 alone take 96
    // entries.
    const i32 entries = last - first + 1;
    auto* map = static_cast<i16*>(Alloc(static_cast<std::size_t>(entries) * sizeof(i16)));
    if (!map) return 0;
    std::memset(map, 0xFF, static_cast<std::size_t>(entries) * sizeof(i16));
    for (i32 i = 0; i < count; ++i) map[codes[i].code - first] = static_cast<i16>(codes[i].glyph);
    Free(font->extendedMap);
    font->extendedMap = map;
    font->firstExtended = first;
    font->extendedCount = entries;
    GrowListClear(module.extendedCodes);
    return 1;
}

// A code without a glyph adds nothing, not even the gap, while the last glyph's gap counts. Two
// glyphs of advance 0.5 with a gap of 0.1 at height 20 give 24.
f32 Font2dGetStringWidth(Font2d* font, const char* string, f32 height) {
    if (!font || !string) return 0.0f;
    Font2dCharacters characters{reinterpret_cast<const u8*>(string), (font->flags & Font2dFlagTwoByteCodes) != 0};
    f32 width = 0.0f;
    for (i32 code = characters.Next(); code; code = characters.Next())
        if (const Glyph2d* glyph = Font2dFindGlyph(font, code)) width += glyph->advance + font->intergap;
    return width * height;
}

Font2d* Font2dRenderString(Font2d* font, const char* string, f32 height, Vector2* position, Brush2d* brush) {
    if (!font || !string || !position || !brush) return nullptr;
    return font->render(font, string, height, position, brush);
}

Font2d* Font2dSetIntergapSpacing(Font2d* font, f32 gap) {
    if (!font) return nullptr;
    font->intergap = gap;
    return font;
}

f32 Font2dGetPixelHeight(Font2d* font) { return font ? font->height * Device2dGetPixelStep() : 0.0f; }
