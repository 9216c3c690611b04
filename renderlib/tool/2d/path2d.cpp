/*
 * Builds, copies, locks and frees 2D paths held as chains of subpath records. The first record is
 * the handle callers keep, and its current field names the record that new points go to. Points
 * enter through Path2dAppendPoint, which works out each segment's normal and running length and
 * turns the previous point's normal into a mitre. A record's points live in a grow list while
 * editable and in a plain array once locked; the two accessors hide the difference. Records come
 * from a free list that Path2dOpen must create first, and Path2dClose releases those still in use,
 * the scratch record included.
 */
#include "renderlib/tool/2d/path2d.h"

#include <cmath>
#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/growlist.h"

namespace {

// A null records list means the module is closed: no path can then be created or destroyed.
struct PathModule {
    FreeListCreateParams params{16, 1};
    FreeList* records = nullptr;
    Path2d* scratch = nullptr;
};

PathModule module;

Path2dPoint* PointAt(GrowList* list, i32 index) { return static_cast<Path2dPoint*>(GrowListGetEntry(list, index)); }

// The vector that offsets both edges at a corner by the same distance: the
// sum of the two unit normals over its projection on the first. A reversal
// keeps the arriving normal; sharp corners are cut at the mitre limit.
void Mitre(f32* nx, f32* ny, f32 mx, f32 my) {
    // Unit normals (1, 0) and (0, 1) give the sum (1, 1) and projection 1, so the result (1, 1)
    // lies one unit out from both edges. The length grows as the turn sharpens and passes the
    // limit of 4 at a turn of about 151 degrees.
    const f32 sx = *nx + mx;
    const f32 sy = *ny + my;
    const f32 projection = *nx * sx + *ny * sy;
    if (projection < 1e-6f) return;
    f32 x = sx / projection;
    f32 y = sy / projection;
    const f32 length2 = x * x + y * y;
    if (length2 > Path2dMaxMitre * Path2dMaxMitre) {
        const f32 scale = Path2dMaxMitre / std::sqrt(length2);
        x *= scale;
        y *= scale;
    }
    *nx = x;
    *ny = y;
}

Path2d* NewRecord() {
    if (!module.records) return nullptr;
    auto* record = static_cast<Path2d*>(FreeListAlloc(module.records));
    if (!record) return nullptr;
    record->editable = GrowListCreate(sizeof(Path2dPoint));
    if (!record->editable) {
        FreeListFree(module.records, record);
        return nullptr;
    }
    record->points = nullptr;
    record->count = -1;
    record->closed = 0;
    record->flat = 1;
    record->inset = 0.0f;
    record->next = nullptr;
    // A new path is its own current subpath; Path2dMoveto moves this on in the first record only.
    record->current = record;
    return record;
}

void FreePoints(Path2d* record) {
    if (record->editable) GrowListDestroy(record->editable);
    if (record->points) engineInstance->memoryFuncs.free(record->points);
    record->editable = nullptr;
    record->points = nullptr;
}

void FreeRecord(Path2d* record) {
    FreePoints(record);
    FreeListFree(module.records, record);
}

// Path2dClose needs only the points freed one by one, as the records go with their free list.
void FreeRecordPoints(void* entry, void*) { FreePoints(static_cast<Path2d*>(entry)); }

Path2d* LastRecord(Path2d* path) {
    while (path->next) path = path->next;
    return path;
}

}  // namespace

Path2dPoint* Path2dGetPoints(const Path2d* subpath) {
    // For an editable record the pointer holds only until points are added, since the list may
    // move its array.
    return subpath->editable ? static_cast<Path2dPoint*>(subpath->editable->array) : subpath->points;
}

i32 Path2dGetCount(const Path2d* subpath) {
    return subpath->editable ? subpath->editable->numEntries : subpath->count;
}

Path2d* Path2dAppendPoint(Path2d* subpath, u32 type, f32 x, f32 y) {
    GrowList* list = subpath->editable;
    if (!list) return nullptr;
    const i32 before = list->numEntries;
    if (before == 0) {
        auto* first = static_cast<Path2dPoint*>(GrowListAddEntry(list));
        if (!first) return nullptr;
        *first = {Path2dPointMove, x, y, 0.0f, 0.0f, 0.0f};
        return subpath;
    }
    // A copy, not a pointer: adding an entry may move the array, which is also why the previous
    // point is looked up again below.
    const Path2dPoint last = *PointAt(list, before - 1);
    const f32 dx = x - last.x;
    const f32 dy = y - last.y;
    const f32 length = std::sqrt(dx * dx + dy * dy);
    // A zero-length segment has no direction; only curve points, which must
    // stay in threes, are kept.
    if (length == 0.0f && type != Path2dPointCurve) return subpath;
    auto* point = static_cast<Path2dPoint*>(GrowListAddEntry(list));
    if (!point) return nullptr;
    *point = {type, x, y, last.nx, last.ny, last.length + length};
    if (length == 0.0f) return subpath;
    // The normal is the direction turned clockwise: a segment going right, (1, 0), gets (0, -1). A
    // counter-clockwise outline thus has its normals pointing outwards.
    point->nx = dy / length;
    point->ny = -dx / length;
    Path2dPoint* previous = PointAt(list, before - 1);
    // The first point has no arriving segment, so it takes the normal of the one leaving it.
    // Path2dCloseSubpath relies on this to join the ends.
    if (before < 2 || (previous->nx == 0.0f && previous->ny == 0.0f)) {
        previous->nx = point->nx;
        previous->ny = point->ny;
    } else {
        Mitre(&previous->nx, &previous->ny, point->nx, point->ny);
    }
    return subpath;
}

Path2d* Path2dCloseSubpath(Path2d* subpath) {
    GrowList* list = subpath->editable;
    if (!list) return nullptr;
    if (list->numEntries > 0) {
        // The closing line is dropped by Path2dAppendPoint when the last point already lies on the
        // first. A square drawn with four corners ends up with five points.
        const Path2dPoint first = *PointAt(list, 0);
        if (!Path2dAppendPoint(subpath, Path2dPointLine, first.x, first.y)) return nullptr;
    }
    const i32 count = list->numEntries;
    if (count >= 2) {
        Path2dPoint* first = PointAt(list, 0);
        Path2dPoint* last = PointAt(list, count - 1);
        f32 nx = last->nx;
        f32 ny = last->ny;
        Mitre(&nx, &ny, first->nx, first->ny);
        // Both ends share one mitre, so the stroke meets itself at the seam. For a unit square
        // drawn counter-clockwise from (0, 0), the arriving (-1, 0) and leaving (0, -1) give (-1,
        // -1).
        first->nx = last->nx = nx;
        first->ny = last->ny = ny;
    }
    subpath->closed = 1;
    return subpath;
}

void Path2dSetFreeListCreateParams(i32 entriesPerBlock, i32 blocksToPreallocate) {
    module.params = {entriesPerBlock, blocksToPreallocate};
}

i32 Path2dOpen() {
    module.records = FreeListCreateFromParams(sizeof(Path2d), alignof(Path2d), &module.params, nullptr);
    if (!module.records) return 0;
    // The scratch record comes from the same free list, so the list has to exist first.
    module.scratch = NewRecord();
    if (!module.scratch) {
        Path2dClose();
        return 0;
    }
    return 1;
}

void Path2dClose() {
    if (!module.records) return;
    // This reaches paths that were not destroyed as well, so path pointers must not be used after
    // the close.
    FreeListForAllUsed(module.records, FreeRecordPoints, nullptr);
    FreeListDestroy(module.records);
    module.records = nullptr;
    module.scratch = nullptr;
}

Path2d* Path2dScratch() { return module.scratch; }

Path2d* Path2dCreate() { return NewRecord(); }

i32 Path2dDestroy(Path2d* path) {
    if (!path || !module.records) return 0;
    while (path) {
        // The link is read before the record holding it is freed.
        Path2d* next = path->next;
        FreeRecord(path);
        path = next;
    }
    return 1;
}

Path2d* Path2dMoveto(Path2d* path, f32 x, f32 y) {
    if (!path) return nullptr;
    Path2d* current = path->current;
    // An empty current subpath is reused; otherwise a new record joins the chain. Repeated moves
    // therefore leave one-point subpaths, which Path2dRemoveLonePoints takes out.
    if (Path2dGetCount(current) > 0) {
        if (!current->editable) return nullptr;
        Path2d* added = NewRecord();
        if (!added) return nullptr;
        current->next = added;
        path->current = current = added;
    }
    return Path2dAppendPoint(current, Path2dPointMove, x, y) ? path : nullptr;
}

Path2d* Path2dLineto(Path2d* path, f32 x, f32 y) {
    if (!path) return nullptr;
    return Path2dAppendPoint(path->current, Path2dPointLine, x, y) ? path : nullptr;
}

Path2d* Path2dCurveto(Path2d* path, f32 x1, f32 y1, f32 x2, f32 y2, f32 x3, f32 y3) {
    if (!path) return nullptr;
    Path2d* current = path->current;
    if (!current->editable) return nullptr;
    // A curve without a current point starts at its first control point.
    if (Path2dGetCount(current) == 0) Path2dAppendPoint(current, Path2dPointMove, x1, y1);
    // Control points go through the same append, so the lengths stored here follow the control
    // polygon, not the curve itself.
    if (!Path2dAppendPoint(current, Path2dPointCurve, x1, y1) || !Path2dAppendPoint(current, Path2dPointCurve, x2, y2) ||
        !Path2dAppendPoint(current, Path2dPointCurve, x3, y3))
        return nullptr;
    current->flat = 0;
    return path;
}

Path2d* Path2dClosePath(Path2d* path) {
    if (!path) return nullptr;
    return Path2dCloseSubpath(path->current) ? path : nullptr;
}

Path2d* Path2dCopy(Path2d* dst, const Path2d* src) {
    if (!dst || !src) return nullptr;
    const i32 count = Path2dGetCount(src);
    const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(Path2dPoint);
    // The destination keeps its own form, editable or locked, whatever the source's is. Its inset
    // and its links in the chain stay as they were.
    if (dst->editable) {
        GrowListClear(dst->editable);
        void* copy = count > 0 ? GrowListAddEntries(dst->editable, count) : nullptr;
        if (count > 0 && !copy) return nullptr;
        if (count > 0) std::memcpy(copy, Path2dGetPoints(src), bytes);
    } else {
        void* copy = nullptr;
        if (count > 0) {
            // The new block is filled before the old one is freed, so a failed allocation leaves a
            // locked destination unchanged.
            copy = engineInstance->memoryFuncs.alloc(bytes);
            if (!copy) return nullptr;
            std::memcpy(copy, Path2dGetPoints(src), bytes);
        }
        if (dst->points) engineInstance->memoryFuncs.free(dst->points);
        dst->points = static_cast<Path2dPoint*>(copy);
        dst->count = count;
    }
    dst->closed = src->closed;
    dst->flat = src->flat;
    return dst;
}

Path2d* Path2dLock(Path2d* path) {
    if (!path) return nullptr;
    for (Path2d* record = path; record; record = record->next) {
        if (!record->editable) continue;
        // The count is read while the list still exists; the record then owns the array and frees
        // it in FreePoints.
        record->count = record->editable->numEntries;
        record->points = static_cast<Path2dPoint*>(GrowListDestroyKeepArray(record->editable));
        record->editable = nullptr;
    }
    return path;
}

Path2d* Path2dUnlock(Path2d* path) {
    if (!path) return nullptr;
    for (Path2d* record = path; record; record = record->next) {
        if (record->editable) continue;
        GrowList* list = GrowListCreate(sizeof(Path2dPoint));
        if (!list) return nullptr;
        // The list is filled before the record changes, so on failure this record stays locked and
        // intact, while earlier ones in the chain are already editable.
        if (record->count > 0) {
            void* entries = GrowListAddEntries(list, record->count);
            if (!entries) {
                GrowListDestroy(list);
                return nullptr;
            }
            std::memcpy(entries, record->points, static_cast<std::size_t>(record->count) * sizeof(Path2dPoint));
        }
        if (record->points) engineInstance->memoryFuncs.free(record->points);
        record->points = nullptr;
        record->editable = list;
        record->count = -1;
    }
    return path;
}

Path2d* Path2dRemoveLonePoints(Path2d* path) {
    if (!path) return nullptr;
    Path2d* previous = path;
    // Starting at the second record leaves the head for last. With point counts 1, 1, 5 the middle
    // record is unlinked here, and the head then takes over the five points.
    for (Path2d* record = path->next; record;) {
        Path2d* next = record->next;
        if (Path2dGetCount(record) == 1) {
            previous->next = next;
            FreeRecord(record);
        } else {
            previous = record;
        }
        record = next;
    }
    // The first record is the path's handle: it takes over the next
    // subpath's contents instead of going.
    if (Path2dGetCount(path) == 1) {
        if (Path2d* next = path->next) {
            FreePoints(path);
            path->editable = next->editable;
            path->points = next->points;
            path->count = next->count;
            path->closed = next->closed;
            path->flat = next->flat;
            path->inset = next->inset;
            path->next = next->next;
            // The head owns these points now; clearing the pointers keeps FreeRecord from freeing
            // them with the emptied record.
            next->editable = nullptr;
            next->points = nullptr;
            FreeRecord(next);
        } else if (path->editable) {
            GrowListClear(path->editable);
        } else {
            path->count = 0;
        }
    }
    // The record current named may just have been freed, so it is set again to the end of the
    // chain.
    path->current = LastRecord(path);
    return path;
}
