// Archives from arbitrary bytes: mounting either refuses them or gives a
// directory whose every name opens, reads, seeks and reads lines in bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/filesys.h"
#include "engine/core/wad.h"
#include "support/started_engine.h"

namespace {

const std::string& ArchivePath() {
    static const std::string path = "/tmp/orx-fuzz-wad-" + std::to_string(getpid()) + ".wad";
    return path;
}

void ReadEverything(const char* name, const char* mode) {
    void* file = Fs_Open(name, mode);
    if (!file) return;
    char buffer[64];
    while (Fs_Read(buffer, 3, 7, file) > 0) {
    }
    Fs_Seek(file, -5, 2);
    Fs_Seek(file, 1 << 30, 0);
    Fs_Read(buffer, 1, sizeof buffer, file);
    Fs_Seek(file, 0, 0);
    while (Fs_Gets(buffer, sizeof buffer, file)) {
    }
    Fs_Close(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = StartEngineAndFileSystem();
    if (!started) return 0;
    FILE* out = std::fopen(ArchivePath().c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    Wad_Init();
    if (Wad_Mount(ArchivePath().c_str(), 1)) {
        // The input's last bytes name a file too, so that the fuzzer can reach
        // names it wrote into the archive.
        const size_t tail = size < 24 ? size : 24;
        const std::string fromInput(reinterpret_cast<const char*>(data + size - tail), tail);
        for (const char* name : {"a", "A\\B", "x/y/z", "\\\\", fromInput.c_str()}) {
            ReadEverything(name, "rb");
            ReadEverything(name, "r");
        }
    }
    Wad_Shutdown();
    return 0;
}
