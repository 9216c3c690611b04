/*
 * Brings the engine up inside the temporary folder and takes it down before the folder's own
 * cleanup, and runs the tool that fills the cache.
 */
#include "gamefolder_fixture.h"

#include "engine/core/datacache.h"
#include "support/run_command.h"
#include "support/started_engine.h"

void GameFolderTest::SetUp() {
    TempFolderTest::SetUp();
    ASSERT_TRUE(StartEngineAndFileSystem());
}

void GameFolderTest::TearDown() {
    StopEngineAndFileSystem();
    TempFolderTest::TearDown();
}

int GameFolderTest::RunCfbc(const std::string& dataDir, const std::string& source, std::string* output) {
    std::string text;
    const int status = RunCommand(std::string(ORX_CFBC) + " . '" + dataDir + "' '" + source + "'", &text);
    if (output) *output = text;
    return status;
}

std::string GameFolderTest::CachePath(const std::string& logicalName, const char* extension) {
    char path[256];
    // The 1 adds the Data prefix.
    Cache_MakePath(path, sizeof(path), logicalName.c_str(), 1, "%s", extension);
    std::string host = path;
    // Host calls need forward slashes, as in "Data/Cache/36/d8a67ae9.cfb".
    for (char& c : host)
        if (c == '\\') c = '/';
    return host;
}
