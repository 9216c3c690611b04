/*
 * Runs one frame of the front end's logic. FrontEnd_Update sees to music, the memory card
 * dialogue, the escape key and test runs, calls the screen's own update, moves a screen change
 * along, and then lets input and animation act on the screen that is current after that. The state
 * is in the game context: a nextScreen that differs from currentScreen keeps a transition running,
 * and clearing updateResult during the frame makes the update return null.
 */
#include <cmath>

#include "engine/draw/camera.h"
#include "engine/objects/scalar.h"
#include "engine/platform/input.h"
#include "engine/platform/sound.h"
#include "engine/platform/streamsound.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_attract.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/memcard.h"
#include "game/frontend/padquery.h"

namespace {

constexpr f32 kMaxStep = 0.05f;
// Lies past 1, where the drawn cover is already full, so the screen stays covered for a moment on
// either side of the switch.
constexpr f32 kFadeFull = 1.25f;
constexpr f32 kFadeRate = 4.0f;
constexpr f32 kHoverSoundTime = 0.5f;
constexpr u16 kEscapeKey = 1;

// Outlives a single update: the first test run starts the race, and the next time through asks to
// quit.
u32 g_testRaceRun;

bool Has(const FrontEndItem& item, u32 style) { return (item.style & (1u << style)) != 0; }

FrontEndScreen* Current(GameContext* context) { return &context->screens[context->currentScreen]; }

// Waits until the card dialogue has closed. The first request starts the stream, later ones only
// lift its pause, and each request is used up here.
void UpdateMusic(GameContext* context) {
    if (MemCardUI_IsRunning() || !context->musicWanted) return;
    if (!context->musicStarted) {
        if (context->music) StreamSound_Play(context->music);
        context->musicStarted = 1;
    } else if (context->music) {
        Sound_Pause(context->music, 0);
    }
    if (context->music) StreamSound_SetVolume(context->music, context->musicVolume);
    context->musicWanted = 0;
}

void Quit(GameContext* context) {
    Game_SetNextProcess(NEXT_PROCESS_QUIT);
    context->updateResult = nullptr;
}

// On the main screen escape opens the quit screen, or quits at once when that one has no items; on
// the quit screen it quits, and elsewhere it is ignored.
void QuitWithEscape(GameContext* context) {
    const InputDevice* keyboard = Input_GetDevice(INPUT_KEYBOARD, 0);
    if (!keyboard || !Input_IsPressed(keyboard, kEscapeKey)) return;
    if (context->currentScreen == SCREEN_MAIN) {
        if (context->screens[SCREEN_QUIT].itemCount > 0) FrontEnd_ChangeScreen(SCREEN_QUIT, 1);
        else Quit(context);
    } else if (context->currentScreen == SCREEN_QUIT) {
        Quit(context);
    }
}

// The enter callback runs before time, slide timers and result are reset, so values it writes
// there are lost.
void EnterScreen(GameContext* context, i32 id) {
    context->currentScreen = id;
    if (id == SCREEN_NONE) return;
    FrontEndScreen& screen = context->screens[id];
    if (FrontEnd_GetCallbacks(id).enter) FrontEnd_GetCallbacks(id).enter(nullptr);
    screen.time = 0.0f;
    for (i32 s = 0; s < screen.slides.count; ++s) {
        screen.slides.sections[s].timer = 0.0f;
        screen.slides.sections[s].alpha = 0.0f;
    }
    screen.result = -1;
}

void Transition(GameContext* context, f32 dt) {
    FrontEndScreen& current = *Current(context);
    if (context->nextScreen == context->currentScreen) {
        // Ends at exactly 0, because Accept and FrontEnd_Navigate compare the fade with 0 before
        // they act.
        current.fade = current.fade > kFadeRate * dt ? current.fade - kFadeRate * dt : 0.0f;
        return;
    }
    FrontEndScreen& next = context->screens[context->nextScreen];
    if (current.fade >= kFadeFull || (!current.fadeEntry && !next.fadeEntry)) {
        current.fade = 0.0f;
        // Must come before EnterScreen, which changes currentScreen and with it the callbacks
        // found here.
        if (FrontEnd_GetCallbacks(context->currentScreen).leave) FrontEnd_GetCallbacks(context->currentScreen).leave(nullptr);
        EnterScreen(context, context->nextScreen);
    } else {
        current.fade = current.fade + kFadeRate * dt < kFadeFull ? current.fade + kFadeRate * dt : kFadeFull;
        next.fade = kFadeFull;
    }
    context->infoOverride[0] = 0;
}

// Moves the focus one selectable item in a direction; 1 when it moved.
bool MoveFocus(FrontEndScreen* screen, i32 step) {
    // Does not wrap: past either end the focus stays where it was.
    for (i32 i = screen->focus + step; i >= 0 && i < screen->itemCount; i += step) {
        if (Has(screen->items[i], ITEMSTYLE_IGNORE)) continue;
        screen->focus = i;
        screen->items[i].hoverTimer = 0.0f;
        return true;
    }
    return false;
}

void Accept(FrontEndScreen* screen) {
    FrontEndItem* item = FrontEnd_GetFocusedItem();
    if (screen->fade != 0.0f || screen->override == 1 || !item) return;
    if (item->locked) {
        FrontEnd_PlaySound(FESOUND_INVALID);
        return;
    }
    FrontEnd_PlaySound(item->sound);
    if (item->link >= 0) {
        FrontEnd_ChangeScreen(item->link, 1);
        // Written to the screen being left; EnterScreen sets it back to -1 when that screen is
        // entered again.
        screen->result = item->returnValue;
    } else if (item->cardMode != 0) {
        MemCardUI_SetMode(item->cardMode);
        FrontEnd_PlaySelectSound();
    }
}

void AnimateItems(FrontEndScreen* screen, f32 dt) {
    for (i32 i = 0; i < screen->itemCount; ++i) {
        FrontEndItem& item = screen->items[i];
        if (Has(item, ITEMSTYLE_IGNORE)) continue;
        if (i == screen->focus) FrontEnd_AnimateFocusedItem(&item, dt);
        else FrontEnd_AnimateItem(&item, dt);
        for (u32 c = 0; c < 2; ++c) item.bobOffset[c] = Math_Lerp(item.bobOffset[c], item.bobTarget[c], dt);
        item.timer += dt;
        if (i != screen->focus || item.hoverTimer < 0.0f) continue;
        item.hoverTimer = item.hoverTimer + dt < kFadeFull ? item.hoverTimer + dt : kFadeFull;
        // The sound plays once the focus has rested for 0.5. The negative timer then keeps it from
        // repeating until the timer is set back, as MoveFocus does.
        if (item.hoverTimer >= kHoverSoundTime) {
            FrontEnd_PlaySound(item.soundHi);
            item.hoverTimer = -1.0f;
        }
    }
}

// Eases an item towards its focused or unfocused values; a property without its style bit is held
// at 1. The bob only gets a target here, and AnimateItems moves the offset after it.
void Animate(FrontEndItem* item, f32 dt, bool focused) {
    const f32 k = 4.0f * dt;
    const f32 t = item->timer;
    const f32* bob = focused ? item->bobHi : item->bobLo;
    const bool bobs = Has(*item, focused ? ITEMSTYLE_BOBHI : ITEMSTYLE_BOBLO);
    item->bobTarget[0] = bobs ? std::sin(2.0f * t) * bob[0] : 0.0f;
    item->bobTarget[1] = bobs ? std::sin(3.0f * t) * bob[1] : 0.0f;
    const f32 scale = focused ? item->scaleHi : item->scaleLo;
    const f32 fade = focused ? item->fadeHi : item->fadeLo;
    const f32 dull = focused ? item->dullHi : item->dullLo;
    item->textScale = Has(*item, ITEMSTYLE_SCALE) ? Math_Lerp(item->textScale, scale, k) : 1.0f;
    item->imageScale = Has(*item, ITEMSTYLE_SCALEICON) ? Math_Lerp(item->imageScale, scale, k) : 1.0f;
    item->fade = Has(*item, ITEMSTYLE_FADE) ? Math_Lerp(item->fade, fade, k) : 1.0f;
    item->dull = Has(*item, ITEMSTYLE_DULL) ? Math_Lerp(item->dull, dull, k) : 1.0f;
    item->iconDull = Has(*item, ITEMSTYLE_DULLICON) ? Math_Lerp(item->iconDull, dull, k) : 1.0f;
}

}  // namespace

FrontEndItem* FrontEnd_GetFocusedItem() {
    GameContext* context = Game_GetContext();
    if (!context) return nullptr;
    FrontEndScreen* screen = Current(context);
    return screen->focus >= 0 && screen->focus < screen->itemCount ? &screen->items[screen->focus] : nullptr;
}

// Puts the item straight at the values Animate eases towards. A zero timer gets a random start,
// since items with equal timers would bob in step.
void FrontEnd_ItemInit(FrontEndItem* item, u32 focused) {
    if (item->timer == 0.0f) item->timer = 0.5f * Math_RandomSigned() + 0.5f;
    const bool hi = focused != 0;
    item->textScale = Has(*item, ITEMSTYLE_SCALE) ? (hi ? item->scaleHi : item->scaleLo) : 1.0f;
    item->imageScale = Has(*item, ITEMSTYLE_SCALEICON) ? (hi ? item->scaleHi : item->scaleLo) : 1.0f;
    item->fade = Has(*item, ITEMSTYLE_FADE) ? (hi ? item->fadeHi : item->fadeLo) : 1.0f;
    item->dull = Has(*item, ITEMSTYLE_DULL) ? (hi ? item->dullHi : item->dullLo) : 1.0f;
    item->iconDull = Has(*item, ITEMSTYLE_DULLICON) ? (hi ? item->dullHi : item->dullLo) : 1.0f;
}

void FrontEnd_AnimateFocusedItem(FrontEndItem* item, f32 dt) { Animate(item, dt, true); }
void FrontEnd_AnimateItem(FrontEndItem* item, f32 dt) { Animate(item, dt, false); }

u32 FrontEnd_PrevPressed() {
    const GameContext* context = Game_GetContext();
    const bool horizontal = context && context->screens[context->currentScreen].horizontal == 1;
    return horizontal ? Pad_LeftPressed(PAD_ANY) : Pad_UpPressed(PAD_ANY);
}

u32 FrontEnd_NextPressed() {
    const GameContext* context = Game_GetContext();
    const bool horizontal = context && context->screens[context->currentScreen].horizontal == 1;
    return horizontal ? Pad_RightPressed(PAD_ANY) : Pad_DownPressed(PAD_ANY);
}

void FrontEnd_Navigate(f32 dt) {
    GameContext* context = Game_GetContext();
    if (!context) return;
    FrontEndScreen* screen = Current(context);
    const bool still = screen->fade == 0.0f;
    const bool horizontal = screen->horizontal == 1;
    // One input is handled per update, directions first. A direction pressed on a static or fading
    // screen is used up without effect.
    if (FrontEnd_PrevPressed()) {
        if (still && screen->isStatic != 1 && MoveFocus(screen, -1)) FrontEnd_PlayMoveSound();
    } else if (FrontEnd_NextPressed()) {
        if (still && screen->isStatic != 1 && MoveFocus(screen, 1)) FrontEnd_PlayMoveSound();
    } else if (context->currentScreen == SCREEN_TITLE) {
        // With horizontal at 1, accept leads to the tutorial and start to the main screen;
        // otherwise accept leads to the main screen. Only the way to the tutorial puts the title
        // in the history.
        if (horizontal && Pad_AcceptPressed(PAD_ANY)) FrontEnd_ChangeScreen(SCREEN_TUTORIAL, 1);
        else if ((!horizontal && Pad_AcceptPressed(PAD_ANY)) || (horizontal && Pad_StartPressed(PAD_ANY)))
            FrontEnd_ChangeScreen(SCREEN_MAIN, 0);
    } else if (Pad_AcceptPressed(PAD_ANY)) {
        Accept(screen);
    } else if (Pad_BackPressed(PAD_ANY)) {
        const i32 id = context->currentScreen;
        if (id != SCREEN_TITLE && id != SCREEN_MAIN && id != SCREEN_QUIT && still) {
            FrontEnd_Back();
            FrontEnd_PlaySelectSound();
        }
    }
    AnimateItems(screen, dt);
}

Process* FrontEnd_Update(Process* process, f32 dt) {
    GameContext* context = Game_GetContext();
    if (!context) return nullptr;
    context->updateResult = process;
    // A long frame counts as 0.05, so that fades and timers do not jump after a stall.
    if (dt > kMaxStep) dt = kMaxStep;
    UpdateMusic(context);
    const bool testRun = Game_GetWadProcess() || Game_GetTestProcess();
    Process* card = testRun ? nullptr : MemCardUI_Run();
    // The dialogue's process takes the place of the result, and musicWanted makes UpdateMusic lift
    // the pause once the dialogue has closed.
    if (card && context->currentScreen != SCREEN_LAUNCH && context->nextScreen != SCREEN_LAUNCH) {
        if (context->music) Sound_Pause(context->music, 1);
        context->musicWanted = 1;
        context->updateResult = card;
    }
    FrontEnd_UpdateAttract(dt, !testRun && card == nullptr);
    QuitWithEscape(context);
    if (testRun && context->updateResult) {
        if (!g_testRaceRun) {
            g_testRaceRun = 1;
            FrontEnd_StartTestRace();
        } else {
            Quit(context);
        }
    }

    FrontEndScreen* screen = Current(context);
    screen->time += dt;
    if (FrontEnd_GetCallbacks(context->currentScreen).update) FrontEnd_GetCallbacks(context->currentScreen).update(&dt);
    Transition(context, dt);
    if (context->currentScreen != SCREEN_NONE) {
        // Fetched again, because Transition may have made another screen current.
        screen = Current(context);
        if (context->mainCamera) {
            context->mainCamera->clearColour = {static_cast<u8>(screen->backColour[0] * 255.0f),
                                                static_cast<u8>(screen->backColour[1] * 255.0f),
                                                static_cast<u8>(screen->backColour[2] * 255.0f), 64};
        }
        FrontEnd_CheatEntry(dt);
        FrontEnd_Navigate(dt);
        SlideList_Update(&screen->slides, dt);
    }
    return context->updateResult;
}
