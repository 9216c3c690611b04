// The podium drawn off-screen from the sample game's scenes: the intro's
// flight onto the empty podium, then the cup's first three on their steps.
#include <gtest/gtest.h>

#include <memory>

#include "engine/draw/camera.h"
#include "engine/objects/framenode.h"
#include "engine/platform/input.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_view.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padmap.h"
#include "game/frontend/racesetup.h"
#include "game/frontend/screens.h"
#include "game/race/hud_fixture.h"
#include "os/dinput/script_fixture.h"

namespace {

constexpr u32 kBackColour = 0xFF0A0E28u;  // the podium screen's 10:14:40
constexpr f32 kDt = 0.05f;

class PodiumDrawTest : public HudDrawTest {
protected:
    void SetUp() override {
        HudDrawTest::SetUp();
        if (HasFatalFailure()) return;
        // Pads on a keyboard nobody presses.
        script_ = std::make_unique<ScriptedInput>("");
        Input_Init();
        PadMap_Init();
        GameData_Load();
        context.mainCamera = Camera_CreateScaled(0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 1000.0f);
        context.cameraFrame = FrameNode_Create(nullptr);
        context.cameraChild = FrameNode_Create(context.cameraFrame);
        context.currentScreen = context.nextScreen = SCREEN_PODIUM;
        // Fern won the cup, Sunny came second and Rook third.
        RaceSetup_SetShowPodium(1);
        const i32 characters[RACESETUP_PODIUM_PLACES] = {2, 0, 5};
        for (u32 place = 0; place < RACESETUP_PODIUM_PLACES; ++place) RaceSetup_SetPodiumSlot(place, characters[place]);
        Podium_Load(nullptr);
        Podium_Enter(nullptr);
    }
    void TearDown() override {
        Podium_Leave(nullptr);
        Podium_Free(nullptr);
        FrameNode_DestroyRef(&context.cameraChild);
        FrameNode_DestroyRef(&context.cameraFrame);
        Camera_DestroyAndClear(&context.mainCamera);
        Input_Shutdown();
        script_.reset();
        HudDrawTest::TearDown();
    }
    void Run(int frames) {
        f32 dt = kDt;
        for (int i = 0; i < frames; ++i) Podium_Update(&dt);
    }
    // The screen's 3D set through the front end's camera, as the front end
    // draws it.
    std::vector<u32> Draw() {
        BeginFrame(kBackColour);
        context.mainCamera->clearColour = {0x0A, 0x0E, 0x28, 0xFF};
        Camera_Clear(context.mainCamera, 1, 1);
        FrontEnd_RenderView(context.mainCamera, context.cameraChild, context.cameraFrame, nullptr, nullptr);
        return EndFrame();
    }
    std::unique_ptr<ScriptedInput> script_;
};

TEST_F(PodiumDrawTest, TheIntroFliesInThenTheFirstThreeStandOnTheirSteps) {
    // A second into the intro: the empty podium seen from high above and in
    // front, inside the lighter ring of the dark floor; the gold step in the
    // middle, the silver one on the left and the bronze one on the right,
    // their numbers 1, 2 and 3 on the fronts.
    Run(20);
    EXPECT_TRUE(MatchesGoldenImage("podium-intro", Draw(), "game/frontend"));
    // A second after the two-second intro: the camera in front, a little to
    // the left; Fern's green-banded stand and kart on the gold step, Sunny's
    // yellow one on the silver step (2) and Rook's grey-and-orange one on the
    // bronze step (3), the karts facing the camera (their fronts with the
    // roundel and the drivers behind them seen), the outer two turned a
    // little toward the middle.
    Run(40);
    EXPECT_TRUE(MatchesGoldenImage("podium", Draw(), "game/frontend"));
}

}  // namespace
