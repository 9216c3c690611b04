/*
 * Loads a TrueType face with FreeType and copies the metrics and the grey image of each wanted
 * character into plain structures. Rasterize opens the face, sets its size and renders character
 * by character; the first failure ends it with a reason. The Library object owns the FreeType
 * handles and lets them go on every return path, so what the caller keeps must be copied out
 * before that.
 */
#include "tools/metmake/rasterize.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// 26.6 fixed point to whole pixels, rounded.
i32 Pixels(FT_Pos value) { return static_cast<i32>((value + 32) >> 6); }

// Holds the library and one face. The face is released before the library it belongs to. Copying
// is disabled, since two copies would release the same handles twice.
class Library {
public:
    Library() { ok_ = FT_Init_FreeType(&library_) == 0; }
    ~Library() {
        if (face_) FT_Done_Face(face_);
        if (ok_) FT_Done_FreeType(library_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Meant for one call per object, as a second face would take the place of the first without
    // releasing it.
    bool Open(const std::string& path) { return ok_ && FT_New_Face(library_, path.c_str(), 0, &face_) == 0; }
    FT_Face face() const { return face_; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    bool ok_ = false;
};

}  // namespace

bool Rasterize(const std::string& fontPath, i32 pixelSize, const std::vector<u32>& codes, FaceImages* images,
               std::string* reason, const std::vector<u32>& shapes) {
    Library library;
    if (!library.Open(fontPath)) {
        *reason = "cannot read the font " + fontPath;
        return false;
    }
    FT_Face face = library.face();
    // A width of 0 means the same as the height. The size has to be set before the metrics below
    // are read, since they are scaled to it.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        *reason = "the font has no size of " + std::to_string(pixelSize) + " pixels";
        return false;
    }
    images->ascent = Pixels(face->size->metrics.ascender);
    // FreeType gives the descender as negative below the baseline; here it becomes a positive
    // height: -320 in 26.6 is -5 pixels, stored as 5.
    images->descent = -Pixels(face->size->metrics.descender);
    images->glyphs.clear();
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const u32 code = codes[i];
        // Characters beyond the end of shapes use their own image. The glyph keeps the original
        // code even when it is drawn as another character.
        const u32 shape = i < shapes.size() ? shapes[i] : code;
        if (FT_Load_Char(face, shape, FT_LOAD_RENDER) != 0) {
            *reason = "cannot render character " + std::to_string(shape);
            return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        // The slot is overwritten by the next character loaded, so its values and pixels are
        // copied within this turn of the loop.
        const FT_Bitmap& bitmap = slot->bitmap;
        GlyphImage glyph{code, Pixels(slot->advance.x), slot->bitmap_left, slot->bitmap_top,
                         static_cast<i32>(bitmap.width), static_cast<i32>(bitmap.rows), {}};
        // The copy is packed, width bytes a row, while FreeType's rows lie pitch bytes apart. A
        // blank has no pixels and gets an empty coverage, but keeps its advance.
        glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows));
        for (i32 y = 0; y < glyph.rows; ++y)
            for (i32 x = 0; x < glyph.width; ++x)
                glyph.coverage[static_cast<std::size_t>(y * glyph.width + x)] = bitmap.buffer[y * bitmap.pitch + x];
        images->glyphs.push_back(std::move(glyph));
    }
    return true;
}
