/*
 * Brings the engine up and down around each test and gives tests small helpers for errors,
 * textures, module globals and memory streams. SetUp resets the shared accepting device and
 * installs it as the driver, then goes through init, attach, open and start, with RegisterPlugins
 * called between attach and open. NamedTexture becomes the texture read callback, so a read by
 * name yields a texture without a raster. TearDown undoes the steps in reverse.
 */
#pragma once
// The rendering engine started with the world library attached, on a device
// that accepts every request. Textures are "read" by name without files.
#include <gtest/gtest.h>

#include <vector>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/world.h"
#include "renderlib/world/worldids.h"
#include "support/started_engine.h"

inline ErrorRecord TakeError() {
    ErrorRecord error;
    ErrorGet(&error);
    return error;
}

inline Texture* NamedTexture(const char* name, const char* mask) {
    Texture* texture = TextureCreate(nullptr);
    TextureSetName(texture, name);
    TextureSetMaskName(texture, mask);
    return texture;
}

// Used entries of a free list.
inline int UsedEntries(FreeList* list) {
    int count = 0;
    // A lambda without captures converts to a plain function pointer, so the count travels through
    // the data argument.
    FreeListForAllUsed(list, [](void*, void* data) { ++*static_cast<int*>(data); }, &count);
    return count;
}

template <typename Globals>
Globals* WorldModuleGlobals(i32 moduleId) {
    return EngineModuleGlobals<Globals>(EngineGetPluginOffset(moduleId));
}

// Materials in use: none once everything made is released.
inline int LiveMaterials() {
    return UsedEntries(WorldModuleGlobals<MaterialGlobals>(MaterialModuleId)->materialFreeList);
}

// A read stream over bytes that the caller keeps alive.
class ByteStream {
public:
    explicit ByteStream(const std::vector<u8>& bytes)
        : block_{const_cast<u8*>(bytes.data()), bytes.size()},
          stream_(StreamOpen(StreamTypeMemory, StreamAccessRead, &block_)) {}
    ~ByteStream() { StreamClose(stream_, nullptr); }
    Stream* get() const { return stream_; }

private:
    // Declared before stream_ because members are initialised in declaration order and StreamOpen
    // takes this block's address.
    MemoryBlock block_;
    Stream* stream_;
};

class WorldEngine : public ::testing::Test {
protected:
    void SetUp() override {
        Device& device = AcceptingDevice();
        // The device is one static shared by the tests of a program, so values left by an earlier
        // test are wiped first.
        device = Device{};
        device.gammaCorrection = 1.0f;
        device.zBufferFar = 1.0f;
        device.system = AcceptEveryRequest;
        EngineSetDriver([]() -> Device* { return &AcceptingDevice(); }, nullptr);
        ASSERT_EQ(EngineInit(nullptr, 0, 0x300000), 1);
        ASSERT_EQ(WorldLibraryAttach(), 1);
        RegisterPlugins();
        static int window;
        const EngineOpenParams params{&window};
        ASSERT_EQ(EngineOpen(&params), 1);
        ASSERT_EQ(EngineStart(), 1);
        TextureSetReadCallBack(NamedTexture);
        TakeError();
    }
    void TearDown() override {
        EngineStop();
        EngineClose();
        EngineTerm();
        EngineSetDriver(nullptr, nullptr);
    }
    virtual void RegisterPlugins() {}
};

// Lets EXPECT_EQ compare two records by plug-in and code.
inline bool operator==(const ErrorRecord& a, const ErrorRecord& b) {
    return a.pluginID == b.pluginID && a.errorCode == b.errorCode;
}
