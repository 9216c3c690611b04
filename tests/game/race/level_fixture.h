#pragma once
// A temporary game folder with the engine's file system, frame nodes,
// configurations and scenes started, and the race set-up reset: for the
// level set-up and the in-game process. Track configurations are compiled
// from text; the sample tracks are taken from the built game folder.
#include <string>
#include <vector>

#include "base/types.h"
#include "os/win32/temp_folder.h"

class LevelTest : public TempFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The plug-ins the engine starts with (none unless a test needs one).
    using PluginAttach = i32 (*)();
    virtual PluginAttach EnginePlugins() { return nullptr; }

    // A track configuration at a logical name, from its "TrackConfig" keys.
    static void WriteTrackConfig(const std::string& logicalName, const std::string& keys);
    // A scene at a logical name from its items ("AddNullObject NAME" and a
    // position each), under an ambient light.
    struct Marker {
        std::string name;
        float x, y, z;
    };
    static void WriteScene(const std::string& logicalName, const std::vector<Marker>& markers);
    // The sample track NAME's scene and configuration, as the build made them.
    static void CopySampleTrack(const std::string& name);
};
