/*
 * Keeps one camera per player, rebuilding the whole set when the player count changes.
 */
#include "game/frontend/showroom_views.h"

#include "engine/draw/camera.h"

namespace {

constexpr f32 kTop = 0.125f;    // under the title
constexpr f32 kBottom = 0.81f;  // over the info bar
constexpr f32 kGap = 0.02f;
constexpr f32 kFov = 0.7f;

}  // namespace

void ShowroomViews_Rect(u32 n, u32 i, f32 rect[4]) {
    const f32 height = kBottom - kTop;
    if (n <= 1) {
        // One player: a large view in the middle, a little wider than high.
        const f32 rows[4] = {0.2f, kTop, 0.6f, height};
        for (u32 k = 0; k < 4; ++k) rect[k] = rows[k];
        return;
    }
    const u32 column = i % 2, row = n == 2 ? 0 : i / 2;
    // Two columns and three gaps fill the width, so each view is 0.47 wide. View 3 of 4 starts at
    // x 0.51 and y 0.4775. Three players use the same grid with its last cell empty.
    const f32 w = (1.0f - 3.0f * kGap) / 2.0f;
    const f32 h = n == 2 ? height : (height - kGap) / 2.0f;
    rect[0] = kGap + static_cast<f32>(column) * (w + kGap);
    rect[1] = kTop + static_cast<f32>(row) * (h + kGap);
    rect[2] = w;
    rect[3] = h;
}

void ShowroomViews_Fit(ShowroomViews* views, u32 n) {
    // Repeated calls with the same count cost nothing, and a count outside 1..4 leaves the present
    // cameras alone.
    if (!views || n == 0 || n > SHOWROOM_VIEWS || views->layout == n) return;
    ShowroomViews_Destroy(views);
    for (u32 i = 0; i < n; ++i) {
        f32 rect[4];
        ShowroomViews_Rect(n, i, rect);
        ViewCamera* camera = Camera_CreateScaled(rect[0], rect[1], rect[2], rect[3], 0.5f, 15.0f);
        // A camera that can't be made leaves its entry null.
        if (!camera) continue;
        Camera_SetAspect(camera, 1.0f, 1.0f);  // square pixels
        Camera_SetFov(camera, kFov);
        views->cameras[i] = camera;
    }
    views->layout = n;
}

void ShowroomViews_Destroy(ShowroomViews* views) {
    if (!views) return;
    for (ViewCamera*& camera : views->cameras) Camera_DestroyAndClear(&camera);
    // Layout 0 makes the next Fit build anew.
    views->layout = 0;
}
