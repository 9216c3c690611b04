// Compiled configurations ("cfb"), text tables and the flags file from
// arbitrary bytes: the first byte picks the reader. Each refuses the file or
// reads it within its bytes.
#include <cstdint>

#include "engine/core/config.h"
#include "engine/core/engineflags.h"
#include "engine/core/text.h"
#include "fuzz_folder.h"

namespace {

// Reads the key and hash of a node and of the siblings after it; the results are dropped, as only
// the reading matters.
void WalkConfig(ConfigNode* node, int depth) {
    for (; node && depth < 8; node = Cfg_GetNextSibling(node)) {
        (void)Cfg_GetNodeKey(node);
        (void)Cfg_GetNodeHash(node);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || !Fuzz_Start()) return 0;
    // The static initialiser runs Cfg_Init once per process, on the first input that gets past
    // Fuzz_Start.
    static const bool ready = [] {
        Cfg_Init();
        return true;
    }();
    (void)ready;
    // A first byte of 4 gives 1, the text table. An input of one byte leaves the chosen reader an
    // empty file.
    switch (data[0] % 3) {
    case 0: {
        Fuzz_WriteFile(Fuzz_CacheFile("Fuzz.cfg", "cfb"), data + 1, size - 1);
        if (ConfigFile* cfg = Cfg_Open("Fuzz.cfg")) {
            WalkConfig(cfg, 0);
            Cfg_SetSection(cfg, "Section");
            f32 f;
            i32 i;
            char text[64];
            // The values are not used afterwards, so a key the file lacks does no harm.
            Cfg_GetFloat(cfg, "Key", &f);
            Cfg_GetInt(cfg, "Key", &i);
            Cfg_GetString(cfg, "Key", text, sizeof text);
            Cfg_Close(cfg);
        }
        break;
    }
    case 1: {
        Fuzz_WriteFile("Data/language/english.txt", data + 1, size - 1);
        // The table is set up and shut down for each input, so no text carries over to the next.
        Text_Init();
        Text_Load("language", 1);
        char out[TEXT_LINE_CAPACITY];
        Text_Get("LS_KEY", 0, out, sizeof out);
        Text_Shutdown();
        break;
    }
    default:
        Fuzz_WriteFile("Streams/Flags.cfg", data + 1, size - 1);
        EngineFlags_Read();
        break;
    }
    return 0;
}
