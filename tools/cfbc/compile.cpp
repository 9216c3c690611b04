/*
 * Compiles one text configuration into a record file in the data cache of a game folder. The
 * source is read whole and parsed before the output file is opened, so text that does not parse
 * leaves an earlier output as it was. Each failing step puts a message that starts with the source
 * path in the caller's string and returns false.
 */
#include "tools/cfbc/compile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/datacache.h"
#include "os/win32/path.h"
#include "tools/cfbc/cfbrecord.h"
#include "tools/cfbc/cfgtext.h"

std::string Cfbc_LogicalName(const std::string& relativePath) {
    std::string name = relativePath;
    for (char& c : name)
        if (c == '/') c = '\\';
    return name;
}

// Either step failing gives an empty string, which Cfbc_Compile tests before it creates folders or
// opens the output.
std::string Cfbc_OutputPath(const std::string& gameDir, const std::string& logicalName) {
    char cachePath[256];
    if (!Cache_MakePath(cachePath, sizeof(cachePath), logicalName.c_str(), 1, "cfb")) return {};
    const std::string winPath = gameDir + "\\" + cachePath;
    char hostPath[4096];
    if (!Os_ResolvePath(winPath.c_str(), hostPath, sizeof(hostPath))) return {};
    return hostPath;
}

bool Cfbc_Compile(const std::string& sourcePath, const std::string& logicalName, const std::string& gameDir,
                  std::string* error) {
    std::error_code ec;
    std::ifstream in(sourcePath, std::ios::binary);
    // On some platforms a folder opens as a stream without an error, so the kind of path is tested
    // as well.
    if (!in.is_open() || !std::filesystem::is_regular_file(sourcePath, ec)) {
        *error = sourcePath + ": cannot be read";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        *error = sourcePath + ": cannot be read";
        return false;
    }
    std::vector<CfgTextNode> nodes;
    CfgTextError parseError{};
    if (!CfgText_Parse(text, &nodes, &parseError)) {
        *error = sourcePath + ":" + std::to_string(parseError.line) + ": " + parseError.reason;
        return false;
    }
    const std::string outputPath = Cfbc_OutputPath(gameDir, logicalName);
    if (outputPath.empty()) {
        *error = sourcePath + ": the output path is too long";
        return false;
    }
    // The result in ec is not looked at: without its folder the output file does not open, and the
    // test after the write reports that.
    std::filesystem::create_directories(std::filesystem::path(outputPath).parent_path(), ec);
    const std::vector<u8> records = Cfb_Encode(nodes);
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size()));
    // Closing flushes the buffer, so a write that fails late still sets the stream's state before
    // it is tested.
    out.close();
    if (!out) {
        *error = sourcePath + ": cannot write " + outputPath;
        return false;
    }
    return true;
}
