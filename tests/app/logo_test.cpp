/*
 * Runs App_ShowLogo on a fake clock and counts the frames it presents, each 20 ms long. Hooks
 * stand in for the image loader and the keyboard, so a test can make a load fail or press a key at
 * a chosen frame. The skip state lives in the application globals and carries over from one logo
 * to the next, which is why SetUp clears it.
 */
#include "app/appstate.h"
#include "app_fixture.h"

namespace {

constexpr f32 kStep = 0.02f;
constexpr u16 kEnter = 28;
constexpr u16 kEscape = 1;

class LogoTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Double().forward = false;
        Double().showMain = [this] {
            ++shown_;
            Os_ClockAdvanceFrame();
        };
        // The key reads as down while frame pressAtShow_ is still to be shown: with 3, two frames
        // are out, the third follows and Show returns 3. The value -1 never matches.
        Double().keyPressed = [this](u16 channel) -> u32 { return shown_ + 1 == pressAtShow_ && channel == key_; };
        Double().imageLoad = [](const char* name) -> void* {
            static int logo;
            return std::string(name) == "missing" ? nullptr : &logo;
        };
        Os_ClockSetFixedStep(kStep);
        App_Globals().logoSkip = 0;
    }

    // Shows the logo; returns the frames it showed.
    int Show(const char* name, f32 seconds, u32 fadeOut, u32 skippable) {
        shown_ = 0;
        App_ShowLogo(name, seconds, fadeOut, skippable);
        return shown_;
    }

    int shown_ = 0;
    int pressAtShow_ = -1;
    u16 key_ = 0;
};

TEST_F(LogoTest, ALogoShowsForAtLeastAQuarterSecond) {
    const u32 start = Time_GetMilliseconds();
    Show("logo", 0.1f, 0, 0);
    EXPECT_GE(Time_GetMilliseconds() - start, 250u);
    // The clock moves in 20 ms steps, so 250 ms is first passed at 260; the bound leaves room for
    // two more frames.
    EXPECT_LE(Time_GetMilliseconds() - start, 300u);
}

TEST_F(LogoTest, TheLogoFadesInAndOut) {
    Show("logo", 1.0f, 1, 0);
    const std::vector<std::string> alphas = CallsStartingWith("Image_SetAlpha");
    ASSERT_GE(alphas.size(), 40u);
    EXPECT_EQ(alphas[0], "Image_SetAlpha 0.00");
    // One 20 ms frame of a quarter-second fade: 0.02 / 0.25 = 0.08.
    EXPECT_EQ(alphas[1], "Image_SetAlpha 0.08");
    EXPECT_EQ(alphas[alphas.size() / 2], "Image_SetAlpha 1.00");
    EXPECT_EQ(alphas.back(), "Image_SetAlpha 0.00");
}

TEST_F(LogoTest, ALogoThatDoesNotLoadShowsTheBackgroundOnceWhenFadingOut) {
    EXPECT_EQ(Show("missing", 1.0f, 1, 1), 1);
    EXPECT_EQ(Show("missing", 1.0f, 0, 1), 0);
}

TEST_F(LogoTest, EnterSkipsOneLogoAndEscapeEveryLaterSkippableOne) {
    key_ = kEnter;
    pressAtShow_ = 3;
    EXPECT_EQ(Show("logo", 2.0f, 0, 1), 3);
    pressAtShow_ = -1;
    // Enter is used up by the logo it skipped: this one runs its 0.5 s, about 25 frames.
    EXPECT_GT(Show("logo", 0.5f, 0, 1), 20);

    key_ = kEscape;
    pressAtShow_ = 2;
    EXPECT_EQ(Show("logo", 2.0f, 0, 1), 2);
    pressAtShow_ = -1;
    // No key is down now; the earlier Escape alone keeps this logo from showing a single frame.
    EXPECT_EQ(Show("logo", 2.0f, 0, 1), 0);
    EXPECT_GT(Show("logo", 0.5f, 0, 0), 20);  // not skippable
}

}  // namespace
