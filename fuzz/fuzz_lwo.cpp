// LightWave objects from arbitrary bytes: reading refuses them or gives an
// object whose normals and queries stay inside its arrays, and converting it
// into a mesh (the engine's first load of a model) ends cleanly.
#include <cstdint>

#include "engine/assets/lwobject.h"
#include "engine/assets/mesh.h"
#include "engine/assets/meshload.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Fuzz_Start()) return 0;
    static const bool ready = [] {
        LwoObject_Init();
        Mesh_Init();
        return true;
    }();
    (void)ready;
    Fuzz_WriteFile("Data/Fuzz/Model.lwo", data, size);
    if (LwoObject* object = LwoObject_Load("Fuzz\\Model.lwo", -1)) {
        LwoObject_ComputeNormals(object);
        for (u32 p = 0; p < object->polygonCount && p < 64; ++p) {
            f32 xyz[3];
            Colour colour;
            for (u32 c = 0; c < 4; ++c) {
                LwoObject_GetCornerPosition(object, p, c, xyz);
                LwoObject_GetCornerNormal(object, p, c, xyz);
                LwoObject_GetCornerColour(object, p, c, &colour);
            }
        }
        LwoObject_Free(object);
    }
    // Through the mesh loader, with the last input's cache file gone so
    // every input is converted.
    std::error_code ignored;
    std::filesystem::remove(Fuzz_CacheFile("Fuzz\\Model", "dff"), ignored);
    Mesh_Destroy(Mesh_Load("Fuzz\\Model.lwo", MESH_LOAD_UNCACHED));
    return 0;
}
