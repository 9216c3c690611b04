#pragma once
// Textures: named, reference-counted rasters with filtering and addressing
// modes, found by name in texture dictionaries or read from image files (with
// an optional mask image giving the alpha, and optional mip levels read from
// files named after the level). Textures travel in texture chunks.
#include "base/types.h"
#include "renderlib/src/plcore/freelist.h"
#include "renderlib/src/plcore/linklist.h"
#include "renderlib/src/plcore/plugin.h"

struct Image;
struct Raster;
struct Stream;
struct TexDictionary;

constexpr i32 TextureNameLength = 32;

// Bits of a texture's filtering and addressing word.
enum : u32 {
    TextureFilterMask = 0xFF,
    TextureAddressUShift = 8,
    TextureAddressVShift = 12,
    TextureAddressMask = 0xF,
};

struct Texture {
    Raster* raster;
    TexDictionary* dict;
    LLLink lInDictionary;
    char name[TextureNameLength];
    char mask[TextureNameLength];
    u32 filterAddressing;
    i32 refCount;
};

struct TexDictionary {
    u8 type;  // 6
    u8 subType;
    u8 flags;
    u8 privateFlags;
    u32 reserved;
    LLLink texturesInDict;
    LLLink lInInstance;
};

using TextureReadCallBack = Texture* (*)(const char* name, const char* maskName);
using TextureFindCallBack = Texture* (*)(const char* name);
using TextureCallBack = Texture* (*)(Texture* texture, void* data);
// Fills the raster's levels from the image, or from its own level 0 when the
// image is null.
using TextureMipGenerationCallBack = Raster* (*)(Raster* raster, Image* image);
// Appends the level's suffix to the name and the mask name.
using TextureMipNameCallBack = i32 (*)(char* name, char* maskName, u8 level, i32 format);

struct TextureGlobals {
    LLLink texDictList;  // newest first
    FreeList* textureFreeList;
    FreeList* texDictFreeList;
    TexDictionary* currentTexDict;
    TextureReadCallBack readCB;
    TextureFindCallBack findCB;
    i32 mipmapping;
    i32 autoMipmapping;
    TextureMipGenerationCallBack mipmapGenerationCB;
    TextureMipNameCallBack mipmapNameCB;
    TexDictionary* defaultTexDict;
};

// Filter modes that sample mip levels.
constexpr u32 TextureFilterMipFirst = 3;
constexpr u32 TextureFilterMipLast = 6;

Texture* TextureCreate(Raster* raster);
// Drops one reference; the last one destroys the texture and its raster.
i32 TextureDestroy(Texture* texture);
Texture* TextureSetRaster(Texture* texture, Raster* raster);
// Names of 32 or more characters are cut to 31 (0x8000001E).
Texture* TextureSetName(Texture* texture, const char* name);
Texture* TextureSetMaskName(Texture* texture, const char* maskName);

// From the dictionaries (one more reference), else through the read callback;
// a new texture joins the current dictionary. Not found: error 22.
Texture* TextureRead(const char* name, const char* maskName);
i32 TextureSetReadCallBack(TextureReadCallBack callBack);
TextureReadCallBack TextureGetReadCallBack();
i32 TextureSetMipmapping(i32 enable);
i32 TextureGetMipmapping();
i32 TextureSetAutoMipmapping(i32 enable);
i32 TextureGetAutoMipmapping();
// The function that names the files of a texture's smaller levels.
i32 TextureSetMipmapNameCallBack(TextureMipNameCallBack callBack);
TextureMipNameCallBack TextureGetMipmapNameCallBack();
i32 TextureRasterGenerateMipmaps(Raster* raster, Image* image);

i32 TextureRegisterPlugin(i32 size, i32 pluginID, PluginObjectConstructor constructCB,
                          PluginObjectDestructor destructCB, PluginObjectCopy copyCB);
i32 TextureRegisterPluginStream(i32 pluginID, PluginDataChunkReadCallBack readCB,
                                PluginDataChunkWriteCallBack writeCB, PluginDataChunkGetSizeCallBack getSizeCB);

// The texture plug-in registry, for the chunk reader and writer.
const PluginRegistry* TextureRegistry();

// Dictionaries carry plug-in data too: constructors run at creation,
// destructors at destruction. Refused (-1) once the engine is open.
// The game registers no dictionary plug-in; part of the library's interface.
i32 TexDictionaryRegisterPlugin(i32 size, i32 pluginID, PluginObjectConstructor constructCB,
                                PluginObjectDestructor destructCB, PluginObjectCopy copyCB);
TexDictionary* TexDictionaryCreate();
// Releases every texture in it.
i32 TexDictionaryDestroy(TexDictionary* dict);
Texture* TexDictionaryAddTexture(TexDictionary* dict, Texture* texture);
Texture* TexDictionaryRemoveTexture(Texture* texture);
// Names compared without regard to the case of a-z.
Texture* TexDictionaryFindNamedTexture(TexDictionary* dict, const char* name);
// Stops when the callback gives null; the callback may destroy the texture.
// The game does not call it; part of the library's interface.
TexDictionary* TexDictionaryForAllTextures(TexDictionary* dict, TextureCallBack callBack, void* data);
TexDictionary* TexDictionarySetCurrent(TexDictionary* dict);
TexDictionary* TexDictionaryGetCurrent();

// Bytes of the texture chunk's body.
u32 TextureStreamGetSize(const Texture* texture);
const Texture* TextureStreamWrite(const Texture* texture, Stream* stream);
// Reads the texture chunk's body (its header already read) and the texture
// it names through TextureRead.
Texture* TextureStreamRead(Stream* stream);

// Null while the module is not open; the module's operations then fail.
TextureGlobals* TextureModuleGlobals();
void* TextureModuleOpen(void* instance, i32 offset, i32 size);
void* TextureModuleClose(void* instance, i32 offset, i32 size);
