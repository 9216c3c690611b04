/*
 * Starts the engine parts that scene tests need, in the order they build on one another, and stops
 * them in reverse. The file helpers turn logical names into host paths under Data/ and stamp files
 * with a chosen time, because the age of a text against its cache file decides which of them is
 * loaded.
 */
#include "scene_fixture.h"

#include <chrono>
#include <filesystem>

#include "engine/core/datacache.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene.h"
#include "support/started_engine.h"

void SceneTest::SetUp() {
    TempFolderTest::SetUp();
    ASSERT_TRUE(StartEngineAndFileSystem());
    Cache_Init(0);  // one cache folder keeps the set-up quick
    FrameNode_Init();
    Scene_Init();
    root = FrameNode_Create(nullptr);
}

void SceneTest::TearDown() {
    // Scenes go first because they hold frame nodes.
    Scene_Shutdown();
    FrameNode_Shutdown();
    StopEngineAndFileSystem();
    TempFolderTest::TearDown();
}

std::string SceneTest::HostPath(const std::string& logicalName) {
    std::string host = "Data/" + logicalName;
    for (char& c : host)
        if (c == '\\') c = '/';
    return host;
}

void SceneTest::SetFileAge(const std::string& hostPath, int secondsFromNow) {
    std::filesystem::last_write_time(hostPath,
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(secondsFromNow));
}

void SceneTest::WriteScene(const std::string& logicalName, const std::string& text, int secondsFromNow) {
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    MakeFile(HostPath(logicalName), crlf);
    // Writing the file sets its time to now, so the age has to be set afterwards.
    SetFileAge(HostPath(logicalName), secondsFromNow);
}

void SceneTest::CopyScene(const std::string& sourcePath, const std::string& logicalName, int secondsFromNow) {
    // The text keeps the line ends it has in the source tree.
    MakeFile(HostPath(logicalName), HostContents(std::string(ORX_SOURCE_DIR) + "/" + sourcePath));
    SetFileAge(HostPath(logicalName), secondsFromNow);
}

std::string SceneTest::CacheFile(const std::string& logicalName) {
    char path[256];
    Cache_MakePath(path, sizeof(path), logicalName.c_str(), 1, "lsf");
    std::string host = path;
    for (char& c : host)
        if (c == '\\') c = '/';
    return host;
}
