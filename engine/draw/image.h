#pragma once
// Images: 2D pictures (HUD elements, front-end art, loading screens, fades)
// drawn in a 640 x 480 frame scaled to the screen. An image is read from a
// BMP or PNG file, made as a plain coloured rectangle, or shows a viewport's
// picture through a blur filter.
#include "base/types.h"
#include "engine/draw/colour.h"

struct BlockPool;
struct Image;
struct Raster;
struct Texture;
struct ViewCamera;

constexpr u32 IMAGE_MAX_FRAMES = 16;

enum : u8 {
    IMAGE_LOADED = 1,
    IMAGE_PLAIN = 4,      // a coloured rectangle without a raster
    IMAGE_BMP = 8,        // the raster is 32 bits deep
    IMAGE_FILTERED = 16,  // shows another raster through a filter
};

enum : u32 {
    IMAGE_BLEND_ALPHA = 0,     // source alpha / inverse source alpha
    IMAGE_BLEND_DARKEN = 1,    // zero / inverse source colour
    IMAGE_BLEND_ADD = 2,       // one / one
    IMAGE_BLEND_MULTIPLY = 3,  // zero / source colour
    IMAGE_BLEND_GLOW = 4,      // source colour / one: bright parts add much, dark ones little
};

struct ImageQuad {
    u8 flags;
    u32 blendMode;
    Texture* texture;     // optional; its raster gives the size; destroyed with the image
    Image* sourceImage;   // the file's image until the raster holds it
    Raster* extraRaster;  // destroyed with the image
    Raster* rasters[IMAGE_MAX_FRAMES];
    f32 frameSize[IMAGE_MAX_FRAMES][2];    // screen units
    f32 frameOffset[IMAGE_MAX_FRAMES][2];  // from the drawing position
    u8 frameCount;
    u32 width;  // pixels
    u32 height;
    Colour colour;             // the corners
    Colour centreColour;       // the centre
    const ViewCamera* source;  // a filter image's viewport
    u32 filterWidth;
    u32 filterHeight;
    Raster* filterRasterA;  // the blur's work raster
};

// The image pool and cache for a screen of the size; screen scaling on.
void Image_Init(u32 screenWidth, u32 screenHeight);
void Image_Shutdown();
BlockPool* Image_GetPool();
BlockPool* Image_GetCache();
// On: positions and sizes are in a 640 x 480 frame stretched over the
// screen; off: in the screen's own pixels. The game draws every image in
// the 640 x 480 frame, so only tests turn it off.
void Image_SetScreenScaling(u32 on);

// A BMP or PNG file of the data folder; with useCache a loaded name is shared.
ImageQuad* Image_Load(const char* name, u32 useCache);
// A plain rectangle; with a colour both colour words take it.
ImageQuad* Image_Create(const Colour* colour, u32 width, u32 height);
// The viewport's picture; with a level of 1 or more shrunk to its size
// divided by 2^(level - 1) and blurred there (see imagefilter.cpp).
ImageQuad* Image_CreateFromSource(const ViewCamera* source, u32 level);
// Copies the viewport's picture into the image and runs the filter.
void Image_RefreshFromSource(ImageQuad* image);
// The same, then adds the blurred picture over the viewport's as drawing the
// image there with the glow blend would, in one pass over its pixels.
void Image_RefreshWithGlow(ImageQuad* image);
// The image's picture as a texture (linear filtering) for the 3D pass, made
// at the first call and kept with the image; null without a picture.
Texture* Image_GetTexture(ImageQuad* image);
// At the last reference the record and its rasters go.
void Image_Destroy(ImageQuad* image);
ImageQuad* Image_SetBlendMode(ImageQuad* image, u32 mode);
u32 Image_GetWidth(const ImageQuad* image);
u32 Image_GetHeight(const ImageQuad* image);

// Frame 0 into the rectangle (x, y, width, height) in screen units; null: the
// whole screen. 0 for a null image.
u32 Image_Draw(ImageQuad* image, u32 ignored, const f32* rect, u32 ignored2);
// Every frame at (x, y) plus its offset; with anchor 1 a negative x counts
// from the right edge and a negative y from the bottom edge.
void Image_DrawScaled(ImageQuad* image, f32 x, f32 y, u32 anchor);

// Components 0..1: both colour words, or the centre colour alone.
void Image_SetColour(ImageQuad* image, f32 r, f32 g, f32 b, f32 a);
// No step of the game sets the centre colour alone; kept beside Image_SetColour, tests check it.
void Image_SetColour2(ImageQuad* image, f32 r, f32 g, f32 b, f32 a);
// The corner colour's alpha, then copied to the centre colour.
void Image_SetAlpha(ImageQuad* image, f32 alpha);
// The centre colour: the corner colour's red, green and blue with alpha.
// No step of the game uses it; kept beside Image_SetAlpha, tests check it.
void Image_SetColour2Alpha(ImageQuad* image, f32 alpha);
