#pragma once
// 2D toolkit fonts: bitmap fonts (glyph rectangles on one to four texture
// pages) and outline fonts (glyph paths stroked with a brush), read from
// ".met" files along the font path, measured and drawn in the units of the
// graphics state.
#include "base/types.h"
#include "renderlib/src/plcore/vector.h"

struct Brush2d;
struct Font2d;
struct Path2d;
struct Raster;
struct TexDictionary;

enum : u32 {
    Font2dKindBitmap = 0,
    Font2dKindOutline = 1,
};

enum : u32 {
    Font2dFlagTwoByteCodes = 0x2,  // strings hold 2-byte characters, low byte first
};

// Largest character code a font maps (strings have at most 2 bytes a
// character).
constexpr i32 Font2dMaxCode = 0xFFFF;
constexpr i32 Font2dMaxPages = 4;

struct Glyph2d {
    f32 advance;     // in units of the height
    Raster* raster;  // the page's raster; null for an outline glyph
    f32 uLeft;
    f32 vTop;
    f32 uRight;
    f32 vBottom;
    Path2d* path;  // an outline glyph's path
    u8 page;       // 'a' + page index
};

using Font2dRenderFunction = Font2d* (*)(Font2d* font, const char* string, f32 height, Vector2* position,
                                         Brush2d* brush);

struct Font2d {
    u32 kind;
    f32 height;    // font units of a glyph's height: pixels for bitmap fonts, 1 for outlines
    f32 baseline;  // fraction of the height below the baseline
    f32 intergap;  // extra advance after every glyph, in units of the height
    u32 flags;
    TexDictionary* textures;  // pages "a" to "d"
    i16 map[128];             // glyph of each code below 128, -1 for none
    i32 firstExtended;
    i32 extendedCount;
    i16* extendedMap;  // glyph of code firstExtended + i, -1 for none
    u32 glyphCount;
    u32 glyphCapacity;
    Glyph2d* glyphs;
    Font2dRenderFunction render;
};

void Font2dSetFreeListCreateParams(i32 entriesPerBlock, i32 blocksToPreallocate);
// Directories each ending in '\', separated by ';'. Returns the path, or 0
// for a null path.
const char* Font2dSetPath(const char* path);
const char* Font2dGetPath();
Font2d* Font2dRead(const char* name);
Font2d* Font2dCreate();
i32 Font2dDestroy(Font2d* font);
f32 Font2dGetStringWidth(Font2d* font, const char* string, f32 height);
// position (y upwards) moves by the drawn width.
Font2d* Font2dRenderString(Font2d* font, const char* string, f32 height, Vector2* position, Brush2d* brush);
Font2d* Font2dSetIntergapSpacing(Font2d* font, f32 gap);
// The height at which one texel maps onto one device pixel.
f32 Font2dGetPixelHeight(Font2d* font);

// The glyph of a character code, or null.
Glyph2d* Font2dFindGlyph(Font2d* font, i32 code);
// A new glyph mapped to the code (0..Font2dMaxCode), or null.
Glyph2d* Font2dAddGlyph(Font2d* font, i32 code);
// Builds the extended map from the codes of 128 and above that were added.
i32 Font2dFinishMap(Font2d* font);

// The string's characters in turn: the next code, or 0 at the end.
struct Font2dCharacters {
    const u8* next;
    bool twoBytes;
    i32 Next();
};

i32 Font2dOpen();
void Font2dClose();
