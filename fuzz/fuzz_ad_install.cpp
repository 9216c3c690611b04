// A downloaded ad picture from arbitrary bytes, installed into an ad
// surface's texture as the game does once the player looks away: the bytes
// are saved under "Streams\MRoot", their header is checked against the
// surface's 64 x 32 face and a picture of that size is read back and copied
// in; anything else leaves the face as it was.
#include <cstdint>

#include "adclient/admanager.h"
#include "adclient/admanager_records.h"
#include "engine/assets/mesh.h"
#include "engine/assets/meshads.h"
#include "fuzz_folder.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"

namespace {

// A mesh whose one material carries a 64 x 32 texture, as the sample's sign
// boards do.
Mesh* Board() {
    static Mesh mesh{};
    Raster* raster = RasterCreate(64, 32, 32, RasterTypeTexture | RasterFormat8888);
    Texture* texture = raster ? TextureCreate(raster) : nullptr;
    Material* material = MaterialCreate();
    Geometry* geometry = GeometryCreate(3, 1, GeometryPositions | GeometryTextured);
    Atomic* atomic = AtomicCreate();
    if (!texture || !material || !geometry || !atomic) return nullptr;
    MaterialSetTexture(material, texture);
    MaterialListAppendMaterial(&geometry->matList, material);
    AtomicSetGeometry(atomic, geometry, 0);
    mesh.atomic = atomic;
    return &mesh;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Fuzz_Start()) return 0;
    static Mesh* board = [] {
        MeshAds_Install();
        return Board();
    }();
    if (!board) return 0;
    Ads_EngineHooks().installMedia(board, "ADOBJECT-FUZZ", data, static_cast<u32>(size));
    return 0;
}
