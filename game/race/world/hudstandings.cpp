// The separator between split-screen views and the standings bar: every
// racer's character icon along a bar by its progress round the lap.
#include "app/appframe.h"
#include "engine/draw/image.h"
#include "game/race/world/hud_internal.h"

void Hud_DrawSeparator(u32) {
    HudState* state = Hud_GetState();
    if (state == nullptr || state->separator == nullptr || state->separatorWidth <= 0) return;
    const f32 screenWidth = static_cast<f32>(App_GetScreenWidth());
    const f32 width = static_cast<f32>(state->separatorWidth) * 640.0f / screenWidth;
    const f32 rect[4] = {320.0f - width * 0.5f, 0.0f, width, 480.0f};
    Image_Draw(state->separator, 0, rect, 0);
}

namespace {

// One racer's icon on the bar, eased toward the racer's progress round the
// lap (faster when it falls back, as at a new lap).
void Hud_DrawStandingsMarker(HudData* hud, const HudRacer& racer, f32* marker, f32 y, f32 dt) {
    const f32 offset = racer.hasProgress ? hud->barLength * racer.lapPosition : 0.0f;
    *marker += (offset - *marker) * (offset < *marker ? 10.0f * dt : dt);
    ImageQuad* icon = Hud_GetCharacterIcon(racer.character);
    if (icon == nullptr) return;
    const f32 w = static_cast<f32>(Image_GetWidth(icon)), h = static_cast<f32>(Image_GetHeight(icon));
    const f32 rect[4] = {hud->markerPos.x + *marker - w * 0.5f, y - h * 0.5f, w, h};
    Image_Draw(icon, 0, rect, 0);
}

}  // namespace

void Hud_DrawStandings(const HudFrame* frame, u32 views) {
    HudState* state = Hud_GetState();
    HudData* hud = state ? state->players[0] : nullptr;
    if (hud == nullptr || hud->background == nullptr) return;
    const f32 height = static_cast<f32>(Image_GetHeight(hud->background));
    const f32 y = views > 1 ? 240.0f - height * 0.5f : hud->backgroundPos.y;
    const f32 bar[4] = {hud->backgroundPos.x, y, 640.0f - hud->backgroundPos.x - 16.0f, height};
    Image_Draw(hud->background, 0, bar, 0);
    const f32 markerY = views > 1 ? 240.0f : hud->markerPos.y;
    const f32 dt = frame->paused ? 0.0f : frame->dt;
    // From the last place to the first: the leader's icon is drawn on top.
    for (u32 place = frame->racerCount; place-- > 0;) {
        for (u32 i = 0; i < frame->racerCount && i < HUD_RACERS; ++i) {
            const HudRacer& racer = frame->racers[i];
            if (racer.present && racer.place == place)
                Hud_DrawStandingsMarker(hud, racer, &hud->markerOffsets[i], markerY, dt);
        }
    }
}
