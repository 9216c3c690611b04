/*
 * Keeps reference-counted textures and the dictionaries that hold them, both allocated from free
 * lists. TextureRead asks the find callback for a loaded texture and, failing that, has the read
 * callback build one. Callbacks, settings and the dictionary list live in one globals block inside
 * the engine, which TextureModuleOpen fills and TextureModuleClose clears. Plug-ins must be
 * registered before the module opens, because the free lists take their object sizes from the
 * registries at that moment.
 */
#include "renderlib/src/texture.h"

#include <cstddef>
#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/pluginstream.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/textureread.h"

namespace {

constexpr i32 TexturesPerBlock = 128;
constexpr i32 DictionariesPerBlock = 5;
constexpr u8 TexDictionaryType = 6;
// Split by the masks in texture.h: filter 0x01, U addressing 1, V addressing 1.
constexpr u32 DefaultFilterAddressing = 0x1101;

PluginRegistry textureRegistry = PluginRegistryMake(static_cast<i32>(sizeof(Texture)));
PluginRegistry texDictRegistry = PluginRegistryMake(static_cast<i32>(sizeof(TexDictionary)));
FreeList textureFreeListDescriptor;
FreeList texDictFreeListDescriptor;
i32 textureModuleOffset = -1;
i32 textureModuleOpenCount = 0;

Texture* InDictionary(LLLink* link) { return LLLinkGetData<Texture>(link, offsetof(Texture, lInDictionary)); }
TexDictionary* InInstance(LLLink* link) {
    return LLLinkGetData<TexDictionary>(link, offsetof(TexDictionary, lInInstance));
}

// Names equal with a-z folded to upper case.
bool SameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const char ca = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 'a' + 'A') : *a;
        const char cb = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 'a' + 'A') : *b;
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
}

// With a current dictionary only that one is searched. With none, all dictionaries are, newest
// first, and the first match wins.
Texture* DefaultFind(const char* name) {
    TextureGlobals* globals = TextureModuleGlobals();
    if (globals->currentTexDict) return TexDictionaryFindNamedTexture(globals->currentTexDict, name);
    for (LLLink* link = globals->texDictList.next; link != &globals->texDictList; link = link->next)
        if (Texture* texture = TexDictionaryFindNamedTexture(InInstance(link), name)) return texture;
    return nullptr;
}

// Keeps at most 31 characters and terminates the result: a 40-character name reports the error and
// keeps its first 31, with the terminator at index 31. A null source gives an empty name.
void CopyName(char* to, const char* from) {
    const std::size_t length = from ? std::strlen(from) : 0;
    if (length >= static_cast<std::size_t>(TextureNameLength)) ErrorReport(CoreModuleId, ErrStringTooLong);
    const std::size_t kept = length < TextureNameLength - 1 ? length : TextureNameLength - 1;
    if (kept) std::memcpy(to, from, kept);
    to[kept] = '\0';
}

}  // namespace

// The new texture holds one reference and is in no dictionary. On failure the raster is left alone
// and stays the caller's to destroy.
Texture* TextureCreate(Raster* raster) {
    TextureGlobals* globals = TextureModuleGlobals();
    if (!globals) return nullptr;
    auto* texture = static_cast<Texture*>(engineInstance->freeListAlloc(globals->textureFreeList));
    if (!texture) return nullptr;
    // Clears the plug-in data along with the Texture fields, before the plug-in constructors run.
    std::memset(texture, 0, static_cast<std::size_t>(textureRegistry.sizeOfStruct));
    texture->raster = raster;
    texture->filterAddressing = DefaultFilterAddressing;
    texture->refCount = 1;
    LLLinkInitialize(&texture->lInDictionary);
    if (!PluginRegistryInitObject(&textureRegistry, texture)) {
        engineInstance->freeListFree(globals->textureFreeList, texture);
        return nullptr;
    }
    return texture;
}

// Returns 1 whenever the module is open, so the result does not tell whether the texture still
// exists. Plug-in destructors run first, while raster and dictionary are still attached. Unlinking
// comes before the memory returns to the free list, or the dictionary would keep a link into a
// freed texture.
i32 TextureDestroy(Texture* texture) {
    TextureGlobals* globals = TextureModuleGlobals();
    if (!globals) return 0;
    if (--texture->refCount > 0) return 1;
    PluginRegistryDeInitObject(&textureRegistry, texture);
    TexDictionaryRemoveTexture(texture);
    if (texture->raster) RasterDestroy(texture->raster);
    engineInstance->freeListFree(globals->textureFreeList, texture);
    return 1;
}

// A null raster only detaches the old one, without destroying it. Any other goes through the
// device, and null comes back if the device has no such function or the call fails.
Texture* TextureSetRaster(Texture* texture, Raster* raster) {
    if (!raster) {
        texture->raster = nullptr;
        return texture;
    }
    const DeviceStandardFunction set = engineInstance->stdFunc.function[StdFuncTextureSetRaster];
    return set && set(texture, raster, 0) ? texture : nullptr;
}

Texture* TextureSetName(Texture* texture, const char* name) {
    CopyName(texture->name, name);
    return texture;
}

Texture* TextureSetMaskName(Texture* texture, const char* maskName) {
    CopyName(texture->mask, maskName);
    return texture;
}

// A texture already loaded is returned with its reference count raised. The name alone decides the
// match; the mask name matters only when the texture has to be read.
Texture* TextureRead(const char* name, const char* maskName) {
    TextureGlobals* globals = TextureModuleGlobals();
    if (!globals) return nullptr;
    if (!name) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return nullptr;
    }
    if (Texture* found = globals->findCB(name)) {
        ++found->refCount;
        return found;
    }
    Texture* texture = globals->readCB(name, maskName);
    if (!texture) {
        ErrorReport(CoreModuleId, ErrTextureNotFound);
        return nullptr;
    }
    if (globals->currentTexDict) TexDictionaryAddTexture(globals->currentTexDict, texture);
    return texture;
}

i32 TextureSetReadCallBack(TextureReadCallBack callBack) {
    TextureGlobals* globals = TextureModuleGlobals();
    if (!globals) return 0;
    globals->readCB = callBack;
    return 1;
}

TextureReadCallBack TextureGetReadCallBack() {
    const TextureGlobals* globals = TextureModuleGlobals();
    return globals ? globals->readCB : nullptr;
}

i32 TextureSetMipmapping(i32 enable) {
    TextureGlobals* globals = TextureModuleGlobals();
    if (!globals) return 0;
    globals->mipmapping = enable;
    return 1;
}

i32 TextureGetMipmapping() {
    const TextureGlobals* globals = TextureModuleGlobals();
    return globals ? globals->mipmapping : 0;
}

// Null is refused because LevelNames in textureread.cpp calls the callback without checking it.
i32 TextureSetMipmapNameCallBack(TextureMipNameCallBack callBack) {
    TextureGlobals* globals = TextureModuleGlobals();
    if (!globals || !callBack) return 0;
    globals->mipmapNameCB = callBack;
    return 1;
}

TextureMipNameCallBack TextureGetMipmapNameCallBack() {
    const TextureGlobals* globals = TextureModuleGlobals();
    return globals ? globals->mipmapNameCB : nullptr;
}

i32 TextureSetAutoMipmapping(i32 enable) {
    TextureGlobals* globals = TextureModuleGlobals();
    if (!globals) return 0;
    globals->autoMipmapping = enable;
    return 1;
}

i32 TextureGetAutoMipmapping() {
    const TextureGlobals* globals = TextureModuleGlobals();
    return globals ? globals->autoMipmapping : 0;
}

i32 TextureRasterGenerateMipmaps(Raster* raster, Image* image) {
    const TextureGlobals* globals = TextureModuleGlobals();
    return globals && globals->mipmapGenerationCB(raster, image) ? 1 : 0;
}

i32 TextureRegisterPlugin(i32 size, i32 pluginID, PluginObjectConstructor constructCB,
                          PluginObjectDestructor destructCB, PluginObjectCopy copyCB) {
    return PluginRegistryAddPlugin(&textureRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

i32 TextureRegisterPluginStream(i32 pluginID, PluginDataChunkReadCallBack readCB,
                                PluginDataChunkWriteCallBack writeCB, PluginDataChunkGetSizeCallBack getSizeCB) {
    return PluginRegistryAddPluginStream(&textureRegistry, pluginID, readCB, writeCB, getSizeCB);
}

const PluginRegistry* TextureRegistry() { return &textureRegistry; }

i32 TexDictionaryRegisterPlugin(i32 size, i32 pluginID, PluginObjectConstructor constructCB,
                                PluginObjectDestructor destructCB, PluginObjectCopy copyCB) {
    return PluginRegistryAddPlugin(&texDictRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

// The dictionary joins the global list only after its plug-in constructors succeed, so a failed
// one needs no unlinking. It does not become current.
TexDictionary* TexDictionaryCreate() {
    TextureGlobals* globals = TextureModuleGlobals();
    if (!globals) return nullptr;
    auto* dict = static_cast<TexDictionary*>(engineInstance->freeListAlloc(globals->texDictFreeList));
    if (!dict) return nullptr;
    std::memset(dict, 0, static_cast<std::size_t>(texDictRegistry.sizeOfStruct));
    dict->type = TexDictionaryType;
    LLLinkInitialize(&dict->texturesInDict);
    if (!PluginRegistryInitObject(&texDictRegistry, dict)) {
        engineInstance->freeListFree(globals->texDictFreeList, dict);
        return nullptr;
    }
    LLLinkAddAfter(&dict->lInInstance, &globals->texDictList);
    return dict;
}

i32 TexDictionaryDestroy(TexDictionary* dict) {
    TextureGlobals* globals = TextureModuleGlobals();
    if (!globals) return 0;
    // Neither global may go on pointing at the freed dictionary. Losing the current one makes
    // DefaultFind search all that remain.
    if (globals->currentTexDict == dict) globals->currentTexDict = nullptr;
    if (globals->defaultTexDict == dict) globals->defaultTexDict = nullptr;
    while (!LLLinkIsEmpty(&dict->texturesInDict)) {
        Texture* texture = InDictionary(dict->texturesInDict.next);
        // Removed before the reference is dropped, so each texture loses just one. A texture still
        // referenced elsewhere lives on in no dictionary; left in the list, it would be met again
        // and lose the other holders' references too.
        TexDictionaryRemoveTexture(texture);
        TextureDestroy(texture);
    }
    PluginRegistryDeInitObject(&texDictRegistry, dict);
    LLLinkRemove(&dict->lInInstance);
    engineInstance->freeListFree(globals->texDictFreeList, dict);
    return 1;
}

// A texture is in one dictionary at a time, so it leaves its old one first. It goes to the front
// of the list: of two textures with equal names, the one added last is found. The reference count
// does not change.
Texture* TexDictionaryAddTexture(TexDictionary* dict, Texture* texture) {
    TexDictionaryRemoveTexture(texture);
    LLLinkAddAfter(&texture->lInDictionary, &dict->texturesInDict);
    texture->dict = dict;
    return texture;
}

Texture* TexDictionaryRemoveTexture(Texture* texture) {
    // A null dict means the link is in no list, so a second removal does nothing.
    if (!texture->dict) return texture;
    LLLinkRemove(&texture->lInDictionary);
    LLLinkInitialize(&texture->lInDictionary);
    texture->dict = nullptr;
    return texture;
}

Texture* TexDictionaryFindNamedTexture(TexDictionary* dict, const char* name) {
    for (LLLink* link = dict->texturesInDict.next; link != &dict->texturesInDict; link = link->next) {
        Texture* texture = InDictionary(link);
        if (SameName(texture->name, name)) return texture;
    }
    return nullptr;
}

TexDictionary* TexDictionaryForAllTextures(TexDictionary* dict, TextureCallBack callBack, void* data) {
    LLLink* link = dict->texturesInDict.next;
    while (link != &dict->texturesInDict) {
        // Taken before the callback, which may free the texture holding this link. The callback
        // must not destroy the texture that follows, since the walk goes on to it.
        LLLink* next = link->next;
        if (!callBack(InDictionary(link), data)) break;
        link = next;
    }
    return dict;
}

// Null is accepted: textures read afterwards join no dictionary, and DefaultFind searches them
// all. The result is then null too, just as when the module is closed.
TexDictionary* TexDictionarySetCurrent(TexDictionary* dict) {
    TextureGlobals* globals = TextureModuleGlobals();
    if (!globals) return nullptr;
    globals->currentTexDict = dict;
    return dict;
}

TexDictionary* TexDictionaryGetCurrent() {
    const TextureGlobals* globals = TextureModuleGlobals();
    return globals ? globals->currentTexDict : nullptr;
}

TextureGlobals* TextureModuleGlobals() {
    return textureModuleOpenCount > 0 ? EngineModuleGlobals<TextureGlobals>(textureModuleOffset) : nullptr;
}

void* TextureModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    textureModuleOffset = offset;
    TextureGlobals* globals = EngineModuleGlobals<TextureGlobals>(offset);
    *globals = TextureGlobals{};
    LLLinkInitialize(&globals->texDictList);
    globals->readCB = TextureDefaultRead;
    globals->findCB = DefaultFind;
    globals->mipmapGenerationCB = TextureDefaultMipmapGeneration;
    globals->mipmapNameCB = TextureDefaultMipmapName;
    globals->textureFreeList =
        FreeListCreateAndPreallocate(textureRegistry.sizeOfStruct, TexturesPerBlock,
                                     static_cast<i32>(alignof(Texture)), 1, &textureFreeListDescriptor);
    globals->texDictFreeList =
        FreeListCreateAndPreallocate(texDictRegistry.sizeOfStruct, DictionariesPerBlock,
                                     static_cast<i32>(alignof(TexDictionary)), 1, &texDictFreeListDescriptor);
    // Raised before TexDictionaryCreate, which gets its globals from TextureModuleGlobals and
    // would fail at a count of 0.
    ++textureModuleOpenCount;
    if (globals->textureFreeList && globals->texDictFreeList) globals->defaultTexDict = TexDictionaryCreate();
    // Also covers a failed free list, since no dictionary is then attempted and the pointer is
    // still null. Lowering the count again makes the module read as closed.
    if (!globals->defaultTexDict) {
        if (globals->textureFreeList) FreeListDestroy(globals->textureFreeList);
        if (globals->texDictFreeList) FreeListDestroy(globals->texDictFreeList);
        *globals = TextureGlobals{};
        --textureModuleOpenCount;
        return nullptr;
    }
    globals->currentTexDict = globals->defaultTexDict;
    return instance;
}

void* TextureModuleClose(void* instance, i32 offset, i32 /*size*/) {
    TextureGlobals* globals = EngineModuleGlobals<TextureGlobals>(offset);
    // Destroyed while the count is still above 0 and both free lists exist: TexDictionaryDestroy
    // needs the globals, and returns the dictionary and its textures to those lists.
    if (globals->defaultTexDict) TexDictionaryDestroy(globals->defaultTexDict);
    FreeListDestroy(globals->texDictFreeList);
    FreeListDestroy(globals->textureFreeList);
    *globals = TextureGlobals{};
    --textureModuleOpenCount;
    return instance;
}
