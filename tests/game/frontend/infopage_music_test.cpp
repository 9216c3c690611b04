// The How to Play pages are read in quiet: the title music stops on them
// and starts again once they are left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/platform/sound_fixture.h"
#include "engine/platform/streamsound.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/screens.h"

namespace {

// The sound module on the null output with a game context of the test's
// own, whose title music is a steady tone in the temporary game folder.
class InfoPageMusicTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        if (HasFatalFailure()) return;
        context_ = std::make_unique<GameContext>();
        context_->musicVolume = 1.0f;
        Game_SetContext(context_.get());
        WriteWave("Streams/Title.wav", std::vector<i16>(44100, 6000));
    }
    void TearDown() override {
        if (context_ && context_->music) StreamSound_Release(context_->music);
        Game_SetContext(nullptr);
        SoundTest::TearDown();
    }
    // The loudest sample of the last half of a tenth of a second's mix.
    static i32 Loudest() {
        const std::vector<i16> mix = Run(100);
        i32 loudest = 0;
        for (std::size_t i = mix.size() / 2; i < mix.size(); ++i) loudest = std::max(loudest, std::abs(mix[i]));
        return loudest;
    }
    std::unique_ptr<GameContext> context_;
};

TEST_F(InfoPageMusicTest, ThePagesStopTheTitleMusicAndLeavingThemStartsItAgain) {
    context_->music = StreamSound_Load("Title", 1);
    ASSERT_NE(context_->music, nullptr);
    StreamSound_Play(context_->music);
    EXPECT_GT(Loudest(), 3000) << "the title music";
    InfoPage_Enter(nullptr);
    EXPECT_EQ(context_->music, nullptr);
    EXPECT_EQ(Loudest(), 0) << "on a page";
    InfoPage_Leave(nullptr);
    ASSERT_NE(context_->music, nullptr);
    EXPECT_GT(Loudest(), 3000) << "the pages left";
}

}  // namespace
