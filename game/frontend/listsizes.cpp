/*
 * Fills the caller's table of pool sizes, first with built-in defaults and then with the values a
 * comma-separated text file gives for the same keys. A missing file, a short line, an unknown key
 * or a count out of range leaves an entry as it was; of two lines with the same key the later one
 * counts.
 */
#include <cstdlib>

#include "engine/core/filesys.h"
#include "engine/core/strparse.h"
#include "engine/core/tokenize.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/startup.h"

namespace {

struct PoolSize {
    const char* key;
    u32 count;
};

// The position here is the index in counts, while the file is matched by key and may be in another
// order.
constexpr PoolSize kDefaults[GAME_POOL_SIZES] = {
    {"frameList", 15360},   {"configList", 2048},          {"configSetList", 24},   {"lwsList", 1536},
    {"lwsSharedObjectList", 1024}, {"meshList", 3072},      {"meshSharedObjectList", 513}, {"meshMaterialList", 64},
    {"meshTextureList", 256}, {"fontList", 20},             {"sprite3DList", 100},   {"particleList", 201},
    {"soundFXList", 800},   {"viewportList", 16},          {"vhtkrigidbody", 1024}, {"vhtkactiverigidbody", 1024},
    {"vhtkgeometry", 1024}, {"vhtkvehicle", 16},
};

// Pools beyond this would not be allocated at once on any machine we run on.
constexpr long kMaxPoolSize = 1 << 20;

}  // namespace

void ListSizes_Read(u32 counts[GAME_POOL_SIZES]) {
    for (u32 i = 0; i < GAME_POOL_SIZES; ++i) counts[i] = kDefaults[i].count;
    void* file = Fs_Open("configs\\listSizes.cfg", "r");
    if (!file) return;
    char line[1025];
    while (Fs_ReadLine(line, sizeof line, file)) {
        char* parts[512];
        if (Str_Tokenize(line, parts, 512, ",", 0) < 2) continue;
        // Text that is no number gives 0 and is dropped by the range test below.
        const long value = std::strtol(parts[1], nullptr, 10);
        if (value < 1 || value > kMaxPoolSize) continue;  // zero, negative and absurd sizes are ignored
        for (u32 i = 0; i < GAME_POOL_SIZES; ++i) {
            if (Str_EqualNoCase(parts[0], kDefaults[i].key)) counts[i] = static_cast<u32>(value);
        }
    }
    Fs_Close(file);
}
