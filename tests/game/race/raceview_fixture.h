#pragma once
// A race on a sample track of the built game folder, drawn off-screen
// through the players' chase cameras: the first `views` karts driven by
// people (each with a view; without input devices they wait on the line),
// the rest by the computer.
#include <string>
#include <vector>

#include "hud_fixture.h"

struct PhysicsWorld;

class RaceViewTest : public HudDrawTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The race on "Tracks\<track>\<track>.cfg" (or on the configuration
    // `track` names, "....cfg") with `karts` sample karts of the 100cc
    // vehicle `vehicle`.
    void StartRace(u32 views, u32 karts = 4, const std::string& track = "Meadow",
                   const std::string& vehicle = "Comet");
    // The race process's frames of dt, each as the process loop runs it
    // but without the drawing; the last frame's sprites are left to draw.
    static void Run(f32 seconds, f32 dt = 0.04f);
    // Each view drawn into one frame.
    std::vector<u32> DrawViews();
    // The frame after the next of dt, drawn: the game draws every frame,
    // and a drawing takes the lines gathered since the last, so the frame
    // before is drawn too.
    std::vector<u32> DrawNextFrame(f32 dt);

    PhysicsWorld* world = nullptr;
};
