#pragma once
// Materials: how a surface looks (texture, colour, optional pipeline and three
// lighting factors), shared by reference count among the material lists of
// geometries and worlds. A material list is a growable array of material
// references that its owner embeds. Both travel in chunks (material 7,
// material list 8).
#include "base/types.h"
#include "renderlib/src/plcore/color.h"
#include "renderlib/src/plcore/freelist.h"
#include "renderlib/src/plcore/plugin.h"

struct Texture;
struct Pipeline;
struct Stream;

constexpr u32 ChunkMaterial = 0x7;
constexpr u32 ChunkMaterialList = 0x8;

struct Material {
    Texture* texture;  // one reference held
    RGBA color;
    Pipeline* pipeline;  // overrides the object's; null: none
    SurfaceProperties surfaceProps;
    i16 refCount;
};

struct MaterialList {
    Material** materials;  // each entry holds one reference
    i32 numMaterials;
    i32 space;
};

struct MaterialGlobals {
    FreeList* materialFreeList;
};

Material* MaterialCreate();
// Drops one reference; the last one releases the texture and frees the material.
i32 MaterialDestroy(Material* material);
// The new texture gains a reference before the old one loses its own; null allowed.
Material* MaterialSetTexture(Material* material, Texture* texture);
// Null restores 1, 1, 1. New materials take a copy.
void MaterialSetDefaultSurfaceProperties(const SurfaceProperties* properties);

i32 MaterialRegisterPlugin(i32 size, u32 pluginId, PluginObjectConstructor constructor,
                           PluginObjectDestructor destructor, PluginObjectCopy copy);
i32 MaterialRegisterPluginStream(u32 pluginId, PluginDataChunkReadCallBack read, PluginDataChunkWriteCallBack write,
                                 PluginDataChunkGetSizeCallBack getSize);
// The game calls neither of these two; part of the library's interface.
i32 MaterialSetStreamRightsCallBack(u32 pluginId, PluginDataChunkRightsCallBack rights);
const PluginRegistry* MaterialRegistry();

// Bytes of the material chunk's body.
u32 MaterialStreamGetSize(const Material* material);
// The whole material chunk, header included.
const Material* MaterialStreamWrite(const Material* material, Stream* stream);
// The body of a material chunk whose header was read.
Material* MaterialStreamRead(Stream* stream);

MaterialList* MaterialListInitialize(MaterialList* list);
// Releases every entry's material and frees the array.
MaterialList* MaterialListDeinitialize(MaterialList* list);
// Destination gets its own references; null when out of memory (destination empty).
MaterialList* MaterialListCopy(MaterialList* destination, const MaterialList* source);
// No bounds check: index lies in 0 .. count - 1.
inline Material* MaterialListGetMaterial(const MaterialList* list, i32 index) { return list->materials[index]; }
inline i32 MaterialListGetNumMaterials(const MaterialList* list) { return list->numMaterials; }
// Index of the new entry (one more reference on the material), or -1.
i32 MaterialListAppendMaterial(MaterialList* list, Material* material);
// The highest index holding the material, or -1.
i32 MaterialListFindMaterial(const MaterialList* list, const Material* material);

// Bytes of the material-list chunk's body.
u32 MaterialListStreamGetSize(const MaterialList* list);
// The whole material-list chunk, header included.
const MaterialList* MaterialListStreamWrite(const MaterialList* list, Stream* stream);
// The body of a material-list chunk whose header was read, into an empty list.
MaterialList* MaterialListStreamRead(Stream* stream, MaterialList* list);

void* MaterialModuleOpen(void* instance, i32 offset, i32 size);
void* MaterialModuleClose(void* instance, i32 offset, i32 size);
