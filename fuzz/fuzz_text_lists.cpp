// The front end's comma-separated text lists from arbitrary bytes: the pool
// sizes of "configs\listSizes.cfg" (a line is a name, a comma and a count),
// and the splitting every such list goes through, with and without quoted
// parts. Sizes stay within their bounds; tokens lie within the line.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/tokenize.h"
#include "fuzz_folder.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Fuzz_Start()) return 0;
    Fuzz_WriteFile("Data/configs/listSizes.cfg", data, size);
    u32 sizes[GAME_POOL_SIZES];
    ListSizes_Read(sizes);
    for (u32 count : sizes)
        if (count == 0 || count > (1u << 20)) __builtin_trap();
    std::string line(reinterpret_cast<const char*>(data), size);
    for (const u32 quotes : {0u, 1u}) {
        std::string text = line;
        char* tokens[16];
        const u32 count = Str_Tokenize(text.data(), tokens, 16, size % 2 ? "," : nullptr, quotes);
        for (u32 i = 0; i < count && i < 16; ++i)
            if (tokens[i] && (tokens[i] < text.data() || tokens[i] > text.data() + text.size())) __builtin_trap();
    }
    return 0;
}
