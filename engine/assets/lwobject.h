#pragma once
// LightWave objects (".lwo", IFF "FORM" of type "LWOB" or "LWO2") read into
// memory: points, polygons, surfaces with texture blocks, image clips and
// vertex maps. Every array comes from the aligned heap.
#include "base/types.h"
#include "engine/draw/colour.h"

// A four-character code as the number its bytes make when read big-endian
// (LwoId("COLR")): the form of texture block channels.
constexpr u32 LwoId(const char (&code)[5]) {
    return (static_cast<u32>(static_cast<u8>(code[0])) << 24) | (static_cast<u32>(static_cast<u8>(code[1])) << 16) |
           (static_cast<u32>(static_cast<u8>(code[2])) << 8) | static_cast<u32>(static_cast<u8>(code[3]));
}

constexpr u32 LWO_SURFACE_DOUBLE_SIDED = 0x100;
constexpr u32 LWO_AXIS_X = 1;
constexpr u32 LWO_AXIS_Y = 2;
constexpr u32 LWO_AXIS_Z = 4;

struct LwoPolygon {
    u32 cornerCount;
    u32 firstIndex;  // first entry of the object's indices
    u32 surface;
    f32 normal[3];   // filled by LwoObject_ComputeNormals
};

// polygon is -1 for an entry of a whole-point map ("VMAP"), else the polygon
// the entry belongs to ("VMAD").
struct LwoUVEntry {
    f32 u, v;  // v is 1 - v of the file
    u32 point;
    i32 polygon;
};
struct LwoWeightEntry {
    f32 weight;
    u32 point;
    i32 polygon;
};
struct LwoMorphEntry {
    f32 delta[3];
    u32 point;
};
struct LwoColourEntry {
    Colour colour;
    u32 point;
    i32 polygon;
};

template <class Entry>
struct LwoVertexMap {
    char* name;
    Entry* entries;
    u32 count;
};
using LwoUVMap = LwoVertexMap<LwoUVEntry>;
using LwoWeightMap = LwoVertexMap<LwoWeightEntry>;
using LwoMorphMap = LwoVertexMap<LwoMorphEntry>;
using LwoColourMap = LwoVertexMap<LwoColourEntry>;

struct LwoBlock {
    u32 channel;  // LwoId form
    u32 flags;    // low 16 bits: texture flags, or the LWO_AXIS_* bits
    f32 size[3];
    f32 centre[3];
    i32 clip;     // -1: none
};

struct LwoSurface {
    const char* name;  // inside the object's tagData
    u32 nameLength;    // with its terminator, rounded up to even
    Colour colour;
    f32 luminosity;
    f32 diffuse;
    f32 specular;
    f32 reflection;
    f32 transparency;
    f32 bump;
    u32 flags;
    char* reflectionImage;
    char* bumpImage;
    i32 uvMap;      // index among the UV maps, -1: none
    i32 colourMap;  // index among the colour maps, -1: none
    f32 smoothCos;
    LwoBlock* blocks;
    u32 blockCount;
};

struct LwoClip {
    u32 index;     // position in the clip array
    char* still;   // still image file name, or null
    char* prefix;  // image sequence, or null
    char* suffix;
    i32 firstFrame;
    i32 lastFrame;
    u8 digits;
    u8 sequenceFlags;
};

struct LwoObject {
    void* file;  // open only while reading
    u32 version;  // 1 "LWOB", 2 "LWO2", 0 any other form
    u32 chunkSize;
    u8* chunkData;
    i32 layerCounter;
    i32 currentLayer;  // after reading: the layer index asked for (-1: all)
    i32 layerNumber;
    f32 bboxMin[3];
    f32 bboxMax[3];
    f32* points;         // 3 per point
    f32* pointNormals;   // 3 per point; never filled by the reader
    f32* cornerNormals;  // 3 per entry of indices
    LwoUVMap* uvMaps;
    LwoColourMap* colourMaps;
    LwoWeightMap* weightMaps;
    LwoMorphMap* morphMaps;
    LwoPolygon* polygons;
    LwoSurface* surfaces;
    LwoClip* clips;
    u32* indices;  // point of every polygon corner
    char* tagData;
    u32 tagDataSize;
    char* directory;  // folder of the path read, without the last '\'; null when none
    u32 colourMapCount, uvMapCount, weightMapCount, morphMapCount;
    u32 pointBase, pointCount;
    u32 polygonBase, polygonCount;
    u32 indexBase, indexCount;
    u32 surfaceCount;
    u32 clipCount;
};

// Creates the record pool (start-up list). Loading fails before it.
void LwoObject_Init();

// All layers (layerIndex -1) or the geometry of one layer, counted 0, 1, 2 ...
// in the order of the file's layers. Null when the file cannot be opened, is
// truncated or corrupt, or holds nothing in that layer.
LwoObject* LwoObject_Load(const char* name, i32 layerIndex);
// Non-zero when a layer carries that number; *index receives the layer's
// index (-2 first). Keeps no object.
u32 LwoObject_HasLayer(const char* name, i32 layerNumber, i32* index);
// The reader behind both. layerMode: look for the layer numbered layerNumber
// and store its index in *layerIndex, reading no geometry.
LwoObject* LwoObject_Read(const char* name, i32* layerIndex, i32 layerNumber, u32 layerMode);
void LwoObject_Free(LwoObject* object);

// Face normals and the smoothed normal of every polygon corner.
void LwoObject_ComputeNormals(LwoObject* object);

// Queries: 1 on success, 0 when there is nothing (or an index is out of range).
u32 LwoObject_GetCornerPosition(const LwoObject* object, u32 polygon, u32 corner, f32* xyz);
u32 LwoObject_GetCornerNormal(const LwoObject* object, u32 polygon, u32 corner, f32* xyz);
// From the colour map of the polygon's surface, scaled by its diffuse value.
// An entry of this very polygon wins over the point's general entries.
u32 LwoObject_GetCornerColour(const LwoObject* object, u32 polygon, u32 corner, Colour* colour);
u32 LwoObject_GetCornerWeight(const LwoObject* object, u32 weightMap, u32 polygon, u32 corner, f32* weight);
// Morph targets are read and kept with the object, but nothing blends them:
// a mesh is always drawn in its base shape (the windmill's sails stay as
// modelled, their "Furled" map unused). No step of the game reads these two;
// tests and tools do.
u32 LwoObject_GetMorphDelta(const LwoObject* object, u32 morphMap, u32 point, f32* xyz);
u32 LwoObject_GetMorphMapCount(const LwoObject* object);
u32 LwoObject_FindWeightMap(const LwoObject* object, const char* name, u32* index);
u32 LwoObject_FindPointCorner(const LwoObject* object, u32 point, u32* polygon, u32* corner);
// The first point whose coordinates all lie within 0.00001 of the position.
u32 LwoObject_FindPoint(const LwoObject* object, const f32* position, u32* point);
const LwoBlock* LwoObject_FindBlock(const LwoSurface* surface, u32 channel);
// Planar projection through the block of that channel.
u32 LwoObject_GetPlanarUV(const LwoSurface* surface, u32 channel, const f32* position, f32* u, f32* v);
// 1 for a still image, last - first + 1 for a sequence.
u32 LwoObject_GetBlockFrameCount(const LwoObject* object, u32 surface, u32 block, u32* count);
// The still image's file name, or the sequence's prefix, frame number and
// suffix; cut to nameSize.
u32 LwoObject_GetBlockImageName(const LwoObject* object, u32 surface, u32 block, u32 frame, char* name,
                                u32 nameSize);
u32 LwoObject_GetReflectionImage(const LwoObject* object, u32 surface, char* name, u32 nameSize,
                                 f32* reflection);
