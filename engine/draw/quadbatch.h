#pragma once
// The batch of textured quads (particles, flares, streaks, game effects)
// drawn at the end of each camera's render: grouped by texture and render
// states, one indexed triangle-list call a group. A quad's material is a 3D
// sprite: its raster, blend and depth states and its frame strip.
#include "base/types.h"

struct Sprite3d;
struct ViewCamera;

// Room for capacity quads (at most 16383), allocated once; 0 when memory is
// short.
u32 QuadBatch_Create(u32 capacity);
// Frees the batch.
void QuadBatch_Destroy();
// Zeroes every array and counter.
void QuadBatch_Reset();
// Empties the batch.
void QuadBatch_Clear();
// The next add may overwrite the oldest slot when the batch is full.
void QuadBatch_SetWrap(u32 on);
// Drawing on (non-zero) or off.
void QuadBatch_SetMode(u32 enabled);
// Quads added this frame.
// No step of the game reads it; tests count the batch's quads with it.
u32 QuadBatch_GetCount();

// camera: the only view that shows the quad, or null for every view.
// A camera-facing quad, rotated by angle about the view axis.
void QuadBatch_AddQuad(const ViewCamera* camera, const Sprite3d* material, const f32 position[3], u8 r, u8 g, u8 b,
                       u8 a, f32 angle, const f32 size[2], u32 frame);
// A quad in the plane of the axis, rotated by angle about it, its corners
// fixed in the world when added; colour components 0..1.
void QuadBatch_AddStreak(const ViewCamera* camera, const Sprite3d* material, const f32 position[3], const f32 axis[3],
                         f32 angle, f32 r, f32 g, f32 b, f32 a, const f32 size[2], u32 frame);
// A quad between two points, width[0] wide at a and width[1] at b, turned to
// the camera. Coincident points add nothing.
void QuadBatch_AddLine(const ViewCamera* camera, const Sprite3d* material, const f32 a[3], const f32 b[3],
                       const f32 width[2], u8 r, u8 g, u8 bl, u8 al, u32 frame);
// Draws the quads of the camera and of every camera.
void QuadBatch_Draw(const ViewCamera* camera);
