#pragma once
// The 2D toolkit opened on a 320 x 240 camera of the Direct3D 8 driver over
// the reference device, with the metric one unit a pixel, in a folder of
// its own where tests write font files.
#include <functional>
#include <string>
#include <vector>

#include "renderlib/driver/d3d8/driverfixture.h"
#include "renderlib/driver/d3d8/spydevice.h"
#include "renderlib/tool/2d/toolkit2d.h"
#include "support/temp_folder.h"

class Toolkit2dTest : public DriverTest, protected TempFolder {
protected:
    static constexpr int Width = 320;
    static constexpr int Height = 240;

    void SetUp() override;
    void TearDown() override;
    // Device profile changes, before the device starts.
    virtual void ConfigureDevice() {}

    // A cleared frame (dark blue) with 2D drawing states: no culling, no
    // depth test, alpha blending.
    void Begin();
    void End();

    // A 32-bit PNG under the folder; pixel(x, y) gives R, G, B, A bytes as
    // a word with R in the low byte.
    void WriteImage(const std::string& path, int width, int height, const std::function<u32(int, int)>& pixel);
    void WriteText(const std::string& path, const std::string& text);
    // Read along the path "fonts\"; destroyed with the test.
    Font2d* Read(const char* name);
    Brush2d* MakeBrush();

    // The glyph of a code, which must exist.
    static const Glyph2d& GlyphOf(Font2d* font, i32 code);

    Camera* camera = nullptr;
    std::vector<Font2d*> fonts;
    std::vector<Brush2d*> brushes;
};

struct Xy {
    f32 x, y;
};

constexpr u32 Rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }
