#pragma once
// A temporary game folder with the rendering core, the engine's file system,
// the data cache, frame nodes and the scene module started.
#include <string>

#include "os/win32/temp_folder.h"

struct FrameNode;

class SceneTest : public TempFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes scene text under Data/ at a logical name ("A\B.lws"), every
    // "\n" stored as CR LF, with the file's time set seconds from now.
    static void WriteScene(const std::string& logicalName, const std::string& text, int secondsFromNow = -10);
    // Copies a file of the source tree (below the project root) to a logical name.
    static void CopyScene(const std::string& sourcePath, const std::string& logicalName, int secondsFromNow = -10);
    // The host path below the temporary folder of a logical name's "lsf".
    static std::string CacheFile(const std::string& logicalName);
    static std::string HostPath(const std::string& logicalName);
    static void SetFileAge(const std::string& hostPath, int secondsFromNow);

    FrameNode* root = nullptr;
};
