/*
 * Checks the memory layout of a new interpolator and the registry that finds interpolation schemes
 * by type. A refused registration is checked by its return value and by the error record it
 * leaves.
 */
#include "renderlib/tool/anim/anim.h"

#include "support/plugin_engine.h"
#include "renderlib/src/plcore/error.h"

// Kept outside the unnamed namespace so that gtest's templates find it by argument-dependent
// lookup.
inline bool operator==(const ErrorRecord& a, const ErrorRecord& b) {
    return a.pluginID == b.pluginID && a.errorCode == b.errorCode;
}

namespace {

using AnimToolkit = PluginEngine;

ErrorRecord TakeError() {
    ErrorRecord error;
    ErrorGet(&error);
    return error;
}

TEST_F(AnimToolkit, AnInterpolatorHoldsOneZeroedFramePerNode) {
    AnimInterpolator* interpolator = AnimInterpolatorCreate(3, 28);
    ASSERT_NE(interpolator, nullptr);
    EXPECT_EQ(interpolator->numNodes, 3);
    EXPECT_EQ(interpolator->maxKeyFrameSize, 28);
    EXPECT_EQ(interpolator->currentKeyFrameSize, 28);
    EXPECT_EQ(interpolator->parent, interpolator);
    const u8* first = static_cast<const u8*>(AnimInterpolatorGetFrame(interpolator, 0));
    // Frames lie back to back, so frame 2 starts 2 * 28 = 56 bytes after frame 0.
    EXPECT_EQ(static_cast<const u8*>(AnimInterpolatorGetFrame(interpolator, 2)) - first, 56);
    for (int i = 0; i < 3 * 28; ++i) EXPECT_EQ(first[i], 0) << i;
    AnimInterpolatorDestroy(interpolator);
    EXPECT_EQ(AnimInterpolatorCreate(-1, 28), nullptr);
}

// The registry is the process's: this test fills it, so it comes last.
TEST_F(AnimToolkit, TheRegistryRefusesATypeTwiceAndHoldsSixteenSchemes) {
    AnimInterpolatorInfo info{};
    info.typeID = 0x700;
    info.keyFrameSize = 12;
    ASSERT_EQ(AnimRegisterInterpolationScheme(&info), 1);
    info.keyFrameSize = 99;
    EXPECT_EQ(AnimRegisterInterpolationScheme(&info), 0);
    EXPECT_EQ(TakeError(), (ErrorRecord{AnimModuleId, AnimErrSchemeRegistered}));
    ASSERT_NE(AnimGetInterpolatorInfo(0x700), nullptr);
    // The struct passed in holds 99 by now, so a 12 here also shows that the registry keeps its
    // own copy.
    EXPECT_EQ(AnimGetInterpolatorInfo(0x700)->keyFrameSize, 12) << "the first registration stays";
    EXPECT_EQ(AnimGetInterpolatorInfo(0x701), nullptr);

    // The type goes up only after a success, so the loop leaves the refused type in info.typeID.
    for (info.typeID = 0x701; AnimRegisterInterpolationScheme(&info); ++info.typeID) {
    }
    const i32 type = info.typeID;
    EXPECT_EQ(TakeError(), (ErrorRecord{AnimModuleId, AnimErrRegistryFull}));
    EXPECT_EQ(AnimGetInterpolatorInfo(type), nullptr);
    i32 registered = 0;
    // Counting by lookup includes schemes registered before this test; the types added here start
    // at 0x700, inside the range.
    for (i32 t = 0; t < 0x800; ++t) registered += AnimGetInterpolatorInfo(t) != nullptr;
    EXPECT_EQ(registered, AnimMaxInterpolationSchemes);
}

}  // namespace
