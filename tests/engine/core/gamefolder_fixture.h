#pragma once
// A temporary game folder that is the current folder for the test's length,
// with the rendering core started (its streams and file interface) and the
// engine's file system hooked in.
#include <string>

#include "os/win32/temp_folder.h"

class GameFolderTest : public TempFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Compiles data/<source> with the cfbc tool into this folder; the tool's
    // exit status and what it printed.
    static int RunCfbc(const std::string& dataDir, const std::string& source, std::string* output = nullptr);
    // The host path of a logical name's cache file ("Data/Cache/ff/hhhhhhhh.ext").
    static std::string CachePath(const std::string& logicalName, const char* extension);
};
