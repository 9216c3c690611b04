#pragma once
// A game context of the test's own, installed for its length, with the game
// state and the race set-up reset.
#include <gtest/gtest.h>

#include <memory>

#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"

class ContextTest : public testing::Test {
protected:
    void SetUp() override {
        context_ = std::make_unique<GameContext>();
        context_->onlyPad = -1;
        for (i32& place : context_->history) place = -1;
        Game_SetContext(context_.get());
        GameState_Clear();
        RaceSetup_Reset();
    }
    void TearDown() override { Game_SetContext(nullptr); }

    GameContext& Context() { return *context_; }

    std::unique_ptr<GameContext> context_;
};
