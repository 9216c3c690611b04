#pragma once
// The engine's drawing modules started on the Direct3D 8 driver over the
// reference device with the world library attached: a 640 x 480 screen, the
// built game folder as the current folder, and frames of the main camera
// read back from the back buffer.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "renderlib/driver/d3d8/driverfixture.h"

struct BitmapFont;

class DrawTest : public DriverTest {
protected:
    static constexpr u32 Width = 640;
    static constexpr u32 Height = 480;

    void SetUp() override;
    void TearDown() override;
    // Before the engine opens: the world library. Tests that draw through
    // other plug-ins attach them too.
    virtual void AttachPlugins();

    // The cameras, images and fonts started again as the program starts them
    // with viewport effects on a screen of the size (a square picture of the
    // target's size drawn and shown scaled on the screen), and set to draw
    // 2D as the game does: the toolkit's frame 640 x 480, screen scaling off.
    void RestartWithViewportEffects(u32 screenWidth, u32 screenHeight, u32 target);
    // With viewport effects: the main camera's update closed, the picture
    // shown; the screen's pixels.
    std::vector<u32> EndShownFrame();

    // The main camera's update opened on a cleared frame.
    void BeginFrame();
    // The update closed; the frame's pixels (0xRRGGBB, rows from the top).
    std::vector<u32> EndFrame();
    // The frame against golden/engine/draw/<name>.png (found from the tests'
    // folder).
    ::testing::AssertionResult MatchesGoldenImage(const std::string& name, const std::vector<u32>& pixels);
    // The pixels of golden/engine/draw/<name>.png; empty when unreadable.
    std::vector<u32> GoldenImagePixels(const std::string& name);

    // Copies these parts of the game folder (such as "Data/Effects") into a
    // new folder under /tmp named from prefix and makes it the current
    // folder, so that the caches the test fills start empty; LeaveOwnFolder
    // goes back to the game folder and removes it. Empty when it failed.
    std::filesystem::path EnterOwnFolder(const char* prefix, std::initializer_list<const char*> parts);
    void LeaveOwnFolder();

    std::string previousFolder;
    std::filesystem::path ownFolder;
};
