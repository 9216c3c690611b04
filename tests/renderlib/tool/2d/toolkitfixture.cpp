/*
 * Brings up the device, a camera and the 2D toolkit for a test and takes them down afterwards.
 * SetUp ends with the toolkit open, and a test then draws between Begin and End. Brushes and fonts
 * made through MakeBrush and Read are noted in vectors, which TearDown walks before it closes the
 * toolkit.
 */
#include "toolkitfixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "renderlib/src/image.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/src/pipe/p2/immediate.h"
#include "renderlib/tool/png/png.h"

void Toolkit2dTest::SetUp() {
    DriverTest::SetUp();
    ConfigureDevice();
    window = MakeWindow(Width, Height);
    Start();
    // The folder is entered before "fonts" is made, because that path and those the tests write
    // are relative.
    ASSERT_TRUE(EnterTempFolder("orx-toolkit2d"));
    std::filesystem::create_directory("fonts");
    ASSERT_EQ(ImageRegisterFormat("png", PNGImageRead, PNGImageWrite), 1);
    Raster* target = Keep(RasterCreate(Width, Height, 0, RasterTypeCamera));
    Raster* depth = Keep(RasterCreate(Width, Height, 0, RasterTypeZBuffer));
    camera = MakeCamera(target, depth);
    // The same 4 to 3 shape as the 320 by 240 raster.
    const Vector2 viewWindow = {0.5f, 0.375f};
    CameraSetViewWindow(camera, &viewWindow);
    CameraSetNearClipPlane(camera, 0.1f);
    CameraSetFarClipPlane(camera, 100.0f);
    ASSERT_EQ(Toolkit2dOpen(camera), 1);
    // Opening resets the metric to (0, 0, 1, 1), so this has to follow it.
    Device2dSetMetric(0.0f, 0.0f, Width, Height);
}

void Toolkit2dTest::TearDown() {
    for (Brush2d* brush : brushes) Brush2dDestroy(brush);
    for (Font2d* font : fonts) Font2dDestroy(font);
    Toolkit2dClose();
    DriverTest::TearDown();
    LeaveTempFolder();
}

void Toolkit2dTest::Begin() {
    ASSERT_EQ(CameraBeginUpdate(camera), camera);
    const RGBA background = {0x10, 0x20, 0x40, 255};
    CameraClear(camera, &background, CameraClearImage | CameraClearZ);
    RenderStateSet(RenderStateCullMode, 1);
    RenderStateSet(RenderStateZTestEnable, 0);
    RenderStateSet(RenderStateZWriteEnable, 0);
    RenderStateSet(RenderStateVertexAlphaEnable, 1);
    RenderStateSet(RenderStateSrcBlend, 5);   // source alpha
    RenderStateSet(RenderStateDestBlend, 6);  // inverse source alpha
    RenderStateSet(RenderStateTextureFilter, 2);
}

void Toolkit2dTest::End() {
    CameraEndUpdate(camera);
    // The device's scene and the driver's flag are ended together, so that the flag keeps telling
    // the truth.
    d3d8Driver.device->EndScene();
    d3d8Driver.inScene = false;
}

void Toolkit2dTest::WriteImage(const std::string& path, int width, int height,
                               const std::function<u32(int, int)>& pixel) {
    Image* image = ImageCreate(width, height, 32);
    ASSERT_NE(ImageAllocatePixels(image), nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const u32 value = pixel(x, y);
            // Rows are found by the stride, which may be longer than 4 * width.
            std::memcpy(image->pixels + y * image->stride + 4 * x, &value, 4);
        }
    EXPECT_NE(PNGImageWrite(image, path.c_str()), nullptr) << path;
    ImageDestroy(image);
}

void Toolkit2dTest::WriteText(const std::string& path, const std::string& text) {
    // Binary mode keeps line ends as given, and the temporary stream closes the file before the
    // function returns.
    std::ofstream(path, std::ios::binary) << text;
}

Font2d* Toolkit2dTest::Read(const char* name) {
    Font2d* font = Font2dRead(name);
    // A failed read is handed back as null but not noted for destruction.
    if (font) fonts.push_back(font);
    return font;
}

Brush2d* Toolkit2dTest::MakeBrush() {
    Brush2d* brush = Brush2dCreate();
    EXPECT_NE(brush, nullptr);
    brushes.push_back(brush);
    return brush;
}

const Glyph2d& Toolkit2dTest::GlyphOf(Font2d* font, i32 code) {
    // Stands in for a missing glyph, so that the reference returned is valid after the failed
    // expectation.
    static const Glyph2d none{};
    const Glyph2d* glyph = Font2dFindGlyph(font, code);
    EXPECT_NE(glyph, nullptr) << code;
    return glyph ? *glyph : none;
}
