#pragma once
// Slide lists: small slide shows of texts and images read from a
// configuration file, one section (page) at a time, timed with fades or
// chosen by the caller.
#include "base/types.h"

struct ImageQuad;

constexpr u32 SLIDE_MAX_ITEMS = 32;

struct SlideItem {
    f32 x, y, scale;
    f32 boxWidth, boxHeight;  // 0, 0: no box
    u8 colour[3];
    u8 alpha;
    char* text;
    char* imageName;
    f32 spacing;
    i32 font;  // 2: text font 0; other values: the title font
    ImageQuad* image;  // preloaded unless the section defers loading
};

struct SlideSection {
    f32 displayTime;
    f32 fadeTime;
    u32 secondary;
    u32 deferLoad;
    u32 centre;
    SlideItem items[SLIDE_MAX_ITEMS];
    i32 itemCount;
    f32 timer;
    f32 alpha;
};

struct SlideList {
    u32 loaded;
    SlideSection* sections;
    i32 count;
    i32 current;
    u32 hold;         // no timing: the section shows at the fixed alpha
    u32 followFocus;  // the section shown is the front-end screen's focus
    f32 fixedAlpha;
    f32 alphaFactor;  // multiplies the alpha of images
    ImageQuad* shown[SLIDE_MAX_ITEMS];
};

// The list is untouched when the file does not open.
void SlideList_Load(const char* name, SlideList* list);
void SlideList_Free(SlideList* list);
void SlideList_Update(SlideList* list, f32 dt);
void SlideList_Draw(SlideList* list, u32 drawText, u32 drawImages);
// Clamps n to the sections; an empty list shows section 0, a null one is ignored.
void SlideList_SetSection(SlideList* list, i32 n);
SlideSection* SlideList_GetSection(SlideList* list, i32 n);
// A heap copy of text, or, when it starts with "LS", of the text-table entry
// it names ("!!!TRANSLATION MISSING!!!" when there is none).
char* SlideText_Set(const char* text);
