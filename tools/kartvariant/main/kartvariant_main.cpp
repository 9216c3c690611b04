// kartvariant CLASSES OUT_DIR CONFIG_DIR CLASS/KART.cfg...
// Writes the computer drivers' variant of each kart configuration (see
// tools/kartvariant/kartvariant.h) as OUT_DIR/CLASS/AI_KART.cfg, the class
// being the configuration's folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/kartvariant/kartvariant.h"

namespace fs = std::filesystem;

namespace {

// Takes the bytes unchanged. False means that the file did not open, and the error text is not
// touched, which main relies on to word its message.
bool Read(const fs::path& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Naming no kart is allowed: the class table is then read and checked, and nothing is written.
    if (argc < 4) {
        std::fprintf(stderr, "usage: kartvariant CLASSES OUT_DIR CONFIG_DIR CLASS/KART.cfg...\n");
        return 2;
    }
    std::string text, error;
    std::vector<ComputerClass> classes;
    if (!Read(argv[1], &text) || !KartVariant_ReadClasses(text, &classes, &error)) {
        // An empty error means that Read failed, since the parser sets a reason whenever it
        // returns false.
        std::fprintf(stderr, "kartvariant: %s: %s\n", argv[1], error.empty() ? "cannot be read" : error.c_str());
        return 1;
    }
    // The first failure stops the run, and variants written before it stay on disk.
    for (int i = 4; i < argc; ++i) {
        const fs::path relative = argv[i];
        // "50cc/Kart.cfg" gives the class "50cc" and the output name "AI_Kart.cfg". The class must
        // match the whole folder part, not just its last folder.
        const std::string className = relative.parent_path().generic_string();
        const ComputerClass* c = KartVariant_FindClass(classes, className);
        std::string kart, variant;
        if (c == nullptr) {
            std::fprintf(stderr, "kartvariant: %s: no class \"%s\" in %s\n", argv[i], className.c_str(), argv[1]);
            return 1;
        }
        // The error is still empty here on each round, because every path that sets it leaves
        // main.
        if (!Read(fs::path(argv[3]) / relative, &kart) || !KartVariant_Make(kart, *c, &variant, &error)) {
            std::fprintf(stderr, "kartvariant: %s: %s\n", argv[i], error.empty() ? "cannot be read" : error.c_str());
            return 1;
        }
        const fs::path output = fs::path(argv[2]) / className / ("AI_" + relative.filename().string());
        std::error_code ec;
        fs::create_directories(output.parent_path(), ec);
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out << variant;
        out.close();
        // This one test covers a folder that could not be created, a file that did not open and a
        // failed write, including the flush done by close.
        if (!out) {
            std::fprintf(stderr, "kartvariant: cannot write %s\n", output.string().c_str());
            return 1;
        }
    }
    return 0;
}
