// "SEQ:" image-sequence files from arbitrary bytes: a material whose surface
// text names the file flips through the textures its lines name (two
// pictures are there to be found, others are not), as time passes and as the
// game sets its frames; the sequence goes with its material.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/assets/matanim.h"
#include "engine/assets/mesh.h"
#include "fuzz_folder.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/world/material.h"

namespace {

// The seeds of the image target, less the byte that picks its reader.
void CopyPicture(const char* seed, const char* to) {
    std::ifstream in(std::string(ORX_SOURCE_DIR "/fuzz/corpus/images/") + seed, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() > 1) Fuzz_WriteFile(to, reinterpret_cast<const uint8_t*>(bytes.data()) + 1, bytes.size() - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Fuzz_Start()) return 0;
    static const bool ready = [] {
        Mesh_Init();
        CopyPicture("badge.png.seed", "Data/Fuzz/Badge.png");
        CopyPicture("panel.bmp.seed", "Data/Fuzz/Panel.bmp");
        ImageSetPath("Data\\Fuzz\\");
        return true;
    }();
    (void)ready;
    Fuzz_WriteFile("Data/Fuzz/Water.seq", data, size);
    Material* material = MaterialCreate();
    if (!material) return 0;
    MatAnim_SetupMaterial(nullptr, material, "SEQ:Fuzz\\Water.seq#");
    for (int frame = 0; frame < 6; ++frame) MatAnim_UpdateAll(0.3f);
    if (MatAnim* anim = MatAnim_Find("fuzz\\water.seq*")) {
        char name[256];
        MatAnim_GetFrameName(anim, 1, name, sizeof name);
        MatAnim_SetFrame(anim, 300);
    }
    MatAnim_Release(material);
    MaterialDestroy(material);
    return 0;
}
