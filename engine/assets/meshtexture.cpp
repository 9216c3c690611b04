#include "engine/assets/meshtexture.h"

#include <cstdio>
#include <cstring>

#include "base/format.h"
#include "engine/assets/matanim.h"
#include "engine/assets/mesh.h"
#include "engine/assets/mesh_internal.h"
#include "engine/core/datacache.h"
#include "engine/core/engineflags.h"
#include "engine/core/filesys.h"
#include "engine/core/fsstream.h"
#include "renderlib/plugin/anisot/anisot.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/src/plcore/osintf.h"
#include "renderlib/src/texdictstream.h"
#include "renderlib/src/texture.h"
#include "renderlib/src/textureread.h"

namespace {

constexpr u32 kPathCapacity = 260;
constexpr const char* kExtensions[] = {"png", "bmp"};

struct Reading {
    const char* objectFolder = nullptr;
    u16 renderFlags = 0;
    TextureReadCallBack previous = nullptr;
    TextureMipNameCallBack previousLevelNames = nullptr;
} reading;

// Every level of a mipmapped texture is read from the picture itself.
i32 PictureForEveryLevel(char*, char*, u8, i32) { return 1; }

const char* FileName(const char* path) {
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '\\' || *c == '/') name = c + 1;
    return name;
}

bool CopyFile(const char* from, const char* to) {
    void* in = Fs_Open(from, "rb");
    if (!in) return false;
    void* out = Fs_Open(to, "wb");
    const OsFileInterface* files = OsGetFileInterface();
    bool ok = out != nullptr;
    char buffer[16384];
    for (std::size_t got; ok && (got = Fs_Read(buffer, 1, sizeof buffer, in)) > 0;) {
        ok = files->write(buffer, 1, got, out) == got;
    }
    Fs_Close(in);
    if (out) Fs_Close(out);
    return ok;
}

// The data's own name of a texture of the object's folder (the cache file's
// name is a hash of it).
void SourcePath(char (&out)[kPathCapacity], const char* name, const char* suffix, const char* extension) {
    const char* folder = reading.objectFolder ? reading.objectFolder : "";
    Fmt_Print(out, sizeof out, "%s%s%s%s.%s", folder, *folder ? "\\" : "", name, suffix, extension);
}

// A texture of the object's folder goes into the data cache with its mask,
// unless the copy there is as new as the file it came from. The object names
// its images with any extension; they are looked for by name as ".png" and
// ".bmp", so a ".psd" name is read as its ".bmp" (or ".png").
void CopyIntoCache(const char* name, const char* extension) {
    if (!reading.objectFolder) return;
    char cached[kPathCapacity], source[kPathCapacity];
    Mesh_CachePath(cached, sizeof cached, name, extension);
    SourcePath(source, name, "", extension);
    if (Cache_IsStale(source, cached)) CopyFile(source, cached);
    char maskName[kPathCapacity];
    Fmt_Print(maskName, sizeof maskName, "%s_Mask", name);
    Mesh_CachePath(cached, sizeof cached, maskName, extension);
    SourcePath(source, name, "_Mask", extension);
    if (Fs_FileExists(source) && Cache_IsStale(source, cached)) CopyFile(source, cached);
}

// The texture-read function while meshes load: the name is found in the
// data cache, as PNG or BMP, with its mask when there is one.
Texture* ReadFromCache(const char* requested, const char*) {
    const char* name = Mesh_SwapTextureName(requested);
    for (const char* extension : kExtensions) {
        CopyIntoCache(name, extension);
        char cached[kPathCapacity];
        Mesh_CachePath(cached, sizeof cached, name, extension);
        if (!Fs_FileExists(cached)) continue;
        char maskName[kPathCapacity], mask[kPathCapacity];
        Fmt_Print(maskName, sizeof maskName, "%s_Mask", name);
        Mesh_CachePath(mask, sizeof mask, maskName, extension);
        const bool hasMask = Fs_FileExists(mask) != 0;
        // The default reader adds the extension itself, found along the
        // image path: the resolved names go without it.
        char resolved[kPathCapacity], resolvedMask[kPathCapacity];
        Fmt_Copy(resolved, Fs_ResolvePath(cached, 0));
        Fmt_Copy(resolvedMask, Fs_ResolvePath(mask, 0));
        resolved[std::strlen(resolved) - std::strlen(extension) - 1] = '\0';
        resolvedMask[std::strlen(resolvedMask) - std::strlen(extension) - 1] = '\0';
        Texture* texture = TextureDefaultRead(resolved, hasMask ? resolvedMask : nullptr);
        if (!texture) {
            char source[kPathCapacity];
            SourcePath(source, name, "", extension);
            std::fprintf(stderr, "texture: \"%s\"%s is damaged or not a picture; its surfaces draw without it\n",
                         source, hasMask ? " or its mask" : "");
            return nullptr;
        }
        TextureSetName(texture, requested);
        if (hasMask) TextureSetMaskName(texture, maskName);
        if ((reading.renderFlags & MESH_ANISOTROPIC) && EngineFlags_Test(ENGINEFLAG_ANISOTROPIC)) {
            AnisotTextureSetAnisotropy(texture, AnisotGetMaxAnisotropy());
        }
        return texture;
    }
    return nullptr;
}

}  // namespace

void MeshTexture_Begin(const char* objectFolder, u16 renderFlags) {
    reading.objectFolder = objectFolder;
    reading.renderFlags = renderFlags;
    reading.previous = TextureGetReadCallBack();
    TextureSetReadCallBack(ReadFromCache);
    // The documented rule reads a mipmapped texture's smaller levels from
    // files of their own ("NAMEm1", ...), which the data cache never holds:
    // every such texture failed and its surfaces drew bare. Here each level
    // is read from the picture itself at the level's size, as the reader
    // reads a level file of another size: resampled, and brought back to a
    // palette of its own when the picture is palettised.
    TextureSetMipmapping((renderFlags & MESH_MIPMAPS) ? 1 : 0);
    TextureSetAutoMipmapping(0);
    reading.previousLevelNames = TextureGetMipmapNameCallBack();
    TextureSetMipmapNameCallBack(PictureForEveryLevel);
    ImageSetPath("");
}

void MeshTexture_End() {
    if (reading.previous) TextureSetReadCallBack(reading.previous);
    if (reading.previousLevelNames) TextureSetMipmapNameCallBack(reading.previousLevelNames);
    TextureSetMipmapping(0);
    TextureSetAutoMipmapping(0);
    reading = Reading{};
}

void MeshTexture_Name(char* out, u32 capacity, const char* fileName) {
    Fmt_Copy(out, capacity, FileName(fileName));
    if (char* dot = std::strrchr(out, '.')) *dot = '\0';
}

Texture* MeshTexture_Read(const char* fileName) {
    char name[TextureNameLength];
    MeshTexture_Name(name, sizeof name, fileName);
    if (!*name) return nullptr;
    return TextureRead(name, nullptr);
}

void MeshTexture_SetFilter(Texture* texture, const char* fileName) {
    constexpr u32 kLinear = 2, kLinearMipmapped = 6;
    const u32 mode = std::strstr(fileName, ".png") || std::strstr(fileName, ".PNG") ? kLinear : kLinearMipmapped;
    texture->filterAddressing = (texture->filterAddressing & ~TextureFilterMask) | mode;
}

TexDictionary* MeshTexture_CreateDictionary(const char* meshName) {
    char path[kPathCapacity];
    Fmt_Print(path, sizeof path, "%s.txd", meshName);
    if (!Fs_FileExists(path)) return TexDictionaryCreate();
    Stream* stream = Fs_OpenStream(path, "r");
    TexDictionary* read = stream ? TexDictionaryStreamRead(stream) : nullptr;
    if (stream) Fs_CloseStream(stream);
    if (read) return read;
    std::fprintf(stderr, "texture dictionary: \"%s\" is damaged or not a texture dictionary; its textures are read from their pictures\n", path);
    return TexDictionaryCreate();
}
