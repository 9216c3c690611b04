// The full-screen logo screen.
#include "app/appframe.h"
#include "app/appstate.h"
#include "engine/draw/camera.h"
#include "engine/draw/image.h"
#include "engine/platform/input.h"

namespace {

// Fade length in seconds. The factor 4.0f in App_ShowLogo is its reciprocal, so the two must
// change together.
constexpr f32 kFade = 0.25f;
constexpr u32 kDevices = 8;
constexpr u16 kEnter = 28;
constexpr u16 kEscape = 1;
constexpr u16 kPadButtons[] = {16, 17, 18, 19};
constexpr Colour kBlack = 0xFF000000u;

void Show(ImageQuad* background, ImageQuad* logo) {
    Camera_BeginMain(1);
    // The background goes first so that a half-transparent logo blends with black; a null logo
    // gives a plain black frame.
    Image_Draw(background, 0, nullptr, 0);
    if (logo) Image_DrawScaled(logo, 0.0f, 0.0f, 0);
    Camera_BeginMain(0);
    Camera_ShowMain();
}

// 1 when a device asks to leave the logo; Escape also skips later logos.
bool Skipped(AppGlobals& app) {
    for (u32 i = 0; i < kDevices; ++i) {
        const InputDevice* keyboard = Input_GetDevice(INPUT_KEYBOARD, i);
        const InputDevice* pad = Input_GetDevice(INPUT_PAD, i);
        bool skip = Input_IsPressed(keyboard, kEnter);
        for (u16 button : kPadButtons) skip = skip || Input_IsPressed(pad, button);
        if (Input_IsPressed(keyboard, kEscape)) {
            // Outlives this logo: App_ShowLogo returns at once for later logos whose skippable is
            // 1.
            app.logoSkip = 1;
            skip = true;
        }
        if (skip) return true;
    }
    return false;
}

}  // namespace

void App_ShowLogo(const char* name, f32 seconds, u32 fadeOut, u32 skippable) {
    // The negated test also catches a NaN. At the minimum of 0.25, fadeInEnd is 0 and the whole
    // showing is a fade-in.
    if (!(seconds > kFade)) seconds = kFade;
    AppGlobals& app = App_Globals();
    if (app.logoSkip && skippable == 1) return;

    ImageQuad* background = Image_Create(&kBlack, 640, 480);
    ImageQuad* logo = Image_Load(name, 0);
    if (logo) {
        f32 remaining = seconds;
        const f32 fadeInEnd = seconds - kFade;
        u32 last = Time_GetMilliseconds();
        bool skipped = false;
        while (remaining > 0.0f) {
            f32 alpha = 1.0f;
            const u32 now = Time_GetMilliseconds();
            // Unsigned subtraction keeps the step right when the millisecond count wraps.
            const f32 dt = static_cast<f32>(static_cast<u32>(now - last)) * 0.001f;
            last = now;
            remaining -= dt;
            if (remaining < 0.0f) remaining = 0.0f;
            Input_UpdateDevices(dt);
            if (!skipped && skippable == 1 && Skipped(app)) {
                skipped = true;
                // One last frame is still drawn; for a logo longer than kFade with fadeOut set its
                // alpha is 0, so a skip cuts to black without fading.
                remaining = 0.0f;
            }
            if (remaining >= fadeInEnd) {
                // With 3 seconds, fadeInEnd is 2.75; at 2.9 remaining the alpha is 0.1 * 4 = 0.4.
                alpha = (seconds - remaining) * 4.0f;
                if (alpha < 0.0f) alpha = 0.0f;
            } else if (fadeOut && remaining <= kFade) {
                alpha = remaining * 4.0f;
                if (alpha > 1.0f) alpha = 1.0f;
            }
            Image_SetAlpha(logo, alpha);
            Show(background, logo);
        }
        Image_Destroy(logo);
    }
    // Runs outside the logo test, so the screen ends black even when the logo could not be loaded.
    if (fadeOut) Show(background, nullptr);
    Image_Destroy(background);
}
