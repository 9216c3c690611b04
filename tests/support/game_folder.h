#pragma once
// Copies the built game folder (or a part of it) for a test to use. Other
// tests run the game in the built folder at the same time, and its data
// cache writes each copy under a temporary name ending in '~' and renames it:
// such files are left out, and a file listed but gone before it is copied is
// passed over (a game run remakes any cache copy it misses).
#include <filesystem>
#include <system_error>

inline void CopyGameFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory()) {
            fs::create_directories(target);
            continue;
        }
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name.back() == '~') continue;
        std::error_code error;
        fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, error);
        if (error && fs::exists(entry.path())) throw fs::filesystem_error("cannot copy", entry.path(), target, error);
    }
}
