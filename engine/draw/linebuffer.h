#pragma once
// Line buffers: coloured 3D lines (guide and debug lines) collected in a
// depth-tested list and an overlay list, each drawn with one line-list call.
#include "base/types.h"
#include "renderlib/src/pipe/p2/im3d.h"

struct LineBuffer {
    u32 capacity;  // vertices of the depth-tested list, two a line
    u32 count;
    u32 overlayCapacity;
    u32 overlayCount;
    Im3DVertex* vertices;
    Im3DVertex* overlay;
    u32 enabled;   // 1 at creation
    u32 additive;  // 0 at creation: alpha blending
};

enum : u8 { LINEBUFFER_DEPTH_TESTED = 1 };

// Room for n depth-tested and m overlay lines; null when memory is short.
LineBuffer* LineBuffer_Create(u32 n, u32 m);
void LineBuffer_Destroy(LineBuffer* buffer);
// Colours r, g, b, a in 0..255, white opaque when null. flags bit 0: the
// depth-tested list, else the overlay list. A full list ignores the line.
void LineBuffer_AddLine(LineBuffer* buffer, const f32 from[3], const f32 to[3], const f32 colourFrom[4],
                        const f32 colourTo[4], u8 flags);
// The overlay list, then the depth-tested one; both empty afterwards. A
// disabled buffer keeps its lines.
void LineBuffer_Draw(LineBuffer* buffer);
void LineBuffer_SetEnabled(LineBuffer* buffer, u32 on);
void LineBuffer_SetAdditive(LineBuffer* buffer, u32 on);
void LineBuffer_Clear(LineBuffer* buffer);
