/*
 * Gives each test a throwaway game folder under /tmp, filled with the arm's models, the sounds and
 * the textures. SetUp makes it the working directory and compiles the sample set into it before
 * the engine modules start, because WriteSet and the tests use paths relative to that directory.
 * LoadWaver then loads the compiled set under the root node. TearDown stops the modules, goes back
 * to the built game folder and deletes the temporary one.
 */
#include "anim_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "engine/assets/lwobject.h"
#include "engine/assets/mesh.h"
#include "engine/assets/skinweights.h"
#include "engine/core/datacache.h"
#include "engine/objects/framenode.h"
#include "engine/platform/sound.h"
#include "os/win32/clock.h"
#include "renderlib/plugin/hanim/hanim.h"
#include "renderlib/plugin/skin2/skin.h"
#include "tools/atfmake/atfset.h"
#include "support/game_folder.h"

namespace fs = std::filesystem;

void AnimSet::AttachPlugins() {
    DrawTest::AttachPlugins();
    ASSERT_EQ(SkinPluginAttach(), 1);
    ASSERT_EQ(HAnimPluginAttach(), 1);
}

void AnimSet::SetUp() {
    DrawTest::SetUp();
    // A fatal assertion returns only from the function it stands in, so a failed base set-up has
    // to be noticed here.
    if (HasFatalFailure()) return;
    const fs::path game = fs::current_path();
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/orx-anim-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    for (const char* part : {"Data/Models/Waver", "Data/Sounds", "Data/Textures"}) {
        CopyGameFolder(game / part, folder / part);
    }
    fs::current_path(folder);
    ASSERT_TRUE(WriteSet("Models\\Waver\\WaverANIM", ReadText(ORX_SOURCE_DIR "/data/Models/Waver/WaverANIM.atfd")));
    setenv("ORX_AUDIO", "null", 1);
    Os_ClockSetFixedStep(1.0 / 60.0);  // no sound plays out while the test runs
    Sound_Init();
    Cache_Init(6);
    LwoObject_Init();
    Mesh_Init();
    Scene_Init();
    SkinWeights_Init();
    AnimInstance_Init();
    root = FrameNode_Create(nullptr);
}

void AnimSet::TearDown() {
    // Users go before what they use: instances hold scenes, and the scenes' nodes hold meshes.
    AnimInstance_FreeAll();
    Scene_Shutdown();
    Mesh_Shutdown();
    SkinWeights_Shutdown();
    Sound_Shutdown();
    Os_ClockReadEnvironment();
    if (!folder.empty()) {
        // The next test's SetUp copies from the current directory, so it must be the game folder
        // again.
        fs::current_path(ORX_BINARY_DIR "/game");
        fs::remove_all(folder);
    }
    DrawTest::TearDown();
}

std::string AnimSet::ReadText(const std::string& path) {
    std::ifstream in(path);
    // Stream buffer iterators keep all whitespace; a file that cannot be opened gives an empty
    // string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool AnimSet::WriteSet(const std::string& logicalName, const std::string& description) {
    AtfSet set;
    std::string error;
    if (!AtfSet_Parse(description, &set, &error)) return false;
    const std::string path = AtfSet_OutputPath(fs::current_path().string(), logicalName);
    // Opening an output stream creates the file but not its folders.
    fs::create_directories(fs::path(path).parent_path());
    const std::vector<u8> bytes = AtfSet_Encode(set);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return true;
}

// The name and the suffix join to the "WaverANIM" that SetUp compiled.
AnimInstance* AnimSet::LoadWaver() { return AnimInstance_Load("Models\\Waver\\Waver", "ANIM", root, nullptr); }
