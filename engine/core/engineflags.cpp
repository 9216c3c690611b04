/*
 * Keeps the engine's feature switches as bits of one word, g_flags. EngineFlags_Read registers a
 * word in each material, sets the defaults and then passes each whole line of the configuration
 * file to ApplyLine, which changes bits through EngineFlags_Set. Reading again starts from the
 * defaults, so earlier calls of EngineFlags_Set are lost.
 */
#include "engine/core/engineflags.h"

#include <cstdio>
#include <cstring>

#include "engine/core/strparse.h"
#include "os/win32/crt_file.h"
#include "renderlib/world/material.h"

namespace {

constexpr u32 kMaterialPluginId = 0xDEADDEADu;
constexpr int kLineChars = 1024;

struct FlagName {
    u32 bit;
    const char* name;
};

constexpr FlagName kNames[] = {
    {ENGINEFLAG_VIEWPORTEFFECTS, "VEZUVO_FLAGS_VIEWPORTEFFECTS"},
    {ENGINEFLAG_MATERIALEFFECTS, "VEZUVO_FLAGS_MATERIALEFFECTS"},
    {ENGINEFLAG_ANTIALIASING, "VEZUVO_FLAGS_ANTIALIASING"},
    {ENGINEFLAG_ANISOTROPIC, "VEZUVO_FLAGS_ANISOTROPIC"},
    {ENGINEFLAG_HDRBLOOM, "VEZUVO_FLAGS_HDRBLOOM"},
    {ENGINEFLAG_FULLREFLECT, "VEZUVO_FLAGS_FULLREFLECT"},
    {ENGINEFLAG_DYNAMICCONTENT, "VEZUVO_FLAGS_DYNAMICCONTENT"},
    {ENGINEFLAG_CHANGEDYNAMICCONTENT, "VEZUVO_FLAGS_CHANGEDYNAMICCONTENT"},
};

u32 g_flags = 0;
i32 g_materialOffset = -1;

void* ZeroMaterialWord(void* material, i32 offset, i32) {
    std::memset(static_cast<u8*>(material) + offset, 0, sizeof(u32));
    return material;
}

void* KeepMaterialWord(void* material, i32, i32) { return material; }

void ApplyLine(const char* line) {
    // An empty line has no name at line + 1, which would lie past its terminator.
    if (!line[0]) return;
    for (const FlagName& f : kNames) {
        if (Str_EqualNoCase(line + 1, f.name)) {
            // From the defaults 2 | 64 = 66, "+VEZUVO_FLAGS_HDRBLOOM" gives 82 and the same name
            // with "-" gives 66 again.
            EngineFlags_Set(f.bit, line[0] != '-');
            return;
        }
    }
}

}  // namespace

void EngineFlags_Read() {
    g_materialOffset = MaterialRegisterPlugin(sizeof(u32), kMaterialPluginId, ZeroMaterialWord, KeepMaterialWord, nullptr);
    if (g_materialOffset < 0) g_materialOffset = -1;
    // Set before the file is opened, so a missing file leaves the defaults.
    g_flags = ENGINEFLAG_MATERIALEFFECTS | ENGINEFLAG_DYNAMICCONTENT;

    FILE* file = Win_fopen("Streams\\Flags.cfg", "r");
    if (!file) return;
    char line[kLineChars];
    bool continuation = false;  // the rest of a line longer than the buffer
    while (std::fgets(line, sizeof line, file)) {
        size_t length = std::strlen(line);
        bool complete = length && line[length - 1] == '\n';
        if (complete) line[length - 1] = '\0';
        // A line too long for the buffer arrives in pieces and is dropped whole: its first piece
        // has no newline and the later ones are continuations. The end-of-file test still accepts
        // a last line without a newline.
        if (!continuation && (complete || std::feof(file))) ApplyLine(line);
        continuation = !complete;
    }
    std::fclose(file);
}

void EngineFlags_Set(u32 bits, u32 on) { g_flags = Util_SetBits(g_flags, bits, on); }

u32 EngineFlags_Test(u32 bits) { return (g_flags & bits) != 0; }

i32 EngineFlags_GetMaterialOffset() { return g_materialOffset; }

u32 Util_SetBits(u32 value, u32 bits, u32 on) { return on ? value | bits : value & ~bits; }
