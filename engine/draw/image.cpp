#include "engine/draw/image.h"

// PLACEHOLDER
void Image_Init(u32, u32) {}

// PLACEHOLDER
void Image_Shutdown() {}

// PLACEHOLDER: nothing loads.
ImageQuad* Image_Load(const char*, u32) { return nullptr; }

// PLACEHOLDER: no record.
ImageQuad* Image_Create(const Colour*, u32, u32) { return nullptr; }

// PLACEHOLDER
void Image_Destroy(ImageQuad*) {}

// PLACEHOLDER
void Image_SetAlpha(ImageQuad*, f32) {}

// PLACEHOLDER
u32 Image_Draw(ImageQuad*, u32, const f32*, u32) { return 0; }

// PLACEHOLDER
void Image_DrawScaled(ImageQuad*, f32, f32, u32) {}
