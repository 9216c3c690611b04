// Reading an object file chunk by chunk through the engine's file functions.
#include <cstring>
#include <initializer_list>

#include "base/format.h"
#include "engine/assets/lwobject_internal.h"
#include "engine/core/blockpool.h"
#include "engine/core/filesys.h"

namespace {

// Loads object files into pooled LwoObjects and frees them again. LwoObject_Init has to run first,
// as LwoObject_Read returns null without the pool. ReadChunks goes through the file in order,
// loads each wanted chunk into a temporary buffer and lets HandleChunk pass a cursor over it to
// the matching reader. LAYR chunks move the current layer on, and layer chunks are taken only
// while it equals the requested one; ReadRequest carries that choice and its outcome. A failed
// read releases what was gathered so far.
BlockPool* pool = nullptr;

constexpr u32 kPathCapacity = 512;

struct ReadRequest {
    // The caller's variable: its value on entry is kept in requested, and ReadLayer overwrites it
    // when layer mode finds the layer.
    i32* layerIndex;
    i32 requested;  // the layer index asked for on entry
    i32 layerNumber;
    u32 layerMode;
    u32 found;    // layer mode: the layer was found
    u32 content;  // a chunk was met in the requested layer
};

bool MakePath(char* path, const char* name) {
    const size_t length = std::strlen(name);
    // The length test keeps the comparison from starting before the name. "kart" becomes
    // "kart.lwo", while "kart.LWO" stays as it is.
    const bool hasExtension = length >= 4 && Str_EqualNoCase(name + length - 4, ".lwo");
    return Fmt_Print(path, kPathCapacity, "%s%s", name, hasExtension ? "" : ".lwo") < kPathCapacity - 1;
}

bool IsLayerChunk(u32 id) {
    switch (id) {
    case LwoId("PNTS"):
    case LwoId("POLS"):
    case LwoId("BBOX"):
    case LwoId("PTAG"):
    case LwoId("VMAP"):
    case LwoId("VMAD"):
        return true;
    default:
        return false;
    }
}

// These are read whichever layer is current. LAYR has to be among them, since it is the chunk that
// changes the current layer.
bool IsSharedChunk(u32 id) {
    switch (id) {
    case LwoId("LAYR"):
    case LwoId("TAGS"):
    case LwoId("SRFS"):
    case LwoId("SURF"):
    case LwoId("CLIP"):
        return true;
    default:
        return false;
    }
}

u32 ReadLayer(LwoObject* o, LwoCursor c, ReadRequest& r) {
    const u16 number = c.U16();
    if (!c.ok) return 0;
    // With a request for -1 the current layer stays at its initial -1, so it matches throughout
    // and the layers are merged into one object.
    if (r.requested != -1) o->currentLayer = o->layerCounter++;
    o->layerNumber = number;
    o->pointBase = o->pointCount;
    o->polygonBase = o->polygonCount;
    o->indexBase = o->indexCount;
    if (r.layerMode && number == r.layerNumber) {
        *r.layerIndex = o->currentLayer;
        r.found = 1;
    }
    return 1;
}

u32 HandleChunk(LwoObject* o, u32 id, ReadRequest& r) {
    const LwoCursor c = LwoCursor_Make(o->chunkData, o->chunkSize);
    switch (id) {
    case LwoId("PNTS"): return Lwo_ReadPoints(o, c);
    case LwoId("POLS"): return Lwo_ReadPolygons(o, c);
    case LwoId("BBOX"): return Lwo_ReadBoundingBox(o, c);
    case LwoId("PTAG"): return Lwo_ReadPolygonTags(o, c);
    case LwoId("VMAP"): return Lwo_ReadVertexMap(o, c, 0);
    case LwoId("VMAD"): return Lwo_ReadVertexMap(o, c, 1);
    case LwoId("LAYR"): return ReadLayer(o, c, r);
    case LwoId("TAGS"):
    case LwoId("SRFS"): return Lwo_ReadTags(o, c);
    case LwoId("SURF"): return Lwo_ReadSurface(o, c);
    case LwoId("CLIP"): return Lwo_ReadClip(o, c);
    default: return 1;
    }
}

// 0 when the file is truncated or corrupt.
u32 ReadChunks(LwoObject* o, ReadRequest& r) {
    if (Fs_Seek(o->file, 0, OsFileSeekEnd) != 0) return 0;
    const i64 length = Fs_Tell(o->file);
    u8 header[12];
    if (length < 12 || Fs_Seek(o->file, 0, OsFileSeekSet) != 0 || Fs_Read(header, 1, 12, o->file) != 12) return 0;
    const u32 form = BE_ReadU32(header + 8);
    o->version = form == LwoId("LWOB") ? 1 : form == LwoId("LWO2") ? 2 : 0;
    o->currentLayer = -1;

    for (i64 pos = 12; pos < length && !r.found;) {
        u8 chunk[8];
        if (length - pos < 8 || Fs_Seek(o->file, pos, OsFileSeekSet) != 0 || Fs_Read(chunk, 1, 8, o->file) != 8)
            return 0;
        const u32 id = BE_ReadU32(chunk);
        const u32 size = BE_ReadU32(chunk + 4);
        // pos now marks the chunk's data. With data at 20 and size 5, the next header is looked
        // for at 26, after the pad byte.
        pos += 8;
        // Checked before the allocation, so a corrupt size can neither ask for more than the file
        // holds nor carry pos past its end.
        if (size > length - pos) return 0;

        const bool inRequestedLayer = o->currentLayer == r.requested;
        // Tested before the chunk is handled, so a LAYR chunk counts towards the layer it ends,
        // not the one it opens.
        if (inRequestedLayer) r.content = 1;
        if ((inRequestedLayer && IsLayerChunk(id)) || IsSharedChunk(id)) {
            o->chunkSize = size;
            // An empty chunk still gets one byte, so that null means a failed allocation.
            o->chunkData = static_cast<u8*>(Mem_AllocAligned(size ? size : 1, LWO_ALIGN));
            const bool read = o->chunkData && Fs_Read(o->chunkData, 1, size, o->file) == size;
            const u32 handled = read && HandleChunk(o, id, r);
            Mem_FreeAligned(o->chunkData);
            // LwoObject_Free releases chunkData as well, so a pointer left here would be freed
            // twice.
            o->chunkData = nullptr;
            if (!handled) return 0;
        }
        // Chunks are padded to even sizes; a missing pad at the very end is tolerated.
        pos += size + ((size & 1) && pos + size < length ? 1 : 0);
    }
    return 1;
}

char* DupDirectory(const char* path) {
    const char* last = std::strrchr(path, '\\');
    return last ? Lwo_DupRange(path, static_cast<u32>(last - path)) : nullptr;
}

template <class Entry>
void FreeMaps(LwoVertexMap<Entry>* maps, u32 count) {
    for (u32 i = 0; i < count; ++i) {
        Mem_FreeAligned(maps[i].name);
        Mem_FreeAligned(maps[i].entries);
    }
    Mem_FreeAligned(maps);
}

}  // namespace

void LwoObject_Init() {
    if (!pool) pool = BlockPool_Create(sizeof(LwoObject), LWO_ALIGN);
}

LwoObject* LwoObject_Load(const char* name, i32 layerIndex) { return LwoObject_Read(name, &layerIndex, 0, 0); }

u32 LwoObject_HasLayer(const char* name, i32 layerNumber, i32* index) {
    if (!index) return 0;
    *index = -2;
    // No layer has index -2, so layer chunks are skipped, content stays 0 and the read returns
    // null, which LwoObject_Free accepts. The answer comes back through index alone.
    LwoObject_Free(LwoObject_Read(name, index, layerNumber, 1));
    return *index != -2;
}

LwoObject* LwoObject_Read(const char* name, i32* layerIndex, i32 layerNumber, u32 layerMode) {
    char path[kPathCapacity];
    if (!pool || !name || !layerIndex || !MakePath(path, name)) return nullptr;
    auto* o = static_cast<LwoObject*>(BlockPool_Alloc(pool));
    if (!o) return nullptr;
    o->file = Fs_Open(path, "rb");
    if (!o->file) {
        BlockPool_Free(pool, o);
        return nullptr;
    }
    ReadRequest request{layerIndex, *layerIndex, layerNumber, layerMode, 0, 0};
    const u32 ok = ReadChunks(o, request);
    Fs_Close(o->file);
    o->file = nullptr;
    o->currentLayer = request.requested;
    o->directory = DupDirectory(path);
    if (!ok || !request.content) {
        LwoObject_Free(o);
        return nullptr;
    }
    // Done once the whole file is read, because the number of surfaces is not final before that.
    for (u32 p = 0; p < o->polygonCount; ++p)
        if (o->polygons[p].surface >= o->surfaceCount) o->polygons[p].surface = 0;
    return o;
}

// Strings and arrays owned by the entries go before the arrays that hold them. Surface names are
// not freed singly, as they point into tagData.
void LwoObject_Free(LwoObject* o) {
    if (!o) return;
    FreeMaps(o->uvMaps, o->uvMapCount);
    FreeMaps(o->colourMaps, o->colourMapCount);
    FreeMaps(o->weightMaps, o->weightMapCount);
    FreeMaps(o->morphMaps, o->morphMapCount);
    for (u32 i = 0; i < o->surfaceCount; ++i) {
        Mem_FreeAligned(o->surfaces[i].reflectionImage);
        Mem_FreeAligned(o->surfaces[i].bumpImage);
        Mem_FreeAligned(o->surfaces[i].blocks);
    }
    for (u32 i = 0; i < o->clipCount; ++i) {
        Mem_FreeAligned(o->clips[i].still);
        Mem_FreeAligned(o->clips[i].prefix);
        Mem_FreeAligned(o->clips[i].suffix);
    }
    for (void* block : {static_cast<void*>(o->surfaces), static_cast<void*>(o->clips),
                        static_cast<void*>(o->points), static_cast<void*>(o->pointNormals),
                        static_cast<void*>(o->cornerNormals), static_cast<void*>(o->polygons),
                        static_cast<void*>(o->indices), static_cast<void*>(o->tagData),
                        static_cast<void*>(o->directory), static_cast<void*>(o->chunkData)})
        Mem_FreeAligned(block);
    BlockPool_Free(pool, o);
}
