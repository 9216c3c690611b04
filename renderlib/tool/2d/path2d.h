#pragma once
// 2D paths: chains of subpaths of straight segments and cubic Bezier curves,
// each point with the normal of the segment arriving at it (turned into the
// mitre vector once the next segment is known) and its length along the
// subpath. Paths are editable until locked.
#include "base/types.h"
#include "renderlib/src/plcore/freelist.h"

struct Brush2d;
struct GrowList;

enum : u32 {
    Path2dPointMove = 0,
    Path2dPointLine = 1,
    Path2dPointCurve = 2,  // three in a row: control 1, control 2, end
};

struct Path2dPoint {
    u32 type;
    f32 x;
    f32 y;
    f32 nx;
    f32 ny;
    f32 length;  // from the subpath's start
};

// One subpath; the first record of a chain is the path itself.
struct Path2d {
    GrowList* editable;    // the points while editable, else null
    Path2dPoint* points;   // the points once locked
    i32 count;             // -1 while editable
    u32 closed;
    u32 flat;              // 1 when no curve points
    f32 inset;             // offset of the stroke's centre line along the normals
    Path2d* next;
    Path2d* current;       // in the first record: the subpath appended to
};

// A mitre is kept within this many half widths of the centre line.
constexpr f32 Path2dMaxMitre = 4.0f;

Path2d* Path2dCreate();
i32 Path2dDestroy(Path2d* path);
Path2d* Path2dMoveto(Path2d* path, f32 x, f32 y);
Path2d* Path2dLineto(Path2d* path, f32 x, f32 y);
Path2d* Path2dCurveto(Path2d* path, f32 x1, f32 y1, f32 x2, f32 y2, f32 x3, f32 y3);
Path2d* Path2dClosePath(Path2d* path);
// dst's points become a copy of src's (this record only); closed and flat
// copied.
Path2d* Path2dCopy(Path2d* dst, const Path2d* src);
Path2d* Path2dLock(Path2d* path);
// The game does not call it; part of the toolkit's interface.
Path2d* Path2dUnlock(Path2d* path);
Path2d* Path2dRemoveLonePoints(Path2d* path);
Path2d* Path2dFlattenInPlace(Path2d* path);
// Draws the path with the brush through the immediate-mode pipeline, during
// a camera update.
Path2d* Path2dStroke(Path2d* path, Brush2d* brush);

// The points of one subpath record and their number.
Path2dPoint* Path2dGetPoints(const Path2d* subpath);
i32 Path2dGetCount(const Path2d* subpath);

// Appends a point to one subpath record: a line point that repeats the
// previous point is dropped, a point without a previous one starts the
// subpath as a move. Null for a locked record.
Path2d* Path2dAppendPoint(Path2d* subpath, u32 type, f32 x, f32 y);
// Closes one subpath record.
Path2d* Path2dCloseSubpath(Path2d* subpath);

// Flattens one subpath record into dst, an editable record whose points are
// replaced.
Path2d* Path2dFlattenInto(Path2d* dst, const Path2d* src);
// The module's scratch record for flattened subpaths.
Path2d* Path2dScratch();

// The path record list's entries per block and blocks made at open (16 and
// 1), for the next open. Only tests set them: the game keeps the defaults,
// as the list grows by blocks when it fills.
void Path2dSetFreeListCreateParams(i32 entriesPerBlock, i32 blocksToPreallocate);
i32 Path2dOpen();
void Path2dClose();
