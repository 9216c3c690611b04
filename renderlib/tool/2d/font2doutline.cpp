// METRICS3: outline glyphs. After a name line come glyph blocks: a line whose
// second byte starts the glyph's character, then "begin", path commands in
// font units and "end". Every command's path is flattened at once, so the
// glyphs keep line points only.
#include <cstdio>
#include <cstring>

#include "renderlib/tool/2d/font2dmet.h"
#include "renderlib/tool/2d/font2drender.h"
#include "renderlib/tool/2d/path2d.h"

namespace {

// Applies one path command (other lines are ignored); x becomes the
// command's first coordinate, when it has one.
void PathCommand(Path2d* path, const char* line, f32* x) {
    f32 c[6];
    if (std::sscanf(line, "moveto %f %f", &c[0], &c[1]) == 2) {
        Path2dMoveto(path, c[0], c[1]);
        *x = c[0];
    } else if (std::sscanf(line, "lineto %f %f", &c[0], &c[1]) == 2) {
        Path2dLineto(path, c[0], c[1]);
        *x = c[0];
    } else if (std::sscanf(line, "curveto %f %f %f %f %f %f", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]) == 6) {
        Path2dCurveto(path, c[0], c[1], c[2], c[3], c[4], c[5]);
        *x = c[0];
    } else if (std::strcmp(line, "closepath") == 0) {
        Path2dClosePath(path);
    } else {
        return;
    }
    Path2dFlattenInPlace(path);
}

// The finished glyph path joins the font under the code (-1: not mapped).
bool FinishGlyph(Font2d* font, Path2d* path, i32 code, f32 advance) {
    Path2dRemoveLonePoints(path);
    Path2dLock(path);
    Glyph2d* glyph = code >= 0 ? Font2dAddGlyph(font, code) : nullptr;
    if (!glyph) {
        Path2dDestroy(path);
        return code < 0 || code > Font2dMaxCode;
    }
    glyph->path = path;
    glyph->advance = advance;
    return true;
}

}  // namespace

bool Font2dReadMetrics3(Font2d* font, Font2dMetLines* lines) {
    font->kind = Font2dKindOutline;
    font->height = 1.0f;
    font->baseline = 0.0f;
    font->intergap = 0.0f;
    font->render = Font2dRenderOutline;
    if (!lines->Next()) return true;  // no name: a font without glyphs
    Path2d* path = nullptr;
    i32 code = -1;
    f32 advance = 0.0f;
    bool ok = true;
    while (ok && lines->Next()) {
        const char* line = lines->line;
        if (std::strcmp(line, "begin") == 0) {
            if (path) Path2dDestroy(path);
            path = Path2dCreate();
            advance = 0.0f;
            ok = path != nullptr;
        } else if (path && std::strcmp(line, "end") == 0) {
            ok = FinishGlyph(font, path, code, advance);
            path = nullptr;
            code = -1;
        } else if (path) {
            PathCommand(path, line, &advance);
        } else if (line[0] != '\0' && line[1] != '\0') {
            const char* character = line + 1;
            code = Font2dDecodeUtf8(&character);
            ok = code >= 0;
        }
    }
    if (path) Path2dDestroy(path);
    return ok;
}
