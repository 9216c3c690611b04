// Font2dRead: the ".met" file found along the font path, its format from the
// first line.
#include <cstring>
#include <string>

#include "renderlib/src/engine.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/tool/2d/font2dmet.h"

namespace {

using Reader = bool (*)(Font2d* font, Font2dMetLines* lines);

struct Format {
    const char* header;
    Reader read;
};

// The first line of the file must equal a header exactly, with nothing after it.
constexpr Format formats[] = {
    {"METRICS1", Font2dReadMetrics1},
    {"METRICS2", Font2dReadMetrics2},
    {"METRICS3", Font2dReadMetrics3},
};

// The first directory of the path in which name + ".met" opens; the name
// alone when the path is empty.
void* OpenAlongPath(const char* path, const char* name) {
    const OsFileInterface& files = engineInstance->fileFuncs;
    const char* directory = path;
    do {
        // No separator is put between directory and name, so each entry must bring its own:
        // "fonts/;data/" with the name "a" tries fonts/a.met, then data/a.met. An empty path still
        // runs the loop once, with an empty directory.
        const char* end = std::strchr(directory, ';');
        const std::size_t length = end ? static_cast<std::size_t>(end - directory) : std::strlen(directory);
        const std::string candidate = std::string(directory, length) + name + ".met";
        if (void* file = files.open(candidate.c_str(), "r")) return file;
        directory = end ? end + 1 : nullptr;
    } while (directory);
    return nullptr;
}

}  // namespace

bool Font2dMetLines::Next() {
    if (!engineInstance->fileFuncs.getLine(line, Font2dMetLineSize, file)) return false;
    // The loop strips "\r\n" as well as "\n"; a blank line comes back as an empty string, still
    // with true.
    std::size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
    return true;
}

// The first byte gives the number of bytes that follow and the code's top bits; each following
// byte adds six bits. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9. *text moves only on success.
i32 Font2dDecodeUtf8(const char** text) {
    const auto* s = reinterpret_cast<const u8*>(*text);
    i32 code;
    i32 extra;
    if (s[0] < 0x80) {
        code = s[0];
        extra = 0;
    } else if ((s[0] & 0xE0) == 0xC0) {
        code = s[0] & 0x1F;
        extra = 1;
    } else if ((s[0] & 0xF0) == 0xE0) {
        code = s[0] & 0x0F;
        extra = 2;
    } else if ((s[0] & 0xF8) == 0xF0) {
        code = s[0] & 0x07;
        extra = 3;
    } else {
        return -1;
    }
    for (i32 i = 1; i <= extra; ++i) {
        // A string's terminator fails this test too, so a cut-off sequence ends here without a
        // read past it.
        if ((s[i] & 0xC0) != 0x80) return -1;
        code = code << 6 | (s[i] & 0x3F);
    }
    // Overlong forms, surrogates and codes beyond Unicode are malformed.
    static constexpr i32 smallest[4] = {0, 0x80, 0x800, 0x10000};
    // C1 81 decodes to 0x41, below the 0x80 a two-byte form must reach, so it is rejected.
    if (code < smallest[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return -1;
    *text += extra + 1;
    return code;
}

Font2d* Font2dRead(const char* name) {
    if (!name) return nullptr;
    Font2d* font = Font2dCreate();
    if (!font) return nullptr;
    const char* path = Font2dGetPath();
    Font2dMetLines lines;
    lines.file = OpenAlongPath(path, name);
    bool read = false;
    if (lines.file) {
        ImageSetPath(path);
        if (lines.Next()) {
            for (const Format& format : formats)
                if (std::strcmp(lines.line, format.header) == 0) read = format.read(font, &lines) && Font2dFinishMap(font);
        }
        engineInstance->fileFuncs.close(lines.file);
    }
    // One exit for the failures: no file, an empty file, an unknown header, or a reader or map
    // that fails leaves read false, and the partly filled font is destroyed.
    if (!read) {
        Font2dDestroy(font);
        return nullptr;
    }
    return font;
}
