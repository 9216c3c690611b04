#pragma once
// Images: 2D pictures drawn in a 640 x 480 frame.
#include "base/types.h"
#include "engine/draw/colour.h"

struct ImageQuad;

// The image pool and cache for a screen of the size.
void Image_Init(u32 screenWidth, u32 screenHeight);
void Image_Shutdown();
ImageQuad* Image_Load(const char* name, u32 useCache);
// A plain rectangle; with a colour both colour words take it.
ImageQuad* Image_Create(const Colour* colour, u32 width, u32 height);
void Image_Destroy(ImageQuad* image);
void Image_SetAlpha(ImageQuad* image, f32 alpha);
// Frame 0 into the rectangle (x, y, width, height) in screen units; null: the
// whole screen.
u32 Image_Draw(ImageQuad* image, u32 ignored, const f32* rect, u32 ignored2);
// Every frame at (x, y); with anchor 1 negative positions count from the
// right and bottom edges.
void Image_DrawScaled(ImageQuad* image, f32 x, f32 y, u32 anchor);
