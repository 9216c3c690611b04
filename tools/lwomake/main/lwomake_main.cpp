// lwomake SOURCE OUTPUT
// Writes the object that the description SOURCE gives as the LightWave
// object file OUTPUT (its folders are made).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/lwomake/description.h"
#include "tools/lwomake/writer.h"

// Exit codes: 2 for a wrong argument count, 1 for a failure to read, parse or write, and 0 once
// the file is closed without error.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lwomake SOURCE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "lwomake: cannot read %s\n", argv[1]);
        return 1;
    }
    // The extra parentheses keep the first argument from being parsed as a parameter declaration,
    // which would turn the whole line into a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LwodObject object;
    LwodError error;
    if (!Lwod_Parse(text, &object, &error)) {
        std::fprintf(stderr, "%s:%u: %s\n", argv[1], error.line, error.reason.c_str());
        return 1;
    }
    const std::vector<u8> bytes = Lwod_Write(object);
    const std::filesystem::path output = argv[2];
    std::error_code ignored;
    // A bare file name has no folder to make. An error here isn't reported on its own: if the
    // folder is absent, opening the file fails and the check after close reports it.
    if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path(), ignored);
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "lwomake: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
