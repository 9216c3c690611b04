// cfbc GAME_DIR DATA_DIR SOURCE...
// Compiles each configuration source (a path below DATA_DIR, or relative to
// it) into the data cache of the game folder, under the logical name that
// its path below DATA_DIR gives.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/cfbc/compile.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: cfbc GAME_DIR DATA_DIR SOURCE...\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const std::string gameDir = argv[1];
    const fs::path dataDir = fs::absolute(argv[2]).lexically_normal();
    for (int i = 3; i < argc; ++i) {
        fs::path source = argv[i];
        if (source.is_relative()) source = dataDir / source;
        const fs::path relative = source.lexically_normal().lexically_relative(dataDir);
        if (relative.empty() || *relative.begin() == "..") {
            std::fprintf(stderr, "%s: not below %s\n", argv[i], dataDir.c_str());
            return 1;
        }
        std::string error;
        if (!Cfbc_Compile(source.string(), Cfbc_LogicalName(relative.generic_string()), gameDir, &error)) {
            std::fprintf(stderr, "cfbc: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
