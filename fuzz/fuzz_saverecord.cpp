// Save files from arbitrary bytes: a file that is not a whole save with its
// checksums is refused and changes nothing; the same bytes made into a
// record with good checksums load, and every restored value stays in range.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/savegame.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/gamestate_internal.h"
#include "game/frontend/saverecord.h"

namespace {

constexpr u32 kUntouched = 4321;

GameContext g_context;
std::string g_file;  // card A's first slot as a host path

bool Start() {
    const std::filesystem::path own = "/tmp/orx-fuzz-saverecord-" + std::to_string(getpid());
    std::filesystem::create_directories(own);
    std::filesystem::current_path(own);
    Game_SetContext(&g_context);
    char folder[SAVEGAME_PATH_CAPACITY];
    if (!SaveGame_MakeFolder('A', "ASave1", folder)) return false;
    g_file = std::string(folder + 3) + "ASave1";  // without the drive
    for (char& c : g_file)
        if (c == '\\') c = '/';
    return true;
}

void Reset() {
    GameState_Clear();
    GameState().data.cupCount = 4;
    Progress_SetStars(kUntouched);
    g_context.effectsVolume = g_context.musicVolume = 0.25f;
}

void WriteSave(const uint8_t* data, size_t size) {
    std::ofstream(g_file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

bool InRange() {
    const auto volume = [](f32 v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; };
    bool ok = Progress_GetStars() <= GAME_MAX_STARS && Progress_GetEngineClassesUnlocked() >= 1 &&
              Progress_GetEngineClassesUnlocked() <= GAME_ENGINE_CLASSES && volume(g_context.effectsVolume) &&
              volume(g_context.musicVolume);
    for (i32 c = 0; c < static_cast<i32>(GAME_ENGINE_CLASSES); ++c) ok = ok && Progress_GetCupsUnlocked(c) <= 4;
    for (i32 e = 0; e < static_cast<i32>(GAME_ENTRY_COUNT); ++e) {
        ok = ok && Progress_GetFlagA(e) <= 1 && Progress_GetTimeUnlock(e) <= 1;
    }
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    if (!started) return 0;
    // The bytes as they are.
    Reset();
    WriteSave(data, size);
    u8 header[SAVE_HEADER_BYTES];
    const u32 headerRead = MemCard_ReadHeader('A', "Save1", header);
    if (headerRead && (size != SAVE_RECORD_BYTES || !SaveRecord_CheckHeader(header))) std::abort();
    if (MemCard_Load('A', "Save1")) {
        if (size != SAVE_RECORD_BYTES || !SaveRecord_CheckTotal(data) || !InRange()) std::abort();
    } else if (Progress_GetStars() != kUntouched || g_context.musicVolume != 0.25f ||
               MemCard_GetResult() != MEMCARD_FAILED) {
        std::abort();
    }
    // The bytes made into a record that passes its checksums.
    u8 record[SAVE_RECORD_BYTES] = {};
    std::memcpy(record, data, size < sizeof record ? size : sizeof record);
    SaveRecord_SetHeaderChecksum(record);
    SaveRecord_SetChecksum(record);
    Reset();
    WriteSave(record, sizeof record);
    if (!MemCard_ReadHeader('A', "Save1", header) || !MemCard_Load('A', "Save1") || !InRange()) std::abort();
    return 0;
}
