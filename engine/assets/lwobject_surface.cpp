// Surface chunks: the tag list, surface descriptions with texture blocks, and
// image clips.
#include <cmath>
#include <cstring>

#include "engine/assets/lwobject_internal.h"

namespace {

// Builds the object's surfaces and clips from their chunks. Lwo_ReadTags creates a surface for
// each name in the list, Lwo_ReadSurface finds one by name and fills it field by field, and
// Lwo_ReadClip appends an image clip. The order in the file matters: a surface must be in the tag
// list before its description arrives, and vertex maps are looked up among those already read.
// Blocks refer to clips by position in the clips array. A reader returns 0 to abandon the load and
// 1 to go on, also past content it does not use.
constexpr f32 kDefaultSmoothCos = 0.99999f;

// Growing the array may move it, so a block pointer should not be kept across another call for the
// same surface.
LwoBlock* AddBlock(LwoSurface& s, u32 channel) {
    if (!Lwo_Resize(s.blocks, u64{s.blockCount} + 1)) return nullptr;
    LwoBlock* block = &s.blocks[s.blockCount++];
    block->channel = channel;
    block->clip = -1;
    return block;
}

// For texture fields that stand directly in the surface and name no block: they all fill block 0,
// which the first of them creates if needed.
LwoBlock* FirstBlock(LwoSurface& s) { return s.blockCount ? &s.blocks[0] : AddBlock(s, LwoId("COLR")); }

LwoClip* AddClip(LwoObject* o) {
    if (!Lwo_Resize(o->clips, u64{o->clipCount} + 1)) return nullptr;
    LwoClip* clip = &o->clips[o->clipCount];
    // The index equals the position in the array, which is what a block stores in clip.
    clip->index = o->clipCount++;
    return clip;
}

void ReadVector(LwoCursor c, f32* out) {
    if (c.size < 12) return;
    for (u32 i = 0; i < 3; ++i) out[i] = c.F32();
}

// Replaces *field by the still image of the clip numbered (from 1) in the data.
u32 SetClipImage(LwoObject* o, LwoCursor c, char** field) {
    const u32 number = c.VX();
    if (!c.ok || number == 0 || number > o->clipCount || !o->clips[number - 1].still) return 1;
    char* name = Lwo_DupFileName(o->clips[number - 1].still, "\\");
    // The copy is made before the old name is freed, so running out of memory leaves the field as
    // it was.
    if (!name) return 0;
    Mem_FreeAligned(*field);
    *field = name;
    return 1;
}

u32 ReadBlockAttributes(LwoCursor c, LwoBlock* block) {
    u32 id;
    LwoCursor sub;
    while (c.SubChunk(&id, &sub))
        if (id == LwoId("CHAN") && sub.size >= 4) block->channel = sub.U32();
    return c.ok;
}

u32 ReadTextureMap(LwoCursor c, LwoBlock* block) {
    u32 id;
    LwoCursor sub;
    while (c.SubChunk(&id, &sub)) {
        if (id == LwoId("SIZE")) ReadVector(sub, block->size);
        if (id == LwoId("CNTR")) ReadVector(sub, block->centre);
    }
    return c.ok;
}

u32 ReadBlock(LwoObject* o, LwoSurface& s, LwoCursor c) {
    LwoBlock* block = AddBlock(s, 0);
    if (!block) return 0;
    u32 id;
    LwoCursor sub;
    while (c.SubChunk(&id, &sub)) {
        switch (id) {
        case LwoId("IMAP"):
            if (!sub.Name() || !ReadBlockAttributes(sub, block)) return 0;  // after the ordinal
            break;
        case LwoId("TMAP"):
            if (!ReadTextureMap(sub, block)) return 0;
            break;
        case LwoId("IMAG"): {
            const u32 number = sub.VX();
            // Clips are numbered from 1 in the data, so 0 becomes -1, no image. The upper end is
            // not checked here; ClipOf does that on use.
            if (sub.ok) block->clip = static_cast<i32>(number) - 1;
            break;
        }
        case LwoId("AXIS"): {
            const u32 axis = sub.U16();
            if (sub.ok && axis <= 2) block->flags |= 1u << axis;
            break;
        }
        case LwoId("VMAP"):
            // The map is kept on the surface, not the block, so a later block naming a map
            // replaces the choice.
            if (const char* name = sub.Name()) s.uvMap = Lwo_FindMap(o->uvMaps, o->uvMapCount, name);
            break;
        default:
            break;
        }
    }
    return c.ok;
}

// One sub-chunk of a surface; 0 only when memory runs short or a block is corrupt.
u32 ReadSurfaceField(LwoObject* o, LwoSurface& s, u32 id, LwoCursor c) {
    switch (id) {
    case LwoId("COLR"):
        if (o->version == 2 && c.size >= 12) {
            const f32 r = c.F32(), g = c.F32(), b = c.F32();
            s.colour = Colour_FromRGB(r, g, b);
        } else if (o->version != 2 && c.size >= 4) {
            // Here the colour is four bytes, red, green, blue, alpha, and the last one has to move
            // to the front.
            s.colour = Colour_MakeARGB(c.data[3], c.data[0], c.data[1], c.data[2]);
        }
        return 1;
    case LwoId("LUMI"): if (c.size >= 4) s.luminosity = c.F32(); return 1;
    case LwoId("DIFF"): if (c.size >= 4) s.diffuse = c.F32(); return 1;
    case LwoId("SPEC"): if (c.size >= 4) s.specular = c.F32(); return 1;
    case LwoId("REFL"): if (c.size >= 4) s.reflection = c.F32(); return 1;
    case LwoId("TRAN"): if (c.size >= 4) s.transparency = c.F32(); return 1;
    case LwoId("BUMP"): if (c.size >= 4) s.bump = c.F32(); return 1;
    case LwoId("FLAG"): if (c.size >= 2) s.flags = c.U16(); return 1;
    case LwoId("SIDE"):
        if (c.size >= 2 && c.U16() == 3) s.flags |= LWO_SURFACE_DOUBLE_SIDED;
        return 1;
    // Stored as a cosine so that the normal smoothing can compare it directly with a dot product.
    // An angle of 0.5236 radians, 30 degrees, gives about 0.866.
    case LwoId("SMAN"): if (c.size >= 4) s.smoothCos = std::cos(c.F32()); return 1;
    case LwoId("VCOL"): {
        // This and the next two reads only step the cursor over fields that precede the name.
        c.F32();  // intensity
        c.VX();   // envelope
        c.U32();  // map type
        const char* name = c.Name();
        if (name) s.colourMap = Lwo_FindMap(o->colourMaps, o->colourMapCount, name);
        return 1;
    }
    case LwoId("RIMG"): return SetClipImage(o, c, &s.reflectionImage);
    case LwoId("BTEX"): return SetClipImage(o, c, &s.bumpImage);
    case LwoId("TFLG"): {
        LwoBlock* block = FirstBlock(s);
        if (!block) return 0;
        if (c.size >= 2) block->flags = c.U16();
        return 1;
    }
    case LwoId("TSIZ"):
    case LwoId("TCTR"): {
        LwoBlock* block = FirstBlock(s);
        if (!block) return 0;
        ReadVector(c, id == LwoId("TSIZ") ? block->size : block->centre);
        return 1;
    }
    case LwoId("TIMG"): {
        const char* path = c.Name();
        if (!path) return 1;
        LwoBlock* block = FirstBlock(s);
        // The image is given as a path here, so each such field gets a clip of its own; without a
        // block no clip is added.
        LwoClip* clip = block ? AddClip(o) : nullptr;
        if (!clip || !(clip->still = Lwo_DupFileName(path, "\\"))) return 0;
        block->clip = static_cast<i32>(clip->index);
        return 1;
    }
    case LwoId("BLOK"): return ReadBlock(o, s, c);
    default: return 1;
    }
}

}  // namespace

u32 Lwo_ReadTags(LwoObject* o, LwoCursor c) {
    if (o->tagData) return 1;  // the first list names the surfaces
    // The extra byte holds a terminator, so strlen stops inside the buffer even if the last name
    // has none.
    o->tagData = static_cast<char*>(Mem_AllocAligned(c.size + 1, 4));
    if (!o->tagData) return 0;
    std::memcpy(o->tagData, c.data, c.size);
    o->tagData[c.size] = '\0';
    o->tagDataSize = c.size;
    for (u32 pos = 0; pos < c.size;) {
        const char* name = o->tagData + pos;
        const u32 length = static_cast<u32>(std::strlen(name)) + 1;
        if (!Lwo_Resize(o->surfaces, u64{o->surfaceCount} + 1)) return 0;
        LwoSurface& s = o->surfaces[o->surfaceCount++];
        // Points into tagData, which therefore must live as long as the surfaces.
        s.name = name;
        // Names are padded to an even length. "Body" takes 5 bytes with its terminator, so the
        // next name starts 6 bytes on.
        s.nameLength = length + (length & 1);
        s.diffuse = 1.0f;
        s.reflection = 1.0f;
        s.transparency = 1.0f;
        s.uvMap = -1;
        s.colourMap = -1;
        s.smoothCos = kDefaultSmoothCos;
        pos += s.nameLength;
    }
    return 1;
}

u32 Lwo_ReadSurface(LwoObject* o, LwoCursor c) {
    const char* name = c.Name();
    if (!name || (o->version == 2 && !c.Name())) return 0;  // then the parent's name
    LwoSurface* s = nullptr;
    for (u32 i = 0; i < o->surfaceCount && !s; ++i)
        if (std::strcmp(o->surfaces[i].name, name) == 0) s = &o->surfaces[i];
    // A description for a name that is not in the tag list is skipped without failing the load.
    if (!s) return 1;
    u32 id;
    LwoCursor sub;
    while (c.SubChunk(&id, &sub))
        if (!ReadSurfaceField(o, *s, id, sub)) return 0;
    return c.ok;
}

u32 Lwo_ReadClip(LwoObject* o, LwoCursor c) {
    c.U32();  // the file's clip number; clips are numbered by position
    if (!c.ok) return 0;
    // Added before its contents are examined, so a clip of an unhandled kind still takes its place
    // and the numbers of later clips stay right.
    LwoClip* clip = AddClip(o);
    if (!clip) return 0;
    u32 id;
    LwoCursor sub;
    if (!c.SubChunk(&id, &sub)) return c.ok;
    if (id == LwoId("STIL")) {
        const char* path = sub.Name();
        if (path && !(clip->still = Lwo_DupFileName(path, "/\\"))) return 0;
    } else if (id == LwoId("ISEQ")) {
        clip->digits = sub.U8();
        clip->sequenceFlags = sub.U8();
        sub.U16();  // offset
        sub.U16();  // reserved
        // The cast restores the sign, so a stored 0xFFFF reads as frame -1.
        clip->firstFrame = static_cast<i16>(sub.U16());
        clip->lastFrame = static_cast<i16>(sub.U16());
        const char* prefix = sub.Name();
        const char* suffix = sub.Name();
        if (!prefix || !suffix) return 1;
        if (const char* data = std::strstr(prefix, "/Data/")) prefix = data + 6;
        // Moves prefix behind each separator it meets, leaving the part after the last one:
        // "fx/fire_" becomes "fire_".
        for (const char* p = prefix; *p; ++p)
            if (*p == '/' || *p == '\\') prefix = p + 1;
        clip->prefix = Mem_StrDup(prefix);
        clip->suffix = Mem_StrDup(suffix);
        if (!clip->prefix || !clip->suffix) return 0;
    }
    return 1;
}
