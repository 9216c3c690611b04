#pragma once
// A fresh temporary folder that is the current folder for the test's length.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orx-win32-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(root_);
    }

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

    std::filesystem::path root_;
    std::filesystem::path previous_;
};
