// The sound options screen: music and effects volumes in sixteenths and a
// two-way switch, each change heard at once, kept only when accepted.
#include <cmath>

#include "base/format.h"
#include "engine/assets/matanim.h"
#include "engine/core/memory.h"
#include "engine/draw/camera.h"
#include "engine/objects/framenode.h"
#include "engine/platform/sound.h"
#include "engine/platform/streamsound.h"
#include "engine/scene/animinstance.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_view.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/memcard.h"
#include "game/frontend/padquery.h"
#include "game/frontend/screens.h"

namespace {

// A sixteenth is exact in binary floating point, so repeated steps gather no rounding error and
// the ends land on exactly 0 and 1.
constexpr f32 kStep = 1.0f / 16.0f;
constexpr f32 kRepeat = 0.1f;
constexpr i32 kMemCardSaveSettings = 4;

// Items 0 to 2 take the focus and are what Change acts on. Items 3 and 4 are only animated, to
// show which way the switch stands.
enum : i32 { ITEM_MUSIC = 0, ITEM_EFFECTS = 1, ITEM_SWITCH = 2, ITEM_SWITCH_ON = 3, ITEM_SWITCH_OFF = 4 };

struct SoundOptionsBlock {
    FrameNode* root;
    MatAnim* highlight[2];
};

// Enter clears all of this, so no acceptance or repeat wait carries over from an earlier visit.
// The two saved volumes are what Leave puts back when accepted is still 0.
struct SoundOptionsState {
    SoundOptionsBlock* block;
    u32 accepted;
    f32 savedEffects, savedMusic;
    f32 repeat;
};

SoundOptionsState g_sound;

FrontEndScreen& Screen() { return Game_GetContext()->screens[SCREEN_SOUNDOPTIONS]; }

// One step of a volume toward dir (-1 or +1), landing on a sixteenth within 0..1.
f32 StepVolume(f32 volume, i32 dir) {
    // Flooring puts an off-grid volume on the grid with its first step: 0.53 goes up to 9/16
    // (0.5625) and down to 7/16 (0.4375). From 0.5, the steps give 0.5625 and 0.4375.
    const f32 stepped = std::floor((volume + static_cast<f32>(dir) * kStep) * 16.0f) / 16.0f;
    return stepped < 0.0f ? 0.0f : (stepped > 1.0f ? 1.0f : stepped);
}

void ApplyMusic(GameContext* context) {
    if (context->music) StreamSound_SetVolume(context->music, context->musicVolume);
}

// A held Left (dir -1) or Right (+1) on the focused item; 1 when a value changed.
bool Change(GameContext* context, i32 item, i32 dir) {
    // The switch doesn't toggle: Left sets 1 and Right sets 0, so holding a direction changes it
    // once and then returns false.
    if (item == ITEM_SWITCH) {
        const u32 value = dir < 0 ? 1u : 0u;
        if (context->soundSwitch == value) return false;
        context->soundSwitch = value;
        return true;
    }
    // A focus that is neither volume gives a null pointer and ends as "nothing changed". A volume
    // already at its limit does too, which keeps the sound in Update from playing at the ends.
    f32* volume = item == ITEM_MUSIC ? &context->musicVolume : item == ITEM_EFFECTS ? &context->effectsVolume : nullptr;
    if (!volume || (dir < 0 && *volume <= 0.0f) || (dir > 0 && *volume >= 1.0f)) return false;
    *volume = StepVolume(*volume, dir);
    if (item == ITEM_MUSIC) ApplyMusic(context);
    else Sound_SetMasterVolume(context->effectsVolume);
    return true;
}

void PoseSlider(i32 n, f32 volume) {
    AnimInstance* anim = FrontEnd_GetScreenAnim(SCREEN_SOUNDOPTIONS, n);
    if (!anim) return;
    if (!AnimInstance_GetTrack(anim)) AnimInstance_Update(anim, 0.0f);
    // The volume picks a fraction of the time AnimInstance_GetStartTime returns, so 0.25 passes a
    // quarter of it. An instance that has no track yet gets an update of 0 first.
    AnimInstance_Update(anim, AnimInstance_GetStartTime(anim) * volume);
}

void ShowHighlight(i32 focus) {
    if (!g_sound.block) return;
    // Music focus gives frames 0 and 1, effects focus gives 1 and 0, and any other focus gives 0
    // for both.
    const u32 first = focus == ITEM_EFFECTS ? 1 : 0;
    const u32 second = focus == ITEM_MUSIC ? 1 : 0;
    if (g_sound.block->highlight[0]) MatAnim_SetFrame(g_sound.block->highlight[0], first);
    if (g_sound.block->highlight[1]) MatAnim_SetFrame(g_sound.block->highlight[1], second);
}

}  // namespace

void SoundOptions_Enter(void*) {
    GameContext* context = Game_GetContext();
    g_sound = SoundOptionsState{};
    g_sound.block = static_cast<SoundOptionsBlock*>(Mem_CallocAligned(sizeof(SoundOptionsBlock), 16));
    // Without the block the volumes still work: ShowHighlight and Leave test for it, and only the
    // scene frames and highlights are left out.
    if (g_sound.block) {
        g_sound.block->root = FrameNode_Create(context->cameraFrame);
        for (i32 n = 0; n < Screen().animCount; ++n) {
            if (FrameNode* frame = FrontEnd_GetScreenAnimFrame(SCREEN_SOUNDOPTIONS, n)) FrameNode_Attach(frame, g_sound.block->root);
        }
        for (u32 k = 0; k < 2; ++k) {
            char name[128];
            // The two names differ only in their two-digit ending, _00 and _01. A name that isn't
            // found leaves null, which ShowHighlight skips.
            Fmt_Print(name, sizeof name, "FrontEnd\\%s\\Scenes\\01.png_%.2u", context->frontEndDir, k);
            g_sound.block->highlight[k] = MatAnim_Find(name);
            if (g_sound.block->highlight[k]) MatAnim_SetFrame(g_sound.block->highlight[k], 0);
        }
    }
    FrontEnd_ShowModelLights(FrontEnd_GetScreenAnim(SCREEN_SOUNDOPTIONS, 0), 1);
    context->lockOut = 0;
    // Both volumes must be saved before the first Update, because Change writes straight into the
    // context.
    g_sound.savedEffects = context->effectsVolume;
    g_sound.savedMusic = context->musicVolume;
}

void SoundOptions_Update(void* arg) {
    GameContext* context = Game_GetContext();
    FrontEndScreen& screen = Screen();
    g_sound.repeat -= *static_cast<f32*>(arg);
    // The wait is clamped to exactly 0 so that the equality test below can serve as "ready". It
    // starts at 0, so the first push acts at once.
    if (g_sound.repeat < 0.0f) g_sound.repeat = 0.0f;
    if (g_sound.repeat == 0.0f) {
        const i32 dir = Pad_StickLeft(PAD_ANY) ? -1 : (Pad_StickRight(PAD_ANY) ? 1 : 0);
        if (dir != 0) {
            // The wait starts even if Change refuses the step. Left wins when both directions are
            // reported.
            g_sound.repeat = kRepeat;
            if (Change(context, screen.focus, dir)) FrontEnd_PlaySound(FESOUND_GENERIC);
        }
    }
    // Acceptance is noted in one update and acted on in the next. Once FrontEnd_Back has moved
    // nextScreen away from this screen, further updates don't call it again.
    if (g_sound.accepted) {
        // Once: the history gives one screen back.
        if (context->nextScreen == SCREEN_SOUNDOPTIONS) FrontEnd_Back();
    } else if (Pad_AcceptPressed(PAD_ANY)) {
        g_sound.accepted = 1;
    }
    // The animations are in the opposite order to the items: animation 0 belongs to the effects
    // and 1 to the music.
    PoseSlider(0, context->effectsVolume);
    PoseSlider(1, context->musicVolume);
    ShowHighlight(screen.focus);
    // Items 3 and 4 are touched only if the screen has at least five items.
    if (screen.itemCount > ITEM_SWITCH_OFF) {
        const f32 dt = *static_cast<f32*>(arg);
        FrontEndItem* on = &screen.items[ITEM_SWITCH_ON];
        FrontEndItem* off = &screen.items[ITEM_SWITCH_OFF];
        if (context->soundSwitch == 1) {
            FrontEnd_AnimateFocusedItem(on, dt);
            FrontEnd_AnimateItem(off, dt);
        } else {
            FrontEnd_AnimateItem(on, dt);
            FrontEnd_AnimateFocusedItem(off, dt);
        }
    }
}

void SoundOptions_Draw(void*) {
    GameContext* context = Game_GetContext();
    Camera_Clear(context->mainCamera, 1, 1);
    FrontEnd_RenderView(context->mainCamera, context->cameraChild, context->cameraFrame, nullptr, nullptr);
}

void SoundOptions_Leave(void*) {
    GameContext* context = Game_GetContext();
    if (g_sound.block) {
        for (i32 n = 0; n < Screen().animCount; ++n) {
            // The frames come off the root before it is destroyed, so none is still attached to it
            // when it goes.
            if (FrameNode* frame = FrontEnd_GetScreenAnimFrame(SCREEN_SOUNDOPTIONS, n)) FrameNode_Attach(frame, nullptr);
        }
        FrameNode_DestroyRef(&g_sound.block->root);
        Mem_FreeAligned(g_sound.block);
        g_sound.block = nullptr;
    }
    FrontEnd_ShowModelLights(FrontEnd_GetScreenAnim(SCREEN_SOUNDOPTIONS, 0), 0);
    if (g_sound.accepted) {
        MemCardUI_SetMode(kMemCardSaveSettings);
    } else {
        context->effectsVolume = g_sound.savedEffects;
        context->musicVolume = g_sound.savedMusic;
    }
    // This runs on both paths. After a cancel it is needed to make the restored volumes heard,
    // since Change had already applied the new ones.
    Sound_SetMasterVolume(context->effectsVolume);
    ApplyMusic(context);
}
