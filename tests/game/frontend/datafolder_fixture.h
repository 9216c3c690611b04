#pragma once
// A temporary game folder, current for the test's length, with the engine's
// file system started: configuration text is compiled into it with cfbc and
// raw files are written under Data/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "context_fixture.h"
#include "engine/core/config.h"
#include "support/run_command.h"
#include "support/started_engine.h"
#include "support/temp_folder.h"

class DataFolderTest : public ContextTest, protected TempFolder {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        ASSERT_TRUE(EnterTempFolder("orx-frontend"));
        ASSERT_TRUE(StartEngineAndFileSystem());
        Cfg_Init();
    }
    void TearDown() override {
        StopEngineAndFileSystem();
        LeaveTempFolder();
        ContextTest::TearDown();
    }

    // Compiles configuration text under its logical name ("a/b.cfg" is "a\b.cfg").
    static void Config(const std::string& logicalName, const std::string& text) {
        const std::filesystem::path source = std::filesystem::path("src") / logicalName;
        std::filesystem::create_directories(source.parent_path());
        std::ofstream(source) << text;
        std::string output;
        ASSERT_EQ(RunCommand(std::string(ORX_CFBC) + " . src '" + logicalName + "'", &output), 0) << output;
    }
    // A raw file of the data folder.
    static void RawFile(const std::string& path, const std::string& text) {
        const std::filesystem::path host = std::filesystem::path("Data") / path;
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host) << text;
    }
};
