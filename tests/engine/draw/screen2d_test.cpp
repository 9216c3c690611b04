#include <gtest/gtest.h>

#include "engine/draw/camera.h"
#include "engine/draw/drawfixture.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"

namespace {

using Screen2dTest = DrawTest;

struct ViewportPicture {
    ImageQuad* badge;
    BitmapFont* font;
};

// The viewport's picture, in its own pixels: its clear colour, the badge
// and a large stroke title.
void DrawViewport(ViewCamera* camera, FrameNode*, void* user) {
    Camera_Clear(camera, 1, 1);
    const auto* picture = static_cast<ViewportPicture*>(user);
    const f32 rect[4] = {60.0f, 10.0f, 100.0f, 100.0f};
    Image_Draw(picture->badge, 0, rect, 0);
    Font_Printf(picture->font, 12.0f, 40.0f, "VIEW");
}

TEST_F(Screen2dTest, ImagesAndTextMatchTheGoldenImage) {
    ImageQuad* badge = Image_Load("Images\\Badge.png", 1);
    ImageQuad* panel = Image_Load("Images\\Panel.bmp", 1);
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(panel, nullptr);
    const Colour dark = 0xFF101830;
    ImageQuad* background = Image_Create(&dark, 640, 480);
    background->centreColour = 0xFF385078;
    const Colour shade = 0x60000000;
    ImageQuad* boxShade = Image_Create(&shade, 1, 1);

    // A viewport in the screen's lower right, copied plain and blurred.
    ViewCamera* view = Camera_Create(480, 360, 160, 120, 0.5f, 100.0f);
    ASSERT_NE(view, nullptr);
    view->clearColour = {30, 110, 60, 255};
    ViewportPicture picture = {badge, Font_Load(nullptr, nullptr)};
    Font_SetScale(picture.font, 4.0f);
    Camera_SetPreRenderCallback(view, DrawViewport, &picture);
    Camera_RenderWorld(view, Camera_GetWorld(), nullptr, 0);
    ImageQuad* plain = Image_CreateFromSource(view, 0);
    ImageQuad* blurred = Image_CreateFromSource(view, 2);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(blurred, nullptr);
    Image_RefreshFromSource(plain);
    Image_RefreshFromSource(blurred);

    BitmapFont* met = Font_Load("PC_Font01", "PC");
    BitmapFont* title = Font_Load("PC_Font02", "PC");
    BitmapFont* stroke = Font_Load(nullptr, nullptr);
    ASSERT_EQ(met->flags, FONT_MET);
    ASSERT_EQ(stroke->flags, FONT_STROKE);

    BeginFrame();
    Image_Draw(background, 0, nullptr, 0);
    // The badge at each corner: anchor 0 at the top left, anchor 1 with
    // negative positions from the right and bottom edges.
    Image_DrawScaled(badge, 8.0f, 8.0f, 0);
    Image_DrawScaled(badge, -72.0f, 8.0f, 1);
    Image_DrawScaled(badge, 8.0f, -72.0f, 1);
    Image_DrawScaled(badge, -72.0f, -72.0f, 1);
    // The BMP stretched to twice its size, and once more half see-through.
    const f32 panelRect[4] = {96.0f, 8.0f, 128.0f, 64.0f};
    Image_Draw(panel, 0, panelRect, 0);
    Image_SetAlpha(panel, 0.5f);
    const f32 fadedRect[4] = {240.0f, 8.0f, 128.0f, 64.0f};
    Image_Draw(panel, 0, fadedRect, 0);
    Image_SetAlpha(panel, 1.0f);
    // The viewport's copy and its blur side by side.
    const f32 plainRect[4] = {180.0f, 376.0f, 128.0f, 96.0f};
    Image_Draw(plain, 0, plainRect, 0);
    const f32 blurredRect[4] = {320.0f, 376.0f, 128.0f, 96.0f};
    Image_Draw(blurred, 0, blurredRect, 0);

    // A .met font (y is its baseline) and the stroke font at two scales.
    Font_Printf(title, 96.0f, 110.0f, "Orx Kart Racing");
    Font_Printf(met, 96.0f, 134.0f, "Lap 2/3   Time 01:23.45   Place 1st");
    Font_Printf(stroke, 96.0f, 150.0f, "STROKE FONT AT SCALE 1: 0123456789");
    Font_SetScale(stroke, 2.0f);
    const u8 yellow[4] = {255, 220, 60, 255};
    Font_SetColour(stroke, yellow);
    Font_Printf(stroke, 96.0f, 170.0f, "SCALE 2 (A-Z)");
    // A wrapped box with its extent shaded behind it.
    const f32 boxRect[4] = {96.0f, 196.0f, 200.0f, 120.0f};
    Image_Draw(boxShade, 0, boxRect, 0);
    Font_SetSpacing(met, 1.2f);
    Font_PrintfBox(met, 96.0f, 212.0f, 200.0f, 0.0f, 0,
                   "A wrapped box breaks its lines at spaces and after hyphen-ated words,\\nand at "
                   "markers.");
    Font_PrintfBox(met, 310.0f, 212.0f, 150.0f, 0.0f, 1, "Centred lines in a box of %d units", 150);
    Font_PrintfCentred(title, 345.0f, "Centred on the screen");
    Font_PrintfRight(met, 632.0f, 290.0f, "Right-aligned at x = %d", 632);
    const std::vector<u32> pixels = EndFrame();
    EXPECT_TRUE(MatchesGoldenImage("images_and_text", pixels));

    Font_Release(picture.font);
    Font_Release(met);
    Font_Release(title);
    Font_Release(stroke);
    for (ImageQuad* image : {badge, panel, background, boxShade, plain, blurred}) Image_Destroy(image);
    Camera_Destroy(view);
}

}  // namespace
