#include "scene_fixture.h"

#include <chrono>
#include <filesystem>

#include "engine/core/datacache.h"
#include "engine/core/filesys.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene.h"
#include "renderlib/src/engine.h"

namespace {

Device device{};
int window;

i32 AcceptEveryRequest(i32 request, void* out, void* /*inOut*/, i32 integer) {
    if (request == DeviceRequestRegister) *static_cast<Device*>(out) = device;
    if (request == DeviceRequestStandardFunctions) {
        auto* table = static_cast<DeviceStandardFunctions*>(out);
        for (i32 i = 0; i < integer; ++i) table->function[i] = [](void*, void*, i32) -> i32 { return 1; };
    }
    return 1;
}

Device* GetDevice() { return &device; }

}  // namespace

void SceneTest::SetUp() {
    TempFolderTest::SetUp();
    device = Device{};
    device.gammaCorrection = 1.0f;
    device.zBufferFar = 1.0f;
    device.system = AcceptEveryRequest;
    EngineSetDriver(GetDevice, nullptr);
    const EngineOpenParams params{&window};
    ASSERT_EQ(EngineInit(nullptr, 0, 0x300000), 1);
    ASSERT_EQ(EngineOpen(&params), 1);
    ASSERT_EQ(EngineStart(), 1);
    Fs_Init();
    Cache_Init(0);  // one cache folder keeps the set-up quick
    FrameNode_Init();
    Scene_Init();
    root = FrameNode_Create(nullptr);
}

void SceneTest::TearDown() {
    Scene_Shutdown();
    FrameNode_Shutdown();
    Fs_Shutdown();
    EngineStop();
    EngineClose();
    EngineTerm();
    EngineSetDriver(nullptr, nullptr);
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
    SetFileAge(HostPath(logicalName), secondsFromNow);
}

void SceneTest::CopyScene(const std::string& sourcePath, const std::string& logicalName, int secondsFromNow) {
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
