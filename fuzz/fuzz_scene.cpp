// LightWave scenes and their compiled cache from arbitrary bytes: the first
// byte picks scene text or a cache file (kept beside a small valid scene, so
// the loader tries the cache first). Loading refuses them, or falls back to
// the text, or gives a scene whose nodes and motion stay in bounds.
#include <cstdint>

#include "engine/objects/framenode.h"
#include "engine/scene/scene.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || !Fuzz_Start()) return 0;
    static FrameNode* root = [] {
        FrameNode_Init();
        Scene_Init();
        return FrameNode_Create(nullptr);
    }();
    if (data[0] & 1) {
        Fuzz_WriteFile("Data/Fuzz/Scene.lws", reinterpret_cast<const uint8_t*>(kFuzzScene), sizeof kFuzzScene - 1);
        Fuzz_WriteFile(Fuzz_CacheFile("Fuzz\\Scene.lws", "lsf"), data + 1, size - 1);
    } else {
        Fuzz_WriteFile("Data/Fuzz/Scene.lws", data + 1, size - 1);
    }
    if (LwsScene* scene = Scene_Load("Fuzz\\Scene.lws", root, SCENE_LOAD_FRAMES_ONLY | SCENE_LOAD_NO_CACHE)) {
        Scene_SetTime(scene, 0.5f);
        Scene_AdvanceTime(scene, 10.0f);
        Scene_Free(scene);
    }
    return 0;
}
