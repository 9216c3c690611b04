// The cup select screen: one item per cup of four tracks, the cups not yet
// won open for the engine class chosen; leaving writes the cup's tracks.
#include <cstdio>
#include <cstring>

#include "engine/draw/image.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/frontend/screens.h"

namespace {

constexpr u32 kCupTracks = 4;

bool FocusedCupLocked() {
    const FrontEndItem* item = FrontEnd_GetFocusedItem();
    return item && item->locked;
}

// A flag text containing "YES" marks a track with the reverse picture.
bool Reversed(const FrontEndItem* item, u32 track) {
    const char* flag = Item_GetUserData(item, 2 * track + 1);
    return flag && std::strstr(flag, "YES");
}

}  // namespace

void CupSelect_Enter(void*) {
    FrontEndScreen* screen = Screen_Current();
    const i32 open = static_cast<i32>(Progress_GetCupsUnlocked(static_cast<i32>(Screen_GetEngineClass())));
    for (i32 i = 0; i < screen->itemCount; ++i) screen->items[i].locked = i >= open ? 1 : 0;
    // Only the joined players' pads steer.
    Game_GetContext()->lockOut = 1;
}

void CupSelect_Update(void*) {
    FrontEndScreen* screen = Screen_Current();
    const i32 section = static_cast<i32>(Progress_GetCupsUnlocked(static_cast<i32>(Screen_GetEngineClass()))) + 2;
    SlideList_SetSection(&screen->slides, section);
    if (SlideSection* shown = SlideList_GetSection(&screen->slides, screen->slides.current)) {
        shown->alpha = FocusedCupLocked() ? 1.0f : 0.5f;
    }
}

void CupSelect_Overlay(void*) {
    const GameContext* context = Game_GetContext();
    const FrontEndItem* item = FrontEnd_GetFocusedItem();
    if (!context || !context->reverseGraphic || !item || item->locked) return;
    const f32 w = static_cast<f32>(Image_GetWidth(context->reverseGraphic));
    const f32 h = static_cast<f32>(Image_GetHeight(context->reverseGraphic));
    // Only the four tracks carry flags.
    for (u32 i = 0; i < kCupTracks; ++i) {
        ImageQuad* secondary = item->secondaryImage[i];
        if (!secondary || !Reversed(item, i)) continue;
        const f32 x = static_cast<f32>(Image_GetWidth(secondary)) + item->secondaryPos[i][0] - 2.0f / 3.0f * w;
        const f32 rect[4] = {x, item->secondaryPos[i][1], w, h};
        Image_Draw(context->reverseGraphic, 0, rect, 0);
    }
}

void CupSelect_Leave(void*) {
    const FrontEndItem* item = FrontEnd_GetFocusedItem();
    for (u32 t = 0; t < kCupTracks; ++t) {
        const char* track = Item_GetUserData(item, 2 * t);
        if (!track) {
            std::fprintf(stderr, "orx: cup %d names no track %u\n", Screen_Current()->focus, t + 1);
            track = "NONE";
        }
        RaceSetup_SetTrackConfig(track, t);
    }
    RaceSetup_SetTrackConfig("NONE", kCupTracks);
}
