#pragma once
// The ".met" font reader's parts: the line source and the readers of the
// three formats.
#include "renderlib/tool/2d/font2d.h"

constexpr i32 Font2dMetLineSize = 2560;

struct Font2dMetLines {
    void* file;
    char line[Font2dMetLineSize];
    // The next line without its line end; false at the end of the file.
    bool Next();
};

// Decodes one UTF-8 character: the code, with *text moved past it; -1 for a
// malformed sequence.
i32 Font2dDecodeUtf8(const char** text);

bool Font2dReadMetrics1(Font2d* font, Font2dMetLines* lines);
bool Font2dReadMetrics2(Font2d* font, Font2dMetLines* lines);
bool Font2dReadMetrics3(Font2d* font, Font2dMetLines* lines);
