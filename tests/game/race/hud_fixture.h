#pragma once
// The HUD drawn off-screen: the rendering engine on the Direct3D 8 driver
// over the reference device with a 640 x 480 screen, the engine's drawing,
// scene and text modules started on the built game folder, and a game
// context with the game's fonts. Frames of the main camera are read back.
#include <string>
#include <vector>

#include "game/frontend/gamecontext.h"
#include "renderlib/driver/d3d8/driverfixture.h"

class HudDrawTest : public DriverTest {
protected:
    static constexpr u32 Width = 640;
    static constexpr u32 Height = 480;

    void SetUp() override;
    void TearDown() override;
    // The plug-ins the engine starts with besides the world library (none
    // unless a test needs one).
    using PluginAttach = i32 (*)();
    virtual PluginAttach EnginePlugins() { return nullptr; }

    // The main camera's update opened on a frame cleared to the colour.
    void BeginFrame(u32 argb);
    // The update closed; the frame's pixels (0xRRGGBB, rows from the top).
    std::vector<u32> EndFrame();
    // The frame against golden/<folder>/<name>.png.
    ::testing::AssertionResult MatchesGoldenImage(const std::string& name, const std::vector<u32>& pixels,
                                                  const std::string& folder = "game/race");

    GameContext context{};
    std::string previousFolder;
};
