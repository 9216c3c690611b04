#pragma once
// A fresh temporary folder that is the current folder for the test's length.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

class TempFolderTest : public ::testing::Test, protected TempFolder {
protected:
    void SetUp() override { ASSERT_TRUE(EnterTempFolder("orx-win32")); }
    void TearDown() override { LeaveTempFolder(); }

    // Creates a file (and its folders) under the temporary folder.
    static void MakeFile(const std::string& hostPath, const std::string& contents) {
        std::filesystem::path p(hostPath);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream(hostPath, std::ios::binary) << contents;
    }
    static std::string HostContents(const std::string& hostPath) {
        std::ifstream in(hostPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
