// wadmake FOLDER ARCHIVE
// Packs a game folder into a "WADH" archive; the folder's saves ("SaveGame")
// and the archive itself are left out.
#include <cstdio>
#include <string>

#include "tools/wadmake/wadmake.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wadmake FOLDER ARCHIVE\n");
        return 2;
    }
    std::string error;
    if (!WadMake_Pack(argv[1], argv[2], {"SaveGame"}, &error)) {
        std::fprintf(stderr, "wadmake: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
