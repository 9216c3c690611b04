#pragma once
// What the file-reading fuzz targets share: a folder of this process under
// /tmp made the current folder, the rendering engine started on a device
// that accepts every request (with the world library and its plug-ins
// attached), the engine's file system and data cache, and each input
// written to a file there.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/datacache.h"
#include "engine/core/filesys.h"
#include "renderlib/plugin/anisot/anisot.h"
#include "renderlib/plugin/collis/collis.h"
#include "renderlib/plugin/hanim/hanim.h"
#include "renderlib/plugin/matfx/matfx.h"
#include "renderlib/plugin/skin2/skin.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/tool/bmp/bmp.h"
#include "renderlib/tool/png/png.h"
#include "renderlib/world/world.h"
#include "support/started_engine.h"

// A small valid LightWave scene: one null object moving over 30 frames.
constexpr char kFuzzScene[] =
    "LWSC\r\n1\r\n\r\nFirstFrame 1\r\nLastFrame 30\r\n\r\nAddNullObject Marker\r\nShowObject 6 3\r\n"
    "ObjectMotion (unnamed)\r\n  9\r\n  2\r\n  0 0 0 0 0 0 1 1 1\r\n  0 0 0 0 0\r\n  1 2 3 0 0 0 1 1 1\r\n"
    "  30 0 0 0 0\r\nEndBehavior 1\r\n";

// Once per process; false when the engine does not start.
inline bool Fuzz_Start() {
    static const bool started = [] {
        const std::filesystem::path folder = "/tmp/orx-fuzz-" + std::to_string(getpid());
        std::filesystem::create_directories(folder / "Data");
        std::filesystem::current_path(folder);
        const auto attach = []() -> i32 {
            return WorldLibraryAttach() == 1 && SkinPluginAttach() == 1 && HAnimPluginAttach() == 1 &&
                           CollisionPluginAttach() == 1 && MatFXPluginAttach() == 1 && AnisotPluginAttach() == 1
                       ? 1
                       : 0;
        };
        if (!StartAcceptingEngine(attach)) return false;
        ImageRegisterFormat("bmp", BMPImageRead, BMPImageWrite);
        ImageRegisterFormat("png", PNGImageRead, PNGImageWrite);
        Fs_Init();
        Cache_Init(6);
        return true;
    }();
    return started;
}

// The host path of a logical name's file in the data cache.
inline std::string Fuzz_CacheFile(const char* name, const char* extension) {
    char path[260];
    Cache_MakePath(path, sizeof path, name, 1, "%s", extension);
    std::string host = path;
    for (char& c : host)
        if (c == '\\') c = '/';
    return host;
}

// The input as a host file (folders made as needed).
inline void Fuzz_WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    const std::filesystem::path p(path);
    std::error_code ignored;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ignored);
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
}
