// Geometry chunks: points, bounding box, polygons, polygon tags and vertex maps.
#include <cstring>

#include "engine/assets/lwobject_internal.h"

namespace {

// One polygon of a "POLS" list. An old-format polygon with a negative
// surface number is followed by the number of its detail polygons, which
// come next in the list as ordinary polygons.
struct PolygonHeader {
    u32 cornerCount;
    u32 surface;
};

PolygonHeader ReadPolygonHeader(LwoCursor& c, bool lwo2) {
    const u16 word = c.U16();
    // In LWO2 the upper six bits of the word are not part of the count: 0x0403 means 3 corners
    // there, but 1027 in the old format.
    return PolygonHeader{lwo2 ? word & 0x03FFu : word, 0};
}

// Turns the old one-based number into an index from zero: 3 and -3 both give 2, and 0 gives 0. The
// extra word after a negative number must be consumed to keep the cursor in step.
u32 ReadOldSurface(LwoCursor& c) {
    const i16 number = static_cast<i16>(c.U16());
    if (number < 0) {
        c.U16();  // count of the detail polygons that follow
        return static_cast<u32>(-static_cast<i32>(number) - 1);
    }
    return number > 0 ? static_cast<u32>(number - 1) : 0;
}

// Maps of one name share a record, so later chunks append to it. Lwo_Resize zeroes a new record,
// which therefore starts without entries. The returned pointer goes stale when the array grows
// again.
template <class Entry>
LwoVertexMap<Entry>* MapNamed(LwoVertexMap<Entry>*& maps, u32& count, const char* name) {
    const i32 found = Lwo_FindMap(maps, count, name);
    if (found >= 0) return &maps[found];
    char* copy = Mem_StrDup(name);
    if (!copy || !Lwo_Resize(maps, u64{count} + 1)) {
        Mem_FreeAligned(copy);
        return nullptr;
    }
    LwoVertexMap<Entry>* map = &maps[count++];
    map->name = copy;
    return map;
}

// Reads the entries of one vertex map chunk: the point (and for per-polygon
// maps the polygon) and `values` floats each. Entries naming a point or
// polygon that does not exist are dropped.
template <class Entry, class Store>
u32 ReadEntries(LwoObject* o, LwoVertexMap<Entry>*& maps, u32& mapCount, const char* name, LwoCursor& c,
                u32 perPolygon, u32 values, Store store) {
    LwoVertexMap<Entry>* map = MapNamed(maps, mapCount, name);
    if (!map) return 0;
    // The size of an entry with two-byte indices, the shortest form. Dividing by it gives an upper
    // bound on the entries, so one resize is enough: 120 bytes of per-polygon UVs at 12 each hold
    // at most 10.
    const u32 smallest = 2 + (perPolygon ? 2 : 0) + 4 * values;
    if (!Lwo_Resize(map->entries, u64{map->count} + c.Remaining() / smallest)) return 0;
    while (c.Remaining() > 0) {
        // Indices in the file are relative to pointBase and polygonBase; the sums are made in 64
        // bits so they cannot wrap.
        const u64 point = u64{c.VX()} + o->pointBase;
        i32 polygon = -1;
        u64 polygonIndex = 0;
        if (perPolygon) polygonIndex = u64{c.VX()} + o->polygonBase;
        f32 v[4] = {};
        for (u32 i = 0; i < values; ++i) v[i] = c.F32();
        // Must come before the store: a truncated last entry has no room counted for it in the
        // resize above.
        if (!c.ok) return 0;
        // Checked after the whole entry is read, so skipping leaves the cursor on the next one.
        if (point >= o->pointCount || (perPolygon && polygonIndex >= o->polygonCount)) continue;
        if (perPolygon) polygon = static_cast<i32>(polygonIndex);
        Entry& e = map->entries[map->count++];
        store(e, v);
        e.point = static_cast<u32>(point);
        if constexpr (requires { e.polygon; }) e.polygon = polygon;
    }
    return 1;
}

}  // namespace

u32 Lwo_ReadPoints(LwoObject* o, LwoCursor c) {
    // Twelve bytes per point; a shorter remainder is ignored.
    const u32 count = c.size / 12;
    const u64 total = u64{o->pointCount} + count;
    if (total > 0x7FFFFFFF || !Lwo_Resize(o->points, total * 3)) return 0;
    f32* p = o->points + u64{o->pointCount} * 3;
    for (u32 i = 0; i < count * 3; ++i) p[i] = c.F32();
    o->pointCount = static_cast<u32>(total);
    return 1;
}

u32 Lwo_ReadBoundingBox(LwoObject* o, LwoCursor c) {
    // A short box is not an error; the old values stay.
    if (c.size < 24) return 1;
    for (f32& v : o->bboxMin) v = c.F32();
    for (f32& v : o->bboxMax) v = c.F32();
    return 1;
}

// Works in two passes: a copy of the cursor measures the list and finds truncation, then one
// resize makes room and c reads the list again to fill the arrays. The counts change only at the
// end, so a failure leaves them as they were. Points must be loaded first, because corners are
// checked against pointCount.
u32 Lwo_ReadPolygons(LwoObject* o, LwoCursor c) {
    const bool lwo2 = o->version == 2;
    if (lwo2 && c.U32() != LwoId("FACE")) return 1;

    u64 polygons = 0, corners = 0;
    for (LwoCursor scan = c; scan.Remaining() > 0;) {
        const PolygonHeader h = ReadPolygonHeader(scan, lwo2);
        for (u32 i = 0; i < h.cornerCount; ++i) scan.VX();
        if (!lwo2) ReadOldSurface(scan);
        if (!scan.ok) return 0;
        ++polygons;
        corners += h.cornerCount;
    }
    const u64 polygonTotal = o->polygonCount + polygons;
    const u64 indexTotal = o->indexCount + corners;
    if (polygonTotal > 0x7FFFFFFF || indexTotal > 0x7FFFFFFF) return 0;
    if (!Lwo_Resize(o->polygons, polygonTotal) || !Lwo_Resize(o->indices, indexTotal)) return 0;

    u32 index = o->indexCount;
    for (u32 p = o->polygonCount; p < polygonTotal; ++p) {
        const PolygonHeader h = ReadPolygonHeader(c, lwo2);
        LwoPolygon& polygon = o->polygons[p];
        polygon.cornerCount = h.cornerCount;
        polygon.firstIndex = index;
        for (u32 i = 0; i < h.cornerCount; ++i) {
            const u64 point = u64{c.VX()} + o->pointBase;
            if (point >= o->pointCount) return 0;
            o->indices[index++] = static_cast<u32>(point);
        }
        // LWO2 lists carry no surface here; Lwo_ReadPolygonTags sets it later.
        polygon.surface = lwo2 ? 0 : ReadOldSurface(c);
    }
    o->polygonCount = static_cast<u32>(polygonTotal);
    o->indexCount = static_cast<u32>(indexTotal);
    return 1;
}

u32 Lwo_ReadPolygonTags(LwoObject* o, LwoCursor c) {
    if (c.U32() != LwoId("SURF")) return 1;
    while (c.Remaining() > 0) {
        const u64 polygon = u64{c.VX()} + o->polygonBase;
        const u32 tag = c.U16();
        if (!c.ok) return 0;
        if (polygon >= o->polygonCount || tag >= o->surfaceCount) continue;
        // Takes the first surface with the tag's name, ignoring case, so tags that repeat a name
        // end on one surface: with "Wood" at 1 and "wood" at 4, both give 1.
        for (u32 s = 0; s < o->surfaceCount; ++s) {
            if (Str_EqualNoCase(o->surfaces[s].name, o->surfaces[tag].name)) {
                o->polygons[polygon].surface = s;
                break;
            }
        }
    }
    return 1;
}

u32 Lwo_ReadVertexMap(LwoObject* o, LwoCursor c, u32 perPolygon) {
    const u32 type = c.U32();
    c.U16();  // dimension
    const char* name = c.Name();
    if (!name) return 0;
    // The dimension is passed over because each type below fixes its own number of floats.
    switch (type) {
    case LwoId("TXUV"):
        return ReadEntries(o, o->uvMaps, o->uvMapCount, name, c, perPolygon, 2, [](LwoUVEntry& e, const f32* v) {
            e.u = v[0];
            e.v = 1.0f - v[1];
        });
    case LwoId("WGHT"):
        return ReadEntries(o, o->weightMaps, o->weightMapCount, name, c, perPolygon, 1,
                           [](LwoWeightEntry& e, const f32* v) { e.weight = v[0]; });
    case LwoId("MORF"):
        return ReadEntries(o, o->morphMaps, o->morphMapCount, name, c, perPolygon, 3,
                           [](LwoMorphEntry& e, const f32* v) { std::memcpy(e.delta, v, sizeof(e.delta)); });
    // RGB and RGBA maps go into the same array, so equal names merge.
    case LwoId("RGB "):
        return ReadEntries(o, o->colourMaps, o->colourMapCount, name, c, perPolygon, 3,
                           [](LwoColourEntry& e, const f32* v) { e.colour = Colour_FromRGB(v[0], v[1], v[2]); });
    case LwoId("RGBA"):
        return ReadEntries(o, o->colourMaps, o->colourMapCount, name, c, perPolygon, 4,
                           [](LwoColourEntry& e, const f32* v) { e.colour = Colour_FromRGBA(v); });
    default:
        return 1;
    }
}
