// atfmake DESCRIPTION GAME_DIR LOGICAL_NAME
// Writes the animation set a description gives (see tools/atfmake/atfset.h)
// as the "atf" file of LOGICAL_NAME in the game folder's data cache.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/atfmake/atfset.h"

// Exits with 2 for wrong usage and 1 for a failure. The description is parsed in full before the
// output is opened, so an error in it leaves an existing file untouched.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: atfmake DESCRIPTION GAME_DIR LOGICAL_NAME\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "atfmake: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    AtfSet set;
    std::string error;
    if (!AtfSet_Parse(text.str(), &set, &error)) {
        std::fprintf(stderr, "atfmake: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string output = AtfSet_OutputPath(argv[2], argv[3]);
    std::error_code ec;
    // The error code keeps this call from throwing; a folder that could not be made shows up when
    // the file does not open.
    if (!output.empty()) std::filesystem::create_directories(std::filesystem::path(output).parent_path(), ec);
    const std::vector<u8> bytes = AtfSet_Encode(set);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error is already in the stream state when it is
    // tested below.
    out.close();
    if (output.empty() || !out) {
        std::fprintf(stderr, "atfmake: cannot write the set %s\n", argv[3]);
        return 1;
    }
    return 0;
}
