// The mesh cache ("dff" files in the data cache) from arbitrary bytes, read
// through the engine's file streams for the sample box, whose object is
// older: loading takes the mesh from the cache file (with its textures and
// material animation) or refuses the file and converts the object again,
// and the mesh goes cleanly.
#include <chrono>
#include <cstdint>
#include <filesystem>

#include "engine/assets/lwobject.h"
#include "engine/assets/mesh.h"
#include "engine/assets/meshload.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Fuzz_Start()) return 0;
    static const bool ready = [] {
        LwoObject_Init();
        Mesh_Init();
        std::filesystem::create_directories("Data/Fuzz");
        const std::filesystem::path object = "Data/Fuzz/Box.lwo";
        std::filesystem::copy_file(ORX_SOURCE_DIR "/fuzz/corpus/lwo/box.lwo", object,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::last_write_time(object, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        return true;
    }();
    (void)ready;
    Fuzz_WriteFile(Fuzz_CacheFile("Fuzz\\Box", "dff"), data, size);
    Mesh_Destroy(Mesh_Load("Fuzz\\Box.lwo", MESH_LOAD_UNCACHED));
    return 0;
}
