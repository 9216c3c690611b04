// Animation sets ("atf" files in the data cache) from arbitrary bytes: each
// track names a small valid scene; loading refuses the file or gives a set
// whose tracks, trigger definitions and triggers can be chosen and released.
#include <cstdint>

#include "engine/objects/framenode.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Fuzz_Start()) return 0;
    static FrameNode* owner = [] {
        FrameNode_Init();
        Scene_Init();
        AnimInstance_Init();
        Fuzz_WriteFile("Data/Fuzz/Wave.lws", reinterpret_cast<const uint8_t*>(kFuzzScene), sizeof kFuzzScene - 1);
        return FrameNode_Create(nullptr);
    }();
    Fuzz_WriteFile(Fuzz_CacheFile("Fuzz\\Set", "atf"), data, size);
    AnimInstance* anim = AnimInstance_Load("Fuzz\\Set", nullptr, owner, nullptr);
    if (!anim) return 0;
    for (u32 n = 0; n < 4; ++n) {
        AnimInstance_SetAnimation(anim, n);
        AnimInstance_GetTrackScene(anim, n);
        AnimInstance_GetTrackFrame(anim, n);
    }
    AnimInstance_SetTrack(anim, "Wave");
    AnimInstance_Release(anim);
    return 0;
}
