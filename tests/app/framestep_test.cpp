/*
 * Drives App_Frame with every wrapped module only recorded, so the tests see the order of the
 * calls in a frame and the time step passed to the input update. The clock moves solely when a
 * frame is presented or a test advances it, which makes each frame time exact. One process stays
 * alive throughout, except in the last test, because a frame that finds none sets quit.
 */
#include <cmath>

#include "app/appstate.h"
#include "app/framestep.h"
#include "app_fixture.h"

namespace {

constexpr f32 kStep = 0.02f;

class FrameStepTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Double().showMain = [] { Os_ClockAdvanceFrame(); };  // a presented frame
        Os_ClockSetFixedStep(kStep);
        App_Globals() = AppGlobals{};
        Process_Init();
        Process* p = Process_Create();
        // Logs under the name Process_Update, which places the process step within the recorded
        // call order.
        Process_SetUpdate(p, [](Process* self, f32) -> Process* {
            Double().calls.push_back("Process_Update");
            return self;
        });
        // Forwarding goes off only now, since the process above needs the real Process_Init.
        Double().forward = false;
        Double().calls.clear();
    }
};

TEST_F(FrameStepTest, StepsRunInOrder) {
    EngineFlags_Set(ENGINEFLAG_DYNAMICCONTENT, 1);
    App_Frame();
    EXPECT_EQ(Double().calls, (std::vector<std::string>{"Input_UpdateDevices", "MatAnim_UpdateAll", "Process_Update",
                                                        "Sound_Update", "Ads_Update", "Camera_ShowMain"}));
}

TEST_F(FrameStepTest, TimeStepIsTheMeanOfTheLast16FramesCountingTheFirstZeros) {
    for (int frame = 0; frame < 20; ++frame) App_Frame();
    ASSERT_EQ(Double().inputSteps.size(), 20u);
    for (int frame = 0; frame < 20; ++frame) {
        // Frame 0 passes 0, frame 1 passes 0.02 * 1 / 16 = 0.00125, and from frame 16 on the full
        // 0.02.
        const f32 expected = kStep * static_cast<f32>(std::min(frame, 16)) / 16.0f;
        EXPECT_NEAR(Double().inputSteps[frame], expected, 1e-6f) << frame;
    }
    EXPECT_NEAR(App_Globals().frameTime, kStep, 1e-6f);
}

TEST_F(FrameStepTest, TheFrameTimeIsRightAcrossTheMillisecondWrap) {
    App_Frame();
    App_Globals().lastStamp = 0xFFFFFFF0u;  // 16 ms before the count wraps
    const u32 now = Time_GetMilliseconds();
    App_Frame();
    // The frame ends at now + 20, and unsigned subtraction of 0xFFFFFFF0 adds the 16 ms before the
    // wrap.
    EXPECT_NEAR(App_Globals().frameTime, static_cast<f32>(now + 16 + 20) * 0.001f, 1e-6f);
}

TEST_F(FrameStepTest, AResetTimerMeasuresTheNextFrameFromItsOwnEnd) {
    App_Frame();
    Os_ClockAdvanceFrame();  // a long init, 20 ms
    Os_ClockAdvanceFrame();
    // Drops the 40 ms just passed; counted in, they would make the frame time 0.06.
    App_ResetFrameTimer();
    App_Frame();
    EXPECT_NEAR(App_Globals().frameTime, kStep, 1e-6f);
}

TEST_F(FrameStepTest, NoProcessLeftSetsQuitAndShowsNothing) {
    // The real Process_Init has to run here to drop the process made in SetUp.
    Double().forward = true;
    Process_Init();
    Double().forward = false;
    App_Frame();
    EXPECT_EQ(App_Globals().quit, 1u);
    EXPECT_TRUE(CallsStartingWith("Camera_ShowMain").empty());
    EXPECT_TRUE(CallsStartingWith("Sound_Update").empty());
}

}  // namespace
