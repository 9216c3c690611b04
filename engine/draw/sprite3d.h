#pragma once
// 3D sprites: textures prepared for drawing as flat quads in the world (an
// optional alpha mask, a vertical strip of animation frames and a blend mode
// that fixes the blend factors and depth states). Quads added during a frame
// are collected in draw lists per camera word and state, and drawn per
// camera. The module also makes the engine's quad batch.
#include "base/types.h"

struct BlockPool;
struct Raster;
struct Texture;

struct Sprite3d {
    Texture* texture;  // one reference held
    Raster* raster;
    f32 width;  // raster size in pixels
    f32 height;
    f32 frameStep;  // 1 / frameCount: one frame's height in texture coordinates
    i16 frameCount;
    i16 srcBlend;
    i16 dstBlend;
    i16 zWrite;
    i16 zTest;
    i16 cullMode;
};

constexpr u32 SPRITE3D_MAX_LISTS = 10;
constexpr u32 SPRITE3D_MAX_QUADS = 300;  // per list and per frame

// The sprite pool and the quad batch with room for 500 quads.
void Sprite3d_Init();
void Sprite3d_Shutdown();
BlockPool* Sprite3d_GetPool();
// The texture (and the mask when the name is not empty) read from the data
// folder; the raster height must be a positive multiple of frameHeight.
// blendMode: 0 additive, 1 multiplicative, 2 alpha, 3 additive without depth
// test, 5 alpha with depth write, 6 alpha with depth write and no depth test,
// any other opaque. Null on failure.
Sprite3d* Sprite3d_LoadSprite(const char* textureName, const char* maskName, i32 frameHeight, i32 blendMode);
// A copy holding its own texture reference.
Sprite3d* Sprite3d_Clone(const Sprite3d* sprite);
void Sprite3d_Release(Sprite3d* sprite);
// Every sprite released, the draw lists cleared and the quad batch reset.
void Sprite3d_FreeAll();

// One quad in the plane spanned by the axis (up) and (0, 0, 1) x axis
// (right), turned by the angle in that plane, at the position, for the
// camera or frame word (null: every view). A frame index of
// frameCount or more draws frame 0.
void Sprite3d_Draw(const void* frameWord, const Sprite3d* sprite, const f32 position[3], const u8 rgba[4],
                   const f32 axis[3], f32 angle, const f32 size[2], u32 frameIndex);
// Draws and empties every list of the word; lists of the null word show in
// every view and stay until the frame is reset.
void Sprite3d_DrawLists(const void* frameWord);
// Clears every sprite draw list for the next frame.
void Sprite3d_ResetFrame();
