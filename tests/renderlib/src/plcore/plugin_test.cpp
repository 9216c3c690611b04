/*
 * Checks how a plug-in registry lays out extra data behind an object and runs the callbacks tied
 * to it. Each registration appends a range to the object's size and gives back its offset, so
 * objects must be created after the plug-ins they should hold. The template callbacks write their
 * calls to callLog, which the tests compare as a list of strings to prove order. The fixture only
 * initialises the engine, the state in which registration is allowed, and unwinding must put the
 * registry back to its first size.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../fakedevice.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/plugin.h"
#include "renderlib/src/plcore/pluginstream.h"

namespace {

// The object that the plug-ins extend. Both fields are written before construction in one test, to
// show that the constructors leave them alone; kind also serves as the answer of the size and
// rights callbacks.
struct Widget {
    void* owner;
    i32 kind;
};

// Shared by the callbacks of all tests, so SetUp clears it.
std::vector<std::string> callLog;
// Number of the plug-in whose constructor fails. 0 means none, because the plug-ins are numbered
// from 1.
i32 failingConstructor;

// Plug-in n logs its calls; its constructor fills its data with n.
template <int N>
void* Construct(void* object, i32 offset, i32 size) {
    // Logged before the failure check, so a failing constructor still shows up in the log.
    callLog.push_back("c" + std::to_string(N));
    if (failingConstructor == N) return nullptr;
    std::memset(static_cast<u8*>(object) + offset, N, static_cast<std::size_t>(size));
    return object;
}

template <int N>
void* Destruct(void* object, i32, i32) {
    callLog.push_back("d" + std::to_string(N));
    return object;
}

// Copies only the plug-in's own range; offset applies to source and destination alike, since both
// have the same layout.
template <int N>
void* Copy(void* destination, const void* source, i32 offset, i32 size) {
    callLog.push_back("k" + std::to_string(N));
    std::memcpy(static_cast<u8*>(destination) + offset, static_cast<const u8*>(source) + offset,
                static_cast<std::size_t>(size));
    return destination;
}

ErrorRecord TakeError() {
    ErrorRecord error;
    ErrorGet(&error);
    return error;
}

// The parameter is the flags value given to EngineInit, so each test runs once for every memory
// mode listed at the end.
class PluginRegistries : public ::testing::TestWithParam<u32> {
protected:
    void SetUp() override {
        FakeDeviceInstall();
        ASSERT_EQ(EngineInit(nullptr, GetParam(), 0), 1);
        callLog.clear();
        failingConstructor = 0;
    }
    void TearDown() override {
        EngineUnwind();
        // Unwinding must drop the plug-ins along with the space they added; otherwise a registry
        // that outlives the engine would grow with every new start.
        EXPECT_EQ(registry.sizeOfStruct, registry.origSizeOfStruct);
        EXPECT_EQ(registry.firstRegEntry, nullptr);
    }

    // Sizes 6, 12 and 3 are no multiples of 8, so the layout needs padding between the ranges.
    // Plug-in n has id 0x900 + n, and offsets[n - 1] holds its offset.
    void AddThree() {
        offsets[0] = PluginRegistryAddPlugin(&registry, 6, 0x901, Construct<1>, Destruct<1>, Copy<1>);
        offsets[1] = PluginRegistryAddPlugin(&registry, 12, 0x902, Construct<2>, Destruct<2>, Copy<2>);
        offsets[2] = PluginRegistryAddPlugin(&registry, 3, 0x903, Construct<3>, Destruct<3>, Copy<3>);
    }

    // An object of the registry's current size, exactly.
    u8* NewObject() {
        // Zeroed, so bytes that no constructor touched read as 0. Plug-ins added after this call
        // would lie beyond the end of the object.
        auto* object = static_cast<u8*>(std::calloc(1, static_cast<std::size_t>(registry.sizeOfStruct)));
        objects.push_back(object);
        return object;
    }

    PluginRegistry registry = PluginRegistryMake(static_cast<i32>(sizeof(Widget)));
    i32 offsets[3] = {};
    std::vector<u8*> objects;

    // The objects are freed here rather than in TearDown, so they are still there while the engine
    // unwinds.
    ~PluginRegistries() override {
        for (u8* object : objects) std::free(object);
    }
};

// Each size is rounded up to the alignment: 6 advances the end by 8, 1 by a whole word, and word +
// 1 by two words. A size of 0 takes no room but still gets a valid offset, the current end.
TEST_P(PluginRegistries, PlacesPluginDataAfterTheObject) {
    struct Case {
        i32 size;
        i32 advance;
    };
    const i32 word = PluginDataAlignment;
    const Case cases[] = {{6, 8}, {1, word}, {0, 0}, {16, 16}, {word + 1, 2 * word}};
    i32 expected = static_cast<i32>(sizeof(Widget));
    i32 id = 0x900;
    for (const Case& c : cases) {
        EXPECT_EQ(PluginRegistryAddPlugin(&registry, c.size, ++id, nullptr, nullptr, nullptr), expected) << c.size;
        expected += c.advance;
        EXPECT_EQ(registry.sizeOfStruct, expected) << c.size;
        // expected has already moved past this plug-in, so its own offset is one advance back.
        EXPECT_EQ(PluginRegistryGetPluginOffset(&registry, id), expected - c.advance);
    }
    EXPECT_EQ(PluginRegistryGetPluginOffset(&registry, 0x999), -1);
    EXPECT_EQ(TakeError().errorCode, ErrNoError);
}

// The second call asks for 32 bytes instead of 8, yet gives the first offset and leaves the size
// alone. A caller can therefore tell the refusal only by the error, not by the result.
TEST_P(PluginRegistries, RefusesASecondRegistrationOfAnId) {
    const i32 first = PluginRegistryAddPlugin(&registry, 8, 0x901, nullptr, nullptr, nullptr);
    const i32 size = registry.sizeOfStruct;
    EXPECT_EQ(PluginRegistryAddPlugin(&registry, 32, 0x901, nullptr, nullptr, nullptr), first);
    EXPECT_EQ(registry.sizeOfStruct, size);
    const ErrorRecord error = TakeError();
    EXPECT_EQ(error.pluginID, 0);
    EXPECT_EQ(error.errorCode, ErrPluginRefused);
}

TEST_P(PluginRegistries, KeepsWithinTheMaximumSize) {
    // Starts at 16 bytes with a limit of 32. The first 16 bytes fill it exactly, which is allowed;
    // one more byte is refused, and so is a negative size.
    PluginRegistry limited = PluginRegistryMake(16, 32);
    EXPECT_EQ(PluginRegistryAddPlugin(&limited, 16, 0x901, nullptr, nullptr, nullptr), 16);
    EXPECT_EQ(PluginRegistryAddPlugin(&limited, 1, 0x902, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(PluginRegistryAddPlugin(&limited, -4, 0x903, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(limited.sizeOfStruct, 32);
    // Must come before limited goes out of scope, because unwinding still reaches into it to reset
    // its size. TearDown then unwinds a second time.
    EngineUnwind();  // the registry lives only in this test
    EXPECT_EQ(limited.sizeOfStruct, 16);
}

TEST_P(PluginRegistries, ConstructsInOrderAndDestructsInReverse) {
    AddThree();
    u8* object = NewObject();
    EXPECT_EQ(PluginRegistryInitObject(&registry, object), &registry);
    EXPECT_EQ(PluginRegistryDeInitObject(&registry, object), &registry);
    EXPECT_EQ(callLog, (std::vector<std::string>{"c1", "c2", "c3", "d3", "d2", "d1"}));
}

// The plug-in that failed is not destructed itself: with 3 failing, only 2 and 1 are undone, in
// reverse. With 1 failing there is nothing to undo.
TEST_P(PluginRegistries, AFailedConstructorUndoesTheOnesBefore) {
    AddThree();
    failingConstructor = 3;
    EXPECT_EQ(PluginRegistryInitObject(&registry, NewObject()), nullptr);
    EXPECT_EQ(callLog, (std::vector<std::string>{"c1", "c2", "c3", "d2", "d1"}));
    callLog.clear();
    failingConstructor = 1;
    EXPECT_EQ(PluginRegistryInitObject(&registry, NewObject()), nullptr);
    EXPECT_EQ(callLog, (std::vector<std::string>{"c1"}));
}

TEST_P(PluginRegistries, KeepsEachPluginsDataApart) {
    AddThree();
    const i32 sizes[3] = {6, 12, 3};
    u8* object = NewObject();
    auto* widget = reinterpret_cast<Widget*>(object);
    widget->owner = object;
    widget->kind = 77;
    ASSERT_EQ(PluginRegistryInitObject(&registry, object), &registry);
    EXPECT_EQ(widget->owner, object);
    EXPECT_EQ(widget->kind, 77);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(offsets[p] % PluginDataAlignment, 0);
        EXPECT_LE(offsets[p] + sizes[p], registry.sizeOfStruct);
        // Constructor n filled its range with n, so a range that overlapped a later one would show
        // the later number here.
        for (i32 b = 0; b < sizes[p]; ++b) EXPECT_EQ(object[offsets[p] + b], p + 1) << p << ":" << b;
    }
}

TEST_P(PluginRegistries, CopiesEveryPluginsDataInOrder) {
    AddThree();
    PluginRegistryAddPlugin(&registry, 4, 0x904, nullptr, nullptr, nullptr);  // default copy does nothing
    u8* source = NewObject();
    u8* destination = NewObject();
    ASSERT_EQ(PluginRegistryInitObject(&registry, source), &registry);
    callLog.clear();
    // The destination was never constructed; copying runs the copy callbacks alone, in order of
    // registration.
    EXPECT_EQ(PluginRegistryCopyObject(&registry, destination, source), &registry);
    EXPECT_EQ(callLog, (std::vector<std::string>{"k1", "k2", "k3"}));
    EXPECT_EQ(std::memcmp(destination + offsets[1], source + offsets[1], 12), 0);
    EXPECT_EQ(destination[PluginRegistryGetPluginOffset(&registry, 0x904)], 0);
}

TEST_P(PluginRegistries, RefusesRegistrationWhileAnEngineIsOpen) {
    // Only its address matters, as the window handle.
    static int window;
    const EngineOpenParams params{&window};
    PluginRegistryAddPlugin(&registry, 8, 0x901, nullptr, nullptr, nullptr);
    const i32 size = registry.sizeOfStruct;
    ASSERT_EQ(EngineOpen(&params), 1);
    ASSERT_EQ(EngineStart(), 1);
    EXPECT_EQ(PluginRegistryAddPlugin(&registry, 8, 0x902, nullptr, nullptr, nullptr), -1);
    // The engine's own registry is closed to new plug-ins as well.
    EXPECT_EQ(EngineRegisterPlugin(8, 0x7001, nullptr, nullptr), -1);
    EXPECT_EQ(TakeError().errorCode, ErrPluginRefused);
    EXPECT_EQ(registry.sizeOfStruct, size);
    ASSERT_EQ(EngineStop(), 1);
    ASSERT_EQ(EngineClose(), 1);
    // Once the engine is closed, registration works again and the new data lies behind what was
    // there before.
    EXPECT_GE(PluginRegistryAddPlugin(&registry, 8, 0x902, nullptr, nullptr, nullptr), size);
}

TEST_P(PluginRegistries, RefusesRegistrationBeforeTheModuleIsOpen) {
    // Takes back the EngineInit of SetUp, so the registry meets an engine that is not initialised.
    EngineUnwind();
    EXPECT_EQ(PluginRegistryAddPlugin(&registry, 8, 0x901, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(registry.sizeOfStruct, registry.origSizeOfStruct);
}

Stream* ReadNothing(Stream* stream, i32, void*, i32, i32) { return stream; }
Stream* WriteNothing(Stream* stream, i32, const void*, i32, i32) { return stream; }
// Takes the size from the object, so the test can change it between calls without registering
// again.
i32 SizeFromObject(const void* object, i32, i32) { return static_cast<const Widget*>(object)->kind; }
i32 SizeTen(const void*, i32, i32) { return 10; }

TEST_P(PluginRegistries, SumsTheSizesOfThePluginChunks) {
    AddThree();
    EXPECT_EQ(PluginRegistryAddPluginStream(&registry, 0x999, ReadNothing, WriteNothing, SizeTen), -1);
    EXPECT_EQ(PluginRegistryAddPluginStream(&registry, 0x901, ReadNothing, WriteNothing, SizeFromObject),
              offsets[0]);
    EXPECT_EQ(PluginRegistryAddPluginStream(&registry, 0x902, ReadNothing, WriteNothing, SizeTen), offsets[1]);
    // A size without a writer would announce a chunk that is never written.
    EXPECT_EQ(PluginRegistryAddPluginStream(&registry, 0x903, ReadNothing, nullptr, SizeTen), offsets[2]);

    Widget widget{nullptr, 20};
    // Each chunk counts its 12-byte header and its data: 32 for the first plug-in and 22 for the
    // second. The third adds nothing.
    EXPECT_EQ(PluginRegistryGetPluginDataSize(&registry, &widget), (12 + 20) + (12 + 10));
    widget.kind = 0;
    EXPECT_EQ(PluginRegistryGetPluginDataSize(&registry, &widget), 12 + 10);
    // A size of zero or less leaves out the whole chunk, header included, so a negative size
    // doesn't shrink the sum.
    widget.kind = -5;
    EXPECT_EQ(PluginRegistryGetPluginDataSize(&registry, &widget), 12 + 10);
}

// Keeps the last extraData, to show that it reaches the callback unchanged.
u32 rightsData;
i32 Rights(void* object, i32, i32, u32 extraData) {
    rightsData = extraData;
    return static_cast<Widget*>(object)->kind;
}
i32 Always(void*, i32, i32) { return 1; }

TEST_P(PluginRegistries, InvokesRightsCallbacks) {
    AddThree();
    EXPECT_EQ(PluginRegistrySetStreamRightsCallBack(&registry, 0x902, Rights), offsets[1]);
    EXPECT_EQ(PluginRegistrySetStreamRightsCallBack(&registry, 0x999, Rights), -1);
    EXPECT_EQ(PluginRegistrySetStreamAlwaysCallBack(&registry, 0x903, Always), offsets[2]);
    EXPECT_EQ(PluginRegistrySetStreamAlwaysCallBack(&registry, 0x999, Always), -1);
    // Nothing in this test runs the always callback, so its slot is checked directly.
    EXPECT_EQ(PluginRegistryFindEntry(&registry, 0x903)->alwaysCB, Always);

    Widget widget{nullptr, 1};
    EXPECT_EQ(PluginRegistryInvokeRights(&registry, 0x902, &widget, 0xCAFE), &registry);
    EXPECT_EQ(rightsData, 0xCAFEu);
    EXPECT_EQ(PluginRegistryInvokeRights(&registry, 0x901, &widget, 0), nullptr);  // no rights callback
    EXPECT_EQ(PluginRegistryInvokeRights(&registry, 0x999, &widget, 0), nullptr);
    // A callback that answers 0 gives the same null as a missing callback or an unknown id.
    widget.kind = 0;
    EXPECT_EQ(PluginRegistryInvokeRights(&registry, 0x902, &widget, 0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(PooledAndPlainMemory, PluginRegistries, ::testing::Values(0u, EngineInitPlainMemory));

}  // namespace
