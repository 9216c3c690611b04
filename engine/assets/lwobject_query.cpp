// Questions asked of a loaded object by the mesh conversion, skinning and
// physics set-up.
#include <cmath>
#include <cstring>

#include "base/format.h"
#include "engine/assets/lwobject_internal.h"

namespace {

// Answers lookups on a loaded object without changing it: corner attributes, morph offsets,
// points, planar texture coordinates and image names. Corner queries first pass PolygonAt, which
// checks object, polygon and corner together, and then reach per-point data through indices at
// firstIndex plus corner. Image queries by block chain BlockAt and ClipOf in the same way. A query
// that reports failure with 0 has written nothing to its outputs.
const LwoPolygon* PolygonAt(const LwoObject* o, u32 polygon, u32 corner) {
    if (!o || polygon >= o->polygonCount || corner >= o->polygons[polygon].cornerCount) return nullptr;
    return &o->polygons[polygon];
}

// The entry of the point in the map that belongs to this polygon, else the
// last of the point's entries that belong to no polygon.
template <class Entry>
const Entry* PreferredEntry(const LwoVertexMap<Entry>& map, u32 point, u32 polygon) {
    // Only a fallback, so the search must run to the end. If point 7 has entries for polygons -1,
    // 3 and -1, polygon 3 gets the second entry and polygon 5 the third.
    const Entry* general = nullptr;
    for (u32 i = 0; i < map.count; ++i) {
        const Entry& e = map.entries[i];
        if (e.point != point) continue;
        if (e.polygon == static_cast<i32>(polygon)) return &e;
        if (e.polygon == -1) general = &e;
    }
    return general;
}

const LwoBlock* BlockAt(const LwoObject* o, u32 surface, u32 block) {
    if (!o || surface >= o->surfaceCount || block >= o->surfaces[surface].blockCount) return nullptr;
    return &o->surfaces[surface].blocks[block];
}

// Takes the null that BlockAt returns for a bad index, before o is touched, so the two calls can
// be nested. A block without an image has clip -1 and gives null too.
const LwoClip* ClipOf(const LwoObject* o, const LwoBlock* block) {
    if (!block || block->clip < 0 || static_cast<u32>(block->clip) >= o->clipCount) return nullptr;
    return &o->clips[block->clip];
}

void Copy3(f32* out, const f32* in) { std::memcpy(out, in, 3 * sizeof(f32)); }

}  // namespace

u32 LwoObject_GetCornerPosition(const LwoObject* o, u32 polygon, u32 corner, f32* xyz) {
    const LwoPolygon* p = PolygonAt(o, polygon, corner);
    if (!p || !xyz) return 0;
    Copy3(xyz, o->points + u64{o->indices[p->firstIndex + corner]} * 3);
    return 1;
}

u32 LwoObject_GetCornerNormal(const LwoObject* o, u32 polygon, u32 corner, f32* xyz) {
    const LwoPolygon* p = PolygonAt(o, polygon, corner);
    if (!p || !xyz) return 0;
    const u32 index = p->firstIndex + corner;
    // Corner normals win because they can differ between polygons at one point. They are indexed
    // by corner, the point normals below by point.
    if (o->cornerNormals) {
        Copy3(xyz, o->cornerNormals + u64{index} * 3);
        return 1;
    }
    if (o->pointNormals) {
        Copy3(xyz, o->pointNormals + u64{o->indices[index]} * 3);
        return 1;
    }
    return 0;
}

u32 LwoObject_GetCornerColour(const LwoObject* o, u32 polygon, u32 corner, Colour* colour) {
    const LwoPolygon* p = PolygonAt(o, polygon, corner);
    // LwoObject_Read resets a bad surface number to 0, but an object without surfaces has no entry
    // 0 either, so the range still needs checking.
    if (!p || !colour || p->surface >= o->surfaceCount) return 0;
    const LwoSurface& s = o->surfaces[p->surface];
    if (s.colourMap < 0 || static_cast<u32>(s.colourMap) >= o->colourMapCount) return 0;
    const LwoColourEntry* e =
        PreferredEntry(o->colourMaps[s.colourMap], o->indices[p->firstIndex + corner], polygon);
    if (!e) return 0;
    *colour = Colour_Scale(e->colour, s.diffuse);
    return 1;
}

u32 LwoObject_GetCornerWeight(const LwoObject* o, u32 weightMap, u32 polygon, u32 corner, f32* weight) {
    const LwoPolygon* p = PolygonAt(o, polygon, corner);
    if (!p || !weight || weightMap >= o->weightMapCount) return 0;
    const LwoWeightEntry* e = PreferredEntry(o->weightMaps[weightMap], o->indices[p->firstIndex + corner], polygon);
    if (!e) return 0;
    *weight = e->weight;
    return 1;
}

// Works by point alone: the first entry for the point counts, and 0 means the map does not list
// it.
u32 LwoObject_GetMorphDelta(const LwoObject* o, u32 morphMap, u32 point, f32* xyz) {
    if (!o || !xyz || morphMap >= o->morphMapCount) return 0;
    const LwoMorphMap& map = o->morphMaps[morphMap];
    for (u32 i = 0; i < map.count; ++i) {
        if (map.entries[i].point == point) {
            Copy3(xyz, map.entries[i].delta);
            return 1;
        }
    }
    return 0;
}

u32 LwoObject_GetMorphMapCount(const LwoObject* o) { return o ? o->morphMapCount : 0; }

u32 LwoObject_FindWeightMap(const LwoObject* o, const char* name, u32* index) {
    if (!o || !index) return 0;
    const i32 found = Lwo_FindMap(o->weightMaps, o->weightMapCount, name);
    if (found < 0) return 0;
    *index = static_cast<u32>(found);
    return 1;
}

// Goes the opposite way to indices by scanning polygons in order, so a shared point yields its
// first use and an unused point yields 0.
u32 LwoObject_FindPointCorner(const LwoObject* o, u32 point, u32* polygon, u32* corner) {
    if (!o || !polygon || !corner) return 0;
    for (u32 p = 0; p < o->polygonCount; ++p) {
        const LwoPolygon& q = o->polygons[p];
        for (u32 k = 0; k < q.cornerCount; ++k) {
            if (o->indices[q.firstIndex + k] == point) {
                *polygon = p;
                *corner = k;
                return 1;
            }
        }
    }
    return 0;
}

u32 LwoObject_FindPoint(const LwoObject* o, const f32* position, u32* point) {
    if (!o || !position || !point) return 0;
    for (u32 i = 0; i < o->pointCount; ++i) {
        const f32* p = o->points + u64{i} * 3;
        // The tolerance applies to each axis separately. An x of 1.000005 matches 1.0 while
        // 1.00002 does not; of several matching points the lowest index wins.
        if (std::fabs(p[0] - position[0]) <= 0.00001f && std::fabs(p[1] - position[1]) <= 0.00001f &&
            std::fabs(p[2] - position[2]) <= 0.00001f) {
            *point = i;
            return 1;
        }
    }
    return 0;
}

const LwoBlock* LwoObject_FindBlock(const LwoSurface* surface, u32 channel) {
    if (!surface) return nullptr;
    for (u32 i = 0; i < surface->blockCount; ++i)
        if (surface->blocks[i].channel == channel) return &surface->blocks[i];
    return nullptr;
}

u32 LwoObject_GetPlanarUV(const LwoSurface* surface, u32 channel, const f32* position, f32* u, f32* v) {
    const LwoBlock* block = LwoObject_FindBlock(surface, channel);
    if (!block || !position || !u || !v) return 0;
    f32 d[3];
    // An axis of size 0 counts as centred, which avoids the division. With centre 1 and size 4,
    // position 2 gives 0.25, which ends as u = 0.75 or, since v is flipped, v = 0.25.
    for (u32 i = 0; i < 3; ++i)
        d[i] = block->size[i] != 0.0f ? (position[i] - block->centre[i]) / block->size[i] : 0.0f;
    f32 s, t;
    // The coordinate along the chosen axis is dropped and the other two become s and t. If several
    // axis flags are set, X goes before Y and Y before Z.
    if (block->flags & LWO_AXIS_X) {
        s = d[2];
        t = d[1];
    } else if (block->flags & LWO_AXIS_Y) {
        s = d[0];
        t = d[2];
    } else if (block->flags & LWO_AXIS_Z) {
        s = d[0];
        t = d[1];
    } else {
        return 0;
    }
    *u = s + 0.5f;
    *v = 1.0f - (t + 0.5f);
    return 1;
}

u32 LwoObject_GetBlockFrameCount(const LwoObject* o, u32 surface, u32 block, u32* count) {
    const LwoClip* clip = ClipOf(o, BlockAt(o, surface, block));
    if (!clip || !count) return 0;
    if (clip->still) {
        *count = 1;
        return 1;
    }
    // Both ends belong to the sequence, so frames 0 to 9 count as 10.
    if (!clip->prefix || clip->lastFrame < clip->firstFrame) return 0;
    *count = static_cast<u32>(clip->lastFrame - clip->firstFrame + 1);
    return 1;
}

u32 LwoObject_GetBlockImageName(const LwoObject* o, u32 surface, u32 block, u32 frame, char* name, u32 nameSize) {
    const LwoClip* clip = ClipOf(o, BlockAt(o, surface, block));
    if (!clip || !name || nameSize == 0) return 0;
    if (clip->still) {
        Fmt_Print(name, nameSize, "%s", clip->still);
        return 1;
    }
    if (!clip->prefix) return 0;
    char number[24];
    // The frame argument is an offset from the clip's first frame, which may be negative; adding
    // in 64 bits keeps the sum from wrapping.
    const long long frameNumber = static_cast<long long>(clip->firstFrame) + frame;
    const u32 length = static_cast<u32>(Fmt_Print(number, sizeof(number), "%.8lld", frameNumber));
    // The number is printed with at least eight digits, hence the upper limit here, and its tail
    // is kept: frame 12 with 3 digits becomes "00000012", skips 5 characters and leaves "012". A
    // number with more digits than that loses its leading ones.
    const u32 digits = clip->digits < 1 ? 1 : clip->digits > 8 ? 8 : clip->digits;
    Fmt_Print(name, nameSize, "%s%s%s", clip->prefix, number + (length > digits ? length - digits : 0), clip->suffix);
    return 1;
}

u32 LwoObject_GetReflectionImage(const LwoObject* o, u32 surface, char* name, u32 nameSize, f32* reflection) {
    if (!o || surface >= o->surfaceCount || !name || nameSize == 0) return 0;
    const LwoSurface& s = o->surfaces[surface];
    if (!s.reflectionImage) return 0;
    Fmt_Print(name, nameSize, "%s", s.reflectionImage);
    if (reflection) *reflection = s.reflection;
    return 1;
}
