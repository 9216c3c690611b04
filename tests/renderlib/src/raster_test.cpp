/*
 * Checks that the raster functions turn their arguments into the right device calls and handle the
 * answers, refusals included. The fixture starts the engine, then overwrites its standard-function
 * table with slots that all lead to Answer, which logs the call in the global table and plays a
 * simple device. Tests call the public functions, then compare the last logged call and the
 * raster's fields. Putting a function number in table.failing makes the device refuse it from then
 * on.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "imagefiles.h"
#include "renderlib/src/imageraster.h"
#include "renderlib/src/raster.h"

namespace {

// One logged device call. The defaulted comparison lets a test check all four fields with a single
// EXPECT_EQ.
struct Call {
    i32 function;
    void* out;
    void* inOut;
    i32 integer;
    bool operator==(const Call&) const = default;
};

// A device standard-function table that records its calls and answers like a
// simple device.
struct FakeTable {
    std::vector<Call> calls;
    // Function numbers that are answered with 0. Tests assign a whole new set, which drops the
    // earlier entries.
    std::set<i32> failing;
    // Only the addresses of the two buffers matter: a lock must hand back exactly this pointer.
    u8 pixels[64] = {};
    u8 palette[1024] = {};
    i32 levels = 5;
    RasterRect rect{};  // of the last render
} table;

// The call is logged before the failure check, so refused calls appear in the log too. Functions
// without a case of their own simply succeed.
i32 Answer(i32 function, void* out, void* inOut, i32 integer) {
    table.calls.push_back({function, out, inOut, integer});
    if (table.failing.count(function)) return 0;
    switch (function) {
    // Unpacks the packed format word: 0x8504 gives type 4 from the low bits, no flags from 0xF8,
    // and format 0x85 from the second byte. The stride is in bytes, so 16 pixels of 32 bits give
    // 64.
    case StdFuncRasterCreate: {
        auto* raster = static_cast<Raster*>(inOut);
        raster->type = static_cast<u8>(integer & RasterTypeMask);
        raster->flags = static_cast<u8>(integer & 0xF8);
        raster->format = static_cast<u8>(integer >> 8);
        raster->stride = raster->width * raster->depth / 8;
        return 1;
    }
    // Here out is the sub-raster and inOut its parent. Stride and depth must come from the parent,
    // because a sub-raster created with size and depth 0 has no useful values of its own.
    case StdFuncRasterSubRaster: {
        auto* sub = static_cast<Raster*>(out);
        const auto* parent = static_cast<const Raster*>(inOut);
        sub->stride = parent->stride;
        sub->depth = parent->depth;
        return 1;
    }
    case StdFuncRasterLock:
        *static_cast<u8**>(out) = table.pixels;
        return 1;
    case StdFuncRasterLockPalette:
        *static_cast<u8**>(out) = table.palette;
        // The bits set here must be gone after RasterUnlockPalette. The fake unlock does not touch
        // them, so clearing them is up to the core.
        static_cast<Raster*>(inOut)->privateFlags |= 0x18;
        return 1;
    case StdFuncRasterNumLevels:
        *static_cast<i32*>(out) = table.levels;
        return 1;
    case StdFuncRasterRender:
    case StdFuncRasterRenderScaled:
        // Copied by value, since the caller's rectangle need not outlive the call.
        table.rect = *static_cast<const RasterRect*>(inOut);
        return 1;
    // Answers through the fields of a scratch raster. Doubling the image size lets a test tell the
    // device's answer from the image's own measurements.
    case StdFuncImageFindRasterFormat: {
        auto* scratch = static_cast<Raster*>(out);
        const auto* image = static_cast<const Image*>(inOut);
        scratch->width = image->width * 2;
        scratch->height = image->height * 2;
        scratch->depth = 32;
        scratch->format = 0x85;
        scratch->type = static_cast<u8>(integer);
        return 1;
    }
    default:
        return 1;
    }
}

// A table entry is a plain function pointer and is not told its own index, so each index gets its
// own instantiation that passes N on to Answer.
template <i32 N>
i32 Slot(void* out, void* inOut, i32 integer) {
    return Answer(N, out, inOut, integer);
}

// The fold expression assigns one Slot per index, replacing the whole range of standard functions
// in the running engine.
template <i32... N>
void InstallTable(std::integer_sequence<i32, N...>) {
    ((engineInstance->stdFunc.function[N] = Slot<N>), ...);
}

// Counts of plug-in constructor and destructor runs, zeroed by the fixture before each test.
i32 constructed = 0;
i32 destructed = 0;
void* Construct(void* object, i32, i32) {
    ++constructed;
    return object;
}
void* Destruct(void* object, i32, i32) {
    ++destructed;
    return object;
}

class Rasters : public StartedEngine {
protected:
    void RegisterPlugins() override { RasterRegisterPlugin(8, 0x40C, Construct, Destruct, nullptr); }
    // The order matters. The base class registers the plug-in and starts the engine first; only
    // then are the log and counters cleared and the table replaced. Device calls and rasters made
    // during the start therefore don't count in a test.
    void SetUp() override {
        StartedEngine::SetUp();
        table = FakeTable{};
        constructed = destructed = 0;
        InstallTable(std::make_integer_sequence<i32, DeviceNumStandardFunctions>{});
    }
    std::vector<i32> Functions() const {
        std::vector<i32> functions;
        for (const Call& call : table.calls) functions.push_back(call.function);
        return functions;
    }
};

TEST_F(Rasters, CreateAsksTheDeviceThenRunsPluginConstructors) {
    Raster* raster = RasterCreate(16, 8, 32, RasterTypeTexture | RasterFormat8888 | RasterFormatMipmap);
    ASSERT_NE(raster, nullptr);
    ASSERT_EQ(table.calls.size(), 1u);
    // The type, pixel format and mipmap bit travel as one word, and the new raster goes in the
    // inOut position.
    EXPECT_EQ(table.calls[0], (Call{StdFuncRasterCreate, nullptr, raster, 0x8504}));
    // A raster that is nobody's sub-raster is its own parent.
    EXPECT_EQ(raster->parent, raster);
    EXPECT_EQ(raster->width, 16);
    EXPECT_EQ(raster->height, 8);
    EXPECT_EQ(raster->depth, 32);
    EXPECT_EQ(raster->stride, 64);
    EXPECT_EQ(raster->type, RasterTypeTexture);
    EXPECT_EQ(raster->format, 0x85);
    EXPECT_EQ(raster->pixels, nullptr);
    EXPECT_EQ(raster->offsetX, 0);
    EXPECT_EQ(constructed, 1);

    ASSERT_EQ(RasterDestroy(raster), 1);
    EXPECT_EQ(destructed, 1);
    EXPECT_EQ(table.calls.back(), (Call{StdFuncRasterDestroy, nullptr, raster, 0}));

    // When the device refuses, RasterCreate returns null and the plug-in constructor must not run,
    // so the count stays at 1.
    table.failing = {StdFuncRasterCreate};
    EXPECT_EQ(RasterCreate(4, 4, 32, RasterTypeNormal), nullptr);
    EXPECT_EQ(constructed, 1);
}

TEST_F(Rasters, SubRastersTakeTheirParentsRectangle) {
    Raster* parent = RasterCreate(64, 64, 32, RasterTypeCamera);
    // Created without pixels, which is what allows these two to become sub-rasters.
    Raster* middle = RasterCreate(0, 0, 0, RasterTypeCamera | RasterDontAllocate);
    Raster* inner = RasterCreate(0, 0, 0, RasterTypeCamera | RasterDontAllocate);
    const RasterRect outerRect{8, 4, 32, 32};
    ASSERT_EQ(RasterSubRaster(middle, parent, &outerRect), middle);
    EXPECT_EQ(table.calls.back(), (Call{StdFuncRasterSubRaster, middle, parent, 0}));
    const RasterRect innerRect{2, 3, 5, 6};
    ASSERT_EQ(RasterSubRaster(inner, middle, &innerRect), inner);
    // Nesting is flattened: the parent is the outermost raster, not middle, and the offsets add up
    // to 8 + 2 = 10 and 4 + 3 = 7. The stride stays that of the full 64-pixel row, 64 * 32 / 8 =
    // 256.
    EXPECT_EQ(inner->parent, parent);
    EXPECT_EQ(inner->offsetX, 10);
    EXPECT_EQ(inner->offsetY, 7);
    EXPECT_EQ(inner->width, 5);
    EXPECT_EQ(inner->height, 6);
    EXPECT_EQ(inner->stride, 256);

    // A raster with pixels of its own cannot become a sub-raster.
    Raster* own = RasterCreate(4, 4, 32, RasterTypeNormal);
    // An unchanged call count shows that the refusal comes before the device is asked, and the
    // checks after it that the raster keeps its own parent, size and offset.
    const std::size_t calls = table.calls.size();
    EXPECT_EQ(RasterSubRaster(own, parent, &innerRect), nullptr);
    EXPECT_EQ(table.calls.size(), calls);
    EXPECT_EQ(own->parent, own);
    EXPECT_EQ(own->width, 4);
    EXPECT_EQ(own->offsetX, 0);

    for (Raster* raster : {inner, middle, parent, own}) RasterDestroy(raster);
}

TEST_F(Rasters, LocksGoThroughTheDevice) {
    Raster* raster = RasterCreate(4, 4, 32, RasterTypeTexture);
    EXPECT_EQ(RasterLock(raster, 2, RasterLockRead | RasterLockWrite), table.pixels);
    // The level sits above the lock flags: 2 << 8 with read and write gives 0x203. The out pointer
    // is internal to RasterLock, so it is compared with itself and only the other fields are
    // tested.
    EXPECT_EQ(table.calls.back(), (Call{StdFuncRasterLock, table.calls.back().out, raster, 0x203}));
    EXPECT_EQ(RasterUnlock(raster), raster);
    EXPECT_EQ(table.calls.back(), (Call{StdFuncRasterUnlock, nullptr, raster, 0}));

    EXPECT_EQ(RasterLockPalette(raster, RasterLockWrite), table.palette);
    EXPECT_EQ(table.calls.back().integer, RasterLockWrite);
    raster->privateFlags |= RasterPrivateGammaCorrected;
    EXPECT_EQ(RasterUnlockPalette(raster), raster);
    EXPECT_EQ(table.calls.back(), (Call{StdFuncRasterUnlockPalette, nullptr, raster, 0}));
    // Unlocking drops the bits the palette lock set but must keep the gamma mark, which was added
    // in between.
    EXPECT_EQ(raster->privateFlags, RasterPrivateGammaCorrected);

    table.failing = {StdFuncRasterLock, StdFuncRasterLockPalette};
    EXPECT_EQ(RasterLock(raster, 0, RasterLockRead), nullptr);
    EXPECT_EQ(RasterLockPalette(raster, RasterLockRead), nullptr);
    RasterDestroy(raster);
}

TEST_F(Rasters, LevelsAreCountedByTheDeviceOnlyWithMipLevels) {
    Raster* plain = RasterCreate(4, 4, 32, RasterTypeTexture | RasterFormat8888);
    Raster* mipped = RasterCreate(4, 4, 32, RasterTypeTexture | RasterFormat8888 | RasterFormatMipmap);
    // Forgets the two creations, so an empty log proves that the plain raster's single level is
    // answered without the device.
    table.calls.clear();
    EXPECT_EQ(RasterGetNumLevels(plain), 1);
    EXPECT_TRUE(table.calls.empty());
    EXPECT_EQ(RasterGetNumLevels(mipped), 5);
    EXPECT_EQ(table.calls.back().function, StdFuncRasterNumLevels);
    table.failing = {StdFuncRasterNumLevels};
    // A device failure shows up as -1, distinct from a real count.
    EXPECT_EQ(RasterGetNumLevels(mipped), -1);
    RasterDestroy(plain);
    RasterDestroy(mipped);
}

TEST_F(Rasters, TheContextStack) {
    // The bottom of the stack is a real raster of size 0, not null. It can be neither cleared nor
    // popped; both attempts record ErrNoRasterContext.
    Raster* empty = RasterGetCurrentContext();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->type, 0);
    EXPECT_EQ(empty->flags, RasterDontAllocate);
    EXPECT_EQ(empty->width, 0);
    EXPECT_EQ(empty->pixels, nullptr);

    EXPECT_EQ(RasterClear(0x1234), 0);
    EXPECT_EQ(TakeError(), CoreError(ErrNoRasterContext));
    EXPECT_EQ(RasterPopContext(), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrNoRasterContext));

    Raster* a = RasterCreate(8, 8, 32, RasterTypeCamera);
    Raster* b = RasterCreate(8, 8, 32, RasterTypeCamera);
    table.calls.clear();
    ASSERT_EQ(RasterPushContext(a), a);
    ASSERT_EQ(RasterPushContext(b), b);
    EXPECT_EQ(RasterGetCurrentContext(), b);
    EXPECT_EQ(RasterClear(0x1234), 1);
    EXPECT_EQ(table.calls.back(), (Call{StdFuncRasterClear, nullptr, nullptr, 0x1234}));
    // Pop returns the raster it removes and makes the one below current on the device: first a,
    // then the empty one.
    EXPECT_EQ(RasterPopContext(), b);
    EXPECT_EQ(table.calls.back(), (Call{StdFuncSetRasterContext, nullptr, a, 0}));
    EXPECT_EQ(RasterPopContext(), a);
    EXPECT_EQ(table.calls.back(), (Call{StdFuncSetRasterContext, nullptr, empty, 0}));
    EXPECT_EQ(RasterGetCurrentContext(), empty);

    // Nine rasters fit above the empty one; a tenth is refused.
    for (i32 i = 0; i < 9; ++i) ASSERT_EQ(RasterPushContext(a), a);
    EXPECT_EQ(RasterPushContext(b), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrRasterContextStackFull));
    EXPECT_EQ(RasterGetCurrentContext(), a);
    for (i32 i = 0; i < 9; ++i) ASSERT_EQ(RasterPopContext(), a);

    // A refused context is not pushed.
    table.failing = {StdFuncSetRasterContext};
    EXPECT_EQ(RasterPushContext(a), nullptr);
    EXPECT_EQ(RasterGetCurrentContext(), empty);
    RasterDestroy(a);
    RasterDestroy(b);
}

TEST_F(Rasters, RenderingAndShowing) {
    Raster* raster = RasterCreate(8, 6, 32, RasterTypeTexture);
    table.calls.clear();
    ASSERT_EQ(RasterRender(raster, 3, 4), raster);
    EXPECT_EQ(table.calls.back().function, StdFuncRasterRender);
    EXPECT_EQ(table.calls.back().out, raster);
    // RasterRender takes only a position; the width and height are the raster's own, 8 by 6.
    EXPECT_EQ(table.rect.x, 3);
    EXPECT_EQ(table.rect.y, 4);
    EXPECT_EQ(table.rect.w, 8);
    EXPECT_EQ(table.rect.h, 6);

    const RasterRect scaled{1, 2, 30, 40};
    ASSERT_EQ(RasterRenderScaled(raster, &scaled), raster);
    EXPECT_EQ(table.calls.back().function, StdFuncRasterRenderScaled);
    EXPECT_EQ(table.rect.x, 1);
    EXPECT_EQ(table.rect.h, 40);

    int window = 0;
    ASSERT_EQ(RasterShowRaster(raster, &window, 1), raster);
    EXPECT_EQ(table.calls.back(), (Call{StdFuncRasterShowRaster, raster, &window, 1}));
    table.failing = {StdFuncRasterShowRaster, StdFuncRasterRender};
    EXPECT_EQ(RasterShowRaster(raster, &window, 0), nullptr);
    EXPECT_EQ(RasterRender(raster, 0, 0), nullptr);
    RasterDestroy(raster);
}

TEST_F(Rasters, ImagesAndRastersExchangeTheGammaMark) {
    Raster* raster = RasterCreate(4, 4, 32, RasterTypeTexture);
    Image* image = MadeImage(4, 4, 32);

    // The gamma mark is copied along with the pixels. It starts out clear on both sides, so the
    // second copy shows that it comes from the raster.
    ASSERT_EQ(ImageSetFromRaster(image, raster), image);
    EXPECT_EQ(table.calls.back(), (Call{StdFuncImageFromRaster, image, raster, 0}));
    EXPECT_FALSE(image->flags & ImageFlagGammaCorrected);
    raster->privateFlags |= RasterPrivateGammaCorrected;
    ImageSetFromRaster(image, raster);
    EXPECT_TRUE(image->flags & ImageFlagGammaCorrected);

    // Cleared so that the mark can only come back from the image.
    raster->privateFlags = 0;
    ASSERT_EQ(RasterSetFromImage(raster, image), raster);
    EXPECT_EQ(table.calls.back(), (Call{StdFuncRasterFromImage, raster, image, 0}));
    EXPECT_EQ(raster->privateFlags, RasterPrivateGammaCorrected);

    table.failing = {StdFuncRasterFromImage};
    raster->privateFlags = 0;
    EXPECT_EQ(RasterSetFromImage(raster, image), nullptr);
    // A failed copy must not mark the raster, although the image still carries the flag.
    EXPECT_EQ(raster->privateFlags, 0);

    i32 width = 0, height = 0, depth = 0, format = 0;
    ASSERT_EQ(ImageFindRasterFormat(image, RasterTypeTexture, &width, &height, &depth, &format), image);
    EXPECT_EQ(table.calls.back().inOut, image);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(depth, 32);
    // Format and type are joined again into one word, 0x85 << 8 | 4, as RasterCreate passes it to
    // the device.
    EXPECT_EQ(format, 0x8504);
    table.failing = {StdFuncImageFindRasterFormat};
    EXPECT_EQ(ImageFindRasterFormat(image, RasterTypeTexture, &width, &height, &depth, &format), nullptr);

    ImageDestroy(image);
    RasterDestroy(raster);
}

}  // namespace
