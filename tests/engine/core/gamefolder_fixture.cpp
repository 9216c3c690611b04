#include "gamefolder_fixture.h"

#include <cstdio>

#include "engine/core/datacache.h"
#include "engine/core/filesys.h"
#include "renderlib/src/engine.h"

namespace {

Device device{};

i32 AcceptEveryRequest(i32 request, void* out, void* /*inOut*/, i32 integer) {
    if (request == DeviceRequestRegister) *static_cast<Device*>(out) = device;
    if (request == DeviceRequestStandardFunctions) {
        auto* table = static_cast<DeviceStandardFunctions*>(out);
        for (i32 i = 0; i < integer; ++i) table->function[i] = [](void*, void*, i32) -> i32 { return 1; };
    }
    return 1;
}

Device* GetDevice() { return &device; }

int window;

}  // namespace

void GameFolderTest::SetUp() {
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
}

void GameFolderTest::TearDown() {
    Fs_Shutdown();
    EngineStop();
    EngineClose();
    EngineTerm();
    EngineSetDriver(nullptr, nullptr);
    TempFolderTest::TearDown();
}

int GameFolderTest::RunCfbc(const std::string& dataDir, const std::string& source, std::string* output) {
    const std::string command = std::string(ORX_CFBC) + " . '" + dataDir + "' '" + source + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), pipe)) text += buffer;
    if (output) *output = text;
    return pclose(pipe);
}

std::string GameFolderTest::CachePath(const std::string& logicalName, const char* extension) {
    char path[256];
    Cache_MakePath(path, sizeof(path), logicalName.c_str(), 1, "%s", extension);
    std::string host = path;
    for (char& c : host)
        if (c == '\\') c = '/';
    return host;
}
