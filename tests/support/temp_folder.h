#pragma once
// A fresh folder under /tmp that is the current folder between
// EnterTempFolder and LeaveTempFolder, which removes it with all it holds.
#include <stdlib.h>

#include <filesystem>
#include <string>

class TempFolder {
protected:
    // The folder is "/tmp/<prefix>-XXXXXX"; false when it cannot be made.
    bool EnterTempFolder(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data())) return false;
        root_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
        return true;
    }
    void LeaveTempFolder() {
        if (root_.empty()) return;
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(root_);
        root_.clear();
    }

    std::filesystem::path root_;
    std::filesystem::path previous_;
};
