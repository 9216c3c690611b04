/*
 * Runs the pause menu of a race as a state machine held in one allocated record. Pause_Update
 * reads the pads, acts on the current state and returns a result when the race has to be restarted
 * or ended; carrying that out is left to the caller. Opening the menu pauses the sounds and ties
 * the game context to one pad. Pause_Init has to come first, since without the record the other
 * functions do nothing or return neutral values. The replay and lap states are not entered from
 * within this code, but a caller can set them with Pause_SetState.
 */
#include "game/race/world/pausemenu.h"

#include <initializer_list>

#include "engine/core/config.h"
#include "engine/core/memory.h"
#include "engine/draw/image.h"
#include "engine/platform/sound.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padquery.h"
#include "game/race/truckmain.h"
#include "game/race/world/pausemenu_internal.h"

namespace {

PauseRecord* gPause = nullptr;
// Seconds left until the stick may move a slider again.
f32 gSliderRepeat = 0.0f;

constexpr f32 SLIDER_REPEAT = 0.1f;
constexpr f32 VOLUME_STEP = 1.0f / 16.0f;

ImageQuad* LoadImage(ConfigFile* cfg, const char* key, u32 blendMode) {
    char name[CFG_NAME_CAPACITY];
    if (!Cfg_GetString(cfg, key, name, sizeof name) || !name[0]) return nullptr;
    ImageQuad* image = Image_Load(name, 1);
    if (image == nullptr) return nullptr;
    Image_SetBlendMode(image, blendMode);
    Image_SetAlpha(image, 1.0f);
    return image;
}

// The record was zeroed, so without the configuration, or for an image that fails to load, the
// pointer simply stays null.
void LoadImages() {
    ConfigFile* cfg = Cfg_Open("PauseMenu.cfg");
    if (cfg == nullptr) return;
    Cfg_SetSection(cfg, "PauseMenuData");
    Cfg_SetSubSection(cfg, "PauseMenu");
    gPause->darkener = LoadImage(cfg, "ScreenAlphaDown", IMAGE_BLEND_DARKEN);
    // Has to follow LoadImage, which sets the alpha to 1; this brings it down to one half.
    if (gPause->darkener) Image_SetColour(gPause->darkener, 0.5f, 0.5f, 0.5f, 0.5f);
    gPause->surround = LoadImage(cfg, "MenuSurround", IMAGE_BLEND_ALPHA);
    gPause->sliderBackground = LoadImage(cfg, "SliderBackground", IMAGE_BLEND_ALPHA);
    gPause->slider = LoadImage(cfg, "Slider", IMAGE_BLEND_ALPHA);
    Cfg_Close(cfg);
}

// The context stores "any pad" as -1, not as PAD_ANY.
void SetMenuPad(u8 pad) {
    if (GameContext* context = Game_GetContext()) context->onlyPad = pad == PAD_ANY ? -1 : static_cast<i8>(pad);
}

void Open() {
    const GameContext* context = Game_GetContext();
    gPause->pad = context ? context->lastPad : 0;
    gPause->state = PAUSE_MENU;
    gPause->selection = PAUSE_CONTINUE;
    Sound_PauseAll(1);
    SetMenuPad(gPause->pad);
}

void Resume() {
    gPause->state = PAUSE_HIDDEN;
    Sound_PauseAll(0);
}

// The answer starts at 0, which is "no", so pressing accept again without moving the stick only
// leads back to the menu.
void Ask(u32 action) {
    gPause->action = action;
    gPause->state = PAUSE_ARE_YOU_SURE;
    gPause->choice = 0;
}

// One sixteenth up or down, kept on the sixteenths; 0 at a limit.
u32 StepVolume(f32* volume, f32 step) {
    f32 next = *volume + step;
    next = next < 0.0f ? 0.0f : next > 1.0f ? 1.0f : next;
    // The cast cuts down to a whole sixteenth: 0.53 plus a step is 0.5925, or 9.48 sixteenths,
    // which becomes 9 / 16 = 0.5625.
    next = static_cast<f32>(static_cast<i32>(next * 16.0f)) / 16.0f;
    // An exact comparison works because sixteenths have no rounding error in a float. At 1.0 a
    // step up is clamped to 1.0 again, so the caller plays no sound.
    if (next == *volume) return 0;
    *volume = next;
    return 1;
}

// A held stick moves the slider about once every tenth of a second. After a release the timer runs
// out and rests at 0, so the next push acts at once.
void MoveSlider() {
    gSliderRepeat -= Game_GetFrameTime();
    if (gSliderRepeat > 0.0f) return;
    gSliderRepeat = 0.0f;
    const u32 right = Pad_StickRight(PAD_ANY), left = right ? 0 : Pad_StickLeft(PAD_ANY);
    if (!right && !left) return;
    // Started before the selection is looked at, so a push on a row without a slider also begins
    // the wait.
    gSliderRepeat = SLIDER_REPEAT;
    GameContext* context = Game_GetContext();
    const u32 selection = gPause->selection;
    if (context == nullptr || (selection != PAUSE_MUSIC_VOLUME && selection != PAUSE_EFFECTS_VOLUME)) return;
    f32* volume = selection == PAUSE_MUSIC_VOLUME ? &context->musicVolume : &context->effectsVolume;
    if (!StepVolume(volume, right ? VOLUME_STEP : -VOLUME_STEP)) return;
    if (selection == PAUSE_MUSIC_VOLUME) {
        TruckMain_SetMusicVolume(*volume);
    } else {
        Sound_SetMasterVolume(*volume);
    }
    FrontEnd_PlayMoveSound();
}

void UpdateMenu() {
    // The selection stops at both ends and does not wrap around.
    if (Pad_UpPressed(PAD_ANY) && gPause->selection > PAUSE_CONTINUE) --gPause->selection;
    if (Pad_DownPressed(PAD_ANY) && gPause->selection < PAUSE_QUIT) ++gPause->selection;
    // 0 stands for nothing chosen, so none of the entries handled below may have that value.
    u32 action = Pad_AcceptPressed(PAD_ANY) ? gPause->selection : 0;
    // Start overrides an accepted entry and resumes the race from any row.
    if (Pad_StartPressed(PAD_ANY)) action = PAUSE_CONTINUE;
    MoveSlider();
    switch (action) {
        case PAUSE_CONTINUE: Resume(); break;
        case PAUSE_RESTART:
            // The stars carried into this race are given up once a restart is asked for.
            if (GameData_GetUseCurrentStars()) TruckMain_SetCarryStars(0);
            Ask(PAUSE_RESTART);
            break;
        case PAUSE_QUIT: Ask(PAUSE_QUIT); break;
        default: break;
    }
}

void ChooseYesNo() {
    // Down means no and up means yes. Up is tested last and wins if both are reported.
    if (Pad_StickDown(PAD_ANY)) gPause->choice = 0;
    if (Pad_StickUp(PAD_ANY)) gPause->choice = 1;
}

u32 UpdateAreYouSure() {
    ChooseYesNo();
    if (!Pad_AcceptPressed(PAD_ANY)) return PAUSE_RESULT_NONE;
    if (!gPause->choice) {
        gPause->state = PAUSE_MENU;
        return PAUSE_RESULT_NONE;
    }
    gPause->state = PAUSE_HIDDEN;
    // When quitting, the sounds stay paused; only a restart lets them run again.
    if (gPause->action != PAUSE_QUIT) Sound_PauseAll(0);
    TruckMain_StopMusic();
    // The menu entry itself is returned as the result, so PAUSE_RESTART and PAUSE_QUIT have to
    // agree in value with the matching PAUSE_RESULT_ codes.
    return gPause->action;
}

u32 UpdateReplayLevel() {
    ChooseYesNo();
    if (!Pad_AcceptPressed(PAD_ANY)) return PAUSE_RESULT_NONE;
    gPause->state = PAUSE_HIDDEN;
    // Unlike the other question, "no" is an outcome here too: it ends the race and does not return
    // to the menu.
    return gPause->choice ? PAUSE_RESULT_RESTART : PAUSE_RESULT_END_RACE;
}

}  // namespace

void Pause_Init() {
    // Releases an earlier record first, so that initialising twice does not leak it or its images.
    Pause_Shutdown();
    gPause = static_cast<PauseRecord*>(Mem_CallocAligned(sizeof(PauseRecord), 16));
    gSliderRepeat = 0.0f;
    if (gPause != nullptr) LoadImages();
}

void Pause_Shutdown() {
    if (gPause == nullptr) return;
    for (ImageQuad* image : {gPause->surround, gPause->darkener, gPause->sliderBackground, gPause->slider})
        Image_Destroy(image);
    Mem_FreeAligned(gPause);
    gPause = nullptr;
    // Lifts the tie to one pad in case the menu was still open. This is not reached when there was
    // no record.
    SetMenuPad(PAD_ANY);
}

u32 Pause_Update() {
    if (gPause == nullptr) return PAUSE_RESULT_NONE;
    switch (gPause->state) {
        case PAUSE_HIDDEN:
            if (Pad_StartPressed(PAD_ANY) || Pad_AnyPauseRequest()) {
                Open();
            } else {
                // Resume leaves the pad tied; the tie is lifted here on the next update, and on
                // each later one while the menu stays hidden.
                SetMenuPad(PAD_ANY);
            }
            return PAUSE_RESULT_NONE;
        case PAUSE_MENU: UpdateMenu(); return PAUSE_RESULT_NONE;
        case PAUSE_ARE_YOU_SURE: return UpdateAreYouSure();
        case PAUSE_REPLAY_LEVEL: return UpdateReplayLevel();
        // There is nothing to choose in this state: accepting restarts the race.
        case PAUSE_LAP_TOO_LONG:
            if (!Pad_AcceptPressed(PAD_ANY)) return PAUSE_RESULT_NONE;
            gPause->state = PAUSE_HIDDEN;
            return PAUSE_RESULT_RESTART;
        default: return PAUSE_RESULT_NONE;
    }
}

PauseRecord* Pause_GetRecord() { return gPause; }
u32 Pause_IsActive() { return gPause && gPause->state != PAUSE_HIDDEN ? 1 : 0; }
u32 Pause_GetState() { return gPause ? gPause->state : PAUSE_HIDDEN; }
u32 Pause_GetSelection() { return gPause ? gPause->selection : 0; }
u32 Pause_GetChoice() { return gPause ? gPause->choice : 0; }

// Changes the state and puts the answer back to "no". Unlike Open, it neither pauses the sounds
// nor ties the pad.
void Pause_SetState(u32 state) {
    if (gPause == nullptr) return;
    gPause->state = state;
    gPause->choice = 0;
}
