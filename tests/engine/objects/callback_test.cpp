/*
 * Registers functions under names and looks them up again by name and function type. The registry
 * is global and works only between Callback_Init and Callback_Shutdown, which the fixture puts
 * around each of its tests.
 */
#include "engine/objects/callback.h"

#include <gtest/gtest.h>

namespace {

u32 g_calls = 0;

// The two updates add 1 and 100, so the total tells which of them ran.
void CountUpdate(GameObject*, f32) { ++g_calls; }
void OtherUpdate(GameObject*, f32) { g_calls += 100; }
void Build(GameObject*, ObjectParams*) {}

class CallbackTest : public testing::Test {
protected:
    void SetUp() override { Callback_Init(); }
    void TearDown() override { Callback_Shutdown(); }
};

TEST_F(CallbackTest, NamesAreFoundByTheirCaseFoldedHash) {
    ASSERT_EQ(Callback_Register("AnimPath_Update", CountUpdate), 1u);
    for (const char* name : {"AnimPath_Update", "ANIMPATH_UPDATE", "animpath_update"})
        EXPECT_EQ(Callback_Find<ObjectUpdate>(name), CountUpdate) << name;
    // Blanks are part of the name.
    EXPECT_EQ(Callback_Find<ObjectUpdate>("AnimPath _Update"), nullptr);
}

TEST_F(CallbackTest, UnknownNamesAndOtherKindsFindNothing) {
    ASSERT_EQ(Callback_Register("Cone_Update", CountUpdate), 1u);
    ASSERT_EQ(Callback_Register("Cone_Constructor", Build), 1u);
    EXPECT_EQ(Callback_Find<ObjectUpdate>("Cone_Collision"), nullptr);
    EXPECT_EQ(Callback_Find<ObjectUpdate>(""), nullptr);
    EXPECT_EQ(Callback_Find<ObjectUpdate>(nullptr), nullptr);
    // A constructor's name asked for as an update would be called with the
    // wrong arguments: it is not found.
    EXPECT_EQ(Callback_Find<ObjectUpdate>("Cone_Constructor"), nullptr);
    EXPECT_EQ(Callback_Find<ObjectConstructor>("Cone_Constructor"), Build);
}

TEST_F(CallbackTest, TheFirstRegistrationOfANameWins) {
    ASSERT_EQ(Callback_Register("Twice_Update", CountUpdate), 1u);
    // The folded name is already taken, yet the call still reports 1: the return value does not
    // tell that OtherUpdate was ignored.
    ASSERT_EQ(Callback_Register("TWICE_UPDATE", OtherUpdate), 1u);
    // The counter is global and outlives a test, so it starts afresh here.
    g_calls = 0;
    Callback_Find<ObjectUpdate>("Twice_Update")(nullptr, 0.02f);
    EXPECT_EQ(g_calls, 1u);
}

// Without the fixture, whose SetUp would already have started the registry.
TEST(CallbackRegistry, NothingIsRegisteredBeforeStartOrAfterShutdown) {
    EXPECT_EQ(Callback_Register("Early_Update", CountUpdate), 0u);
    Callback_Init();
    ASSERT_EQ(Callback_Register("Late_Update", CountUpdate), 1u);
    Callback_Shutdown();
    EXPECT_EQ(Callback_Find<ObjectUpdate>("Late_Update"), nullptr);
}

}  // namespace
