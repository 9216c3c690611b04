// The mesh cache: a converted mesh kept in the data cache as one atomic chunk
// ("dff") with a text file per material holding its surface text ("M00",
// "M01" ...). A cache file older than its object, cut or damaged is not
// used: the mesh is converted again and the files rewritten.
#include <cstring>

#include "base/format.h"
#include "engine/assets/mesh_internal.h"
#include "engine/core/datacache.h"
#include "engine/core/filesys.h"
#include "engine/core/fsstream.h"
#include "os/win32/debug.h"
#include "os/win32/file.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"

namespace {

constexpr u32 kPathCapacity = 260;
constexpr u32 kSurfaceTextCapacity = 260;

// The number is padded to two digits and grows beyond that: material 3 gives "M03" and material
// 100 gives "M100". Saving and loading both take the path from here, so the two stay in step when
// the pattern changes.
void MaterialPath(char (&out)[kPathCapacity], const char* name, u32 material) {
    Cache_MakePath(out, sizeof out, name, 0, "M%.2u", material);
}

}  // namespace

void Mesh_CachePath(char* out, u32 capacity, const char* name, const char* extension) {
    Cache_MakePath(out, capacity, name, 0, "%s", extension);
}

// Moves a finished temporary file over the cache file, so a half-written file never stands under
// the final name. When the move fails the temporary is deleted, an earlier cache file stays as it
// was, and the caller is not told.
void Mesh_PublishCacheFile(const char* temporary, const char* path) {
    char from[kPathCapacity], to[kPathCapacity];
    // Each resolved path is copied at once, so the second Fs_ResolvePath call cannot disturb the
    // first result.
    Fmt_Copy(from, Fs_ResolvePath(temporary, 0));
    Fmt_Copy(to, Fs_ResolvePath(path, 0));
    if (!MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING)) DeleteFileA(from);
}

namespace {

// One trace line per cache file read or written: "Mesh_LoadDFF - <name>".
void TraceMesh(const char* operation, const char* name) {
    // "Mesh_LoadDFF - " takes 15 characters and the terminator one more, which leaves room for a
    // name of kPathCapacity characters.
    char trace[kPathCapacity + 16];
    Fmt_Print(trace, sizeof trace, "%s - %s", operation, name);
    OutputDebugStringA(trace);
}

}  // namespace

// A null return tells LoadOrConvert to convert the object instead; a stale, missing or unreadable
// cache file all end that way.
Mesh* Mesh_LoadDFF(const char* name, const char* objectPath) {
    TraceMesh("Mesh_LoadDFF", name);
    char path[kPathCapacity];
    Mesh_CachePath(path, sizeof path, name, "dff");
    if (Cache_IsStale(objectPath, path)) return nullptr;
    Stream* stream = Fs_OpenStream(path, "r");
    if (!stream) return nullptr;
    u32 length = 0, version = 0;
    Atomic* atomic = StreamFindChunk(stream, ChunkAtomic, &length, &version) ? AtomicStreamRead(stream) : nullptr;
    // The atomic is in memory by now, so the stream is closed before the result is looked at and
    // no return path leaves it open.
    Fs_CloseStream(stream);
    if (!atomic) return nullptr;
    Mesh* mesh = Mesh_NewRecord(name);
    const i32 materials = GeometryGetNumMaterials(AtomicGetGeometry(atomic));
    MeshMaterialRecord* record = mesh ? Mesh_NewMaterialRecord(static_cast<u32>(materials)) : nullptr;
    if (!record) {
        AtomicDestroy(atomic);
        return nullptr;
    }
    mesh->atomic = atomic;
    mesh->matAnim = record;
    mesh->fromCache = 1;
    for (i32 i = 0; i < materials; ++i) {
        MaterialPath(path, name, static_cast<u32>(i));
        void* file = Fs_Open(path, "r");
        // A missing text file is no error: the material simply has no surface text and its entry
        // in the record stays null.
        if (!file) continue;
        char text[kSurfaceTextCapacity];
        if (Fs_ReadLine(text, sizeof text, file)) Mesh_SetSurfaceText(record, static_cast<u32>(i), text);
        Fs_Close(file);
    }
    return mesh;
}

void Mesh_SaveDFF(Mesh* mesh, const char* name) {
    if (!mesh || !mesh->atomic) return;
    TraceMesh("Mesh_SaveDFF", name);
    char path[kPathCapacity], temporary[kPathCapacity];
    Mesh_CachePath(path, sizeof path, name, "dff");
    Mesh_CachePath(temporary, sizeof temporary, name, "dff~");
    Stream* stream = Fs_OpenStream(temporary, "w");
    if (!stream) return;
    const bool written = AtomicStreamWrite(mesh->atomic, stream) != nullptr;
    // The stream must be closed before the file is moved or deleted, since Windows refuses both
    // while an ordinary handle is open.
    Fs_CloseStream(stream);
    if (written) Mesh_PublishCacheFile(temporary, path);
    else DeleteFileA(Fs_ResolvePath(temporary, 0));
    const MeshMaterialRecord* record = mesh->matAnim;
    for (u32 i = 0; record && i < record->surfaceTextCount; ++i) {
        if (!record->surfaceTexts[i]) continue;
        MaterialPath(path, name, i);
        void* file = Fs_Open(path, "w");
        if (!file) continue;
        Fs_Printf(file, "%s\n", record->surfaceTexts[i]);
        Fs_Close(file);
    }
}
