/*
 * Gives the ad manager its access to the engine: settings, files, the view of an ad's mesh, and
 * the placing of a downloaded picture on that mesh. MeshAds_Install hands over a table of these
 * functions, and the manager calls back through it with untyped mesh, node and camera pointers. A
 * picture is checked by its PNG header, saved to the media folder, read back as a texture and
 * copied into the raster the mesh already uses. The mesh keeps its texture object throughout; only
 * the pixels change.
 */
#include "engine/assets/meshads.h"

#include <cmath>
#include <cstring>

#include "adclient/admanager.h"
#include "base/format.h"
#include "engine/assets/mesh.h"
#include "engine/core/config.h"
#include "engine/core/filesys.h"
#include "engine/objects/framenode.h"
#include "os/win32/folder.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/osintf.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"

namespace {

// Media is saved here and read back from here, outside any archive.
const char kMediaFolder[] = "Streams\\MRoot\\";

// Gives 0 and leaves out untouched when the file, the key or the room is missing. The length must
// stay below capacity to leave space for the terminator: a capacity of 8 takes at most 7
// characters.
u32 ConfigValue(const char* name, const char* key, char* out, u32 capacity) {
    ConfigFile* config = Cfg_Open(name);
    if (!config) return 0;
    Cfg_SetSection(config, "DynamicAds");
    const char* value = Cfg_GetValue(config, key);
    const u32 found = value && std::strlen(value) < capacity;
    // Copied before the config is closed, so the caller does not depend on the open file.
    if (found) Fmt_Copy(out, capacity, value);
    Cfg_Close(config);
    return found;
}

u32 ReadFile(const char* name, void* buffer, u32 max, u32* size) {
    return Fs_ReadWholeFile(name, size, buffer, max) ? 1 : 0;
}

void Copy(f32* out, const Vector3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

void Copy(f32* out, const Vector3d& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Fills the view in world space from the node, the camera's frame and the mesh's bounding sphere.
// The checks come before the first write, so a 0 result leaves the view as it was.
u32 ViewOf(void* meshPointer, void* nodePointer, void* cameraPointer, AdView* view) {
    auto* mesh = static_cast<Mesh*>(meshPointer);
    auto* node = static_cast<FrameNode*>(nodePointer);
    auto* camera = static_cast<Camera*>(cameraPointer);
    if (!mesh || !mesh->atomic || !node || !camera || !camera->object.frame) return 0;
    Vector3d position, at;
    FrameNode_GetWorldPosition(node, &position);
    FrameNode_GetWorldAxes(node, &at, nullptr);
    Copy(view->objectPosition, position);
    Copy(view->objectAt, at);
    const Matrix* eye = FrameGetLTM(camera->object.frame);
    Copy(view->cameraPosition, eye->pos);
    const f32 length = std::sqrt(eye->at.x * eye->at.x + eye->at.y * eye->at.y + eye->at.z * eye->at.z);
    // Dividing by the length takes out any scale in the camera's matrix. A zero-length axis is
    // skipped to avoid dividing by zero, and cameraAt then keeps the caller's value.
    if (length > 0.0f) Copy(view->cameraAt, Vector3{eye->at.x / length, eye->at.y / length, eye->at.z / length});
    const Sphere* sphere = AtomicGetWorldBoundingSphere(mesh->atomic);
    Copy(view->centre, sphere->center);
    view->radius = sphere->radius;
    // The view window's half height is tan(fov) / 2 (see the camera module).
    view->fov = std::atan(camera->viewWindow.y * 2.0f);
    // Without a frame buffer the screen size fields keep what the caller put there.
    if (const Raster* picture = camera->frameBuffer) {
        view->screenWidth = static_cast<u32>(picture->width);
        view->screenHeight = static_cast<u32>(picture->height);
    }
    view->noMeasure = (node->flags & FRAMENODE_CULLED) != 0;
    return 1;
}

// Takes the first material, in index order, whose texture has a raster; that raster receives the
// ad picture. The mesh must have an atomic, which InstallMedia checks beforehand.
Texture* FirstTexture(const Mesh* mesh) {
    const Geometry* geometry = AtomicGetGeometry(mesh->atomic);
    if (!geometry) return nullptr;
    for (i32 i = 0; i < GeometryGetNumMaterials(geometry); ++i) {
        const Material* material = GeometryGetMaterial(geometry, i);
        if (material && material->texture && material->texture->raster) return material->texture;
    }
    return nullptr;
}

u32 SaveMedia(const char* fileName, const u8* data, u32 size) {
    // The results are ignored because the call also fails when the folder already exists; a folder
    // that is really missing shows up when the file is opened.
    CreateDirectoryA("Streams", nullptr);
    CreateDirectoryA("Streams\\MRoot", nullptr);
    char path[260];
    // A length of 259 or more is refused, the point from which the path may have been cut to fit.
    if (Fmt_Print(path, sizeof(path), "%s%s", kMediaFolder, fileName) + 1 >= sizeof(path)) return 0;
    const OsFileInterface* files = Fs_GetPlatformFileInterface();
    if (!files) files = OsGetFileInterface();
    void* file = files->open(path, "wb");
    if (!file) return 0;
    const bool written = files->write(data, 1, size, file) == size;
    // The close comes first in the expression so that the file is closed even after a short write,
    // and a failing close counts as a failed save.
    return files->close(file) == 0 && written;
}

// Copies the pixels of from into to, row by row: the two may differ in
// pitch. 0 when their sizes differ or either does not lock.
u32 CopyPixels(Raster* from, Raster* to, const char* adName) {
    // The depth must be whole bytes because the row length is computed from it: 256 pixels at 32
    // bits make 1024 bytes.
    if (from->width != to->width || from->height != to->height || from->depth != to->depth || from->depth % 8) {
        Ads_Log("* Texture dimension mismatch. %s is %dX%dX%d. Admedia is %dX%dX%d *", adName, to->width, to->height,
                to->depth, from->width, from->height, from->depth);
        return 0;
    }
    const u8* source = RasterLock(from, 0, RasterLockRead);
    if (!source) return 0;
    u8* target = RasterLock(to, 0, RasterLockRead | RasterLockWrite);
    if (target) {
        const size_t row = static_cast<size_t>(from->width) * (from->depth / 8);
        // Each raster steps by its own stride while only the pixel bytes are copied, so row
        // padding is never carried across.
        for (i32 y = 0; y < from->height; ++y) std::memcpy(target + y * to->stride, source + y * from->stride, row);
        RasterUnlock(to);
    }
    // Reached whether or not the target locked, since the source is locked by now in both cases.
    RasterUnlock(from);
    return target != nullptr;
}

struct PngHeader {
    u32 width = 0, height = 0, depth = 0;  // depth: bits a pixel
};

// What a PNG's header says of its picture; false when the bytes do not
// begin as a PNG does (signature, then the header chunk).
bool ReadPngHeader(const u8* data, u32 size, PngHeader* header) {
    static const u8 kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Byte 25, the colour type, is the last one read below, hence at least 26 bytes.
    if (size < 26 || std::memcmp(data, kStart, sizeof(kStart)) != 0) return false;
    // PNG stores numbers with the high byte first: 0, 0, 1, 0 is 256. Widening to u32 before the
    // shift keeps a high top byte out of the sign bit.
    header->width = u32{data[16]} << 24 | u32{data[17]} << 16 | u32{data[18]} << 8 | data[19];
    header->height = u32{data[20]} << 24 | u32{data[21]} << 16 | u32{data[22]} << 8 | data[23];
    // Channels by colour type: grey, -, RGB, palette, grey and alpha, -, RGBA.
    static const u32 kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    // Bits per channel times channels: 8 bits with colour type 6 gives 32. An unknown type gives
    // 0, which InstallMedia only logs; the decoded depth is compared in CopyPixels.
    header->depth = data[25] < 7 ? data[24] * kChannels[data[25]] : 0;
    return true;
}

u32 InstallMedia(void* meshPointer, const char* adName, const u8* data, u32 size) {
    auto* mesh = static_cast<Mesh*>(meshPointer);
    Texture* target = mesh && mesh->atomic ? FirstTexture(mesh) : nullptr;
    if (!target) return 0;
    // The picture's size is taken from its header before anything is
    // decoded: a small file can hold a huge picture, which would stall the
    // game while it is unpacked only to be refused.
    const Raster* face = target->raster;
    PngHeader header;
    if (!ReadPngHeader(data, size, &header)) return 0;
    if (header.width != static_cast<u32>(face->width) || header.height != static_cast<u32>(face->height)) {
        Ads_Log("* Texture dimension mismatch. %s is %dX%dX%d. Admedia is %uX%uX%u *", adName, face->width,
                face->height, face->depth, header.width, header.height, header.depth);
        return 0;
    }
    char fileName[128];
    Fmt_Print(fileName, sizeof(fileName), "%s.png", adName);
    if (!SaveMedia(fileName, data, size)) Ads_Log("failed to save as %s", fileName);
    char previousPath[260];
    // Kept as a copy, since the pointer from ImageGetPath need not stay valid once the path is set
    // anew.
    Fmt_Copy(previousPath, ImageGetPath() ? ImageGetPath() : "");
    ImageSetPath(kMediaFolder);
    OsFileInterface* live = OsGetFileInterface();
    const OsFileInterface previousFiles = *live;
    // Overwrites the shared interface in place, so every file call made through it goes to the
    // platform's files until it is restored. No return may be added before the restore.
    if (const OsFileInterface* platform = Fs_GetPlatformFileInterface()) *live = *platform;
    u32 installed = 0;
    if (Texture* media = TextureRead(fileName, nullptr)) {
        installed = CopyPixels(media->raster, target->raster, adName);
        // The pixels now live in the mesh's own raster, so the texture read from disk is no longer
        // needed.
        TextureDestroy(media);
    }
    *live = previousFiles;
    ImageSetPath(previousPath);
    return installed;
}

void ReportError(i32 moduleId, u32 code) { ErrorReport(moduleId, static_cast<i32>(code)); }

}  // namespace

void MeshAds_Install() {
    // The manager's lines go to no log in the game: only tests listen.
    static const AdEngineHooks hooks{ConfigValue, ReadFile, ViewOf, InstallMedia, nullptr, ReportError};
    // The table is static because the manager is given its address and calls through it after this
    // function has returned.
    Ads_SetEngineHooks(&hooks);
}
