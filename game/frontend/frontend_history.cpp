/*
 * Requests screen changes, remembers the way back and plays the front end's sounds. The history is
 * a list of screen ids ended by -1: a change may push the current screen, and going back pops the
 * last one. Both only set nextScreen; the switch itself is made by the update's transition.
 */
#include "engine/platform/sound.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"

namespace {

bool ScreenOk(i32 screen) { return screen >= 0 && screen < static_cast<i32>(FRONTEND_SCREENS); }

}  // namespace

void FrontEnd_PlaySound(i32 id) {
    GameContext* context = Game_GetContext();
    // Id 0 and ids with no sound loaded pass silently.
    if (context && id > 0 && id < static_cast<i32>(FRONTEND_SOUNDS) && context->sounds[id]) {
        Sound_Play(context->sounds[id], nullptr);
    }
}

void FrontEnd_PlaySelectSound() { FrontEnd_PlaySound(FESOUND_SCREENCHANGE); }
void FrontEnd_PlayMoveSound() { FrontEnd_PlaySound(FESOUND_MOVEFOCUS); }

// Returns the place filled in the history, or FRONTEND_HISTORY when nothing was pushed.
u32 FrontEnd_ChangeScreen(i32 screen, u32 pushHistory) {
    GameContext* context = Game_GetContext();
    if (!context || !ScreenOk(screen)) return FRONTEND_HISTORY;
    if (screen != SCREEN_NONE) FrontEnd_PlaySelectSound();
    context->nextScreen = screen;
    FrontEndScreen& target = context->screens[screen];
    target.focus = 0;
    SlideList_SetSection(&target.slides, 0);
    // The focus goes to the first selectable item and stays 0 when there is none.
    for (i32 i = 0; i < target.itemCount; ++i) {
        if (!(target.items[i].style & (1u << ITEMSTYLE_IGNORE))) {
            target.focus = i;
            break;
        }
    }
    if (!pushHistory) return FRONTEND_HISTORY;
    for (u32 k = 0; k < FRONTEND_HISTORY; ++k) {
        if (context->history[k] != -1) continue;
        context->history[k] = context->currentScreen;
        // Moves the end mark along, since older ids may lie behind it.
        if (k + 1 < FRONTEND_HISTORY) context->history[k + 1] = -1;
        return k;
    }
    return FRONTEND_HISTORY;  // full: the current screen is not remembered
}

void FrontEnd_Back() {
    GameContext* context = Game_GetContext();
    if (!context) return;
    u32 k = 0;
    while (k < FRONTEND_HISTORY && context->history[k] != -1) ++k;
    // With an empty history the request is dropped and nextScreen stays as it is.
    if (k == 0) return;
    // A full history pops its last place.
    context->nextScreen = context->history[k - 1];
    context->history[k - 1] = -1;
}

AnimInstance* FrontEnd_GetScreenAnim(i32 screen, i32 n) {
    GameContext* context = Game_GetContext();
    if (!context || !ScreenOk(screen) || n < 0 || n >= context->screens[screen].animCount) return nullptr;
    return context->screens[screen].anims[n].anim;
}

FrameNode* FrontEnd_GetScreenAnimFrame(i32 screen, i32 n) {
    GameContext* context = Game_GetContext();
    if (!context || !ScreenOk(screen) || n < 0 || n >= context->screens[screen].animCount) return nullptr;
    return context->screens[screen].anims[n].frame;
}
