// The HUD's 3D pass: the gauges' scene times from the racer's values, and
// the gauges and the minimap drawn into the player's view.
#include <cmath>

#include "engine/draw/camera.h"
#include "engine/draw/quadbatch.h"
#include "engine/objects/framenode.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"
#include "game/frontend/gamestate.h"
#include "game/race/world/hud_internal.h"

namespace {

constexpr u32 FRAMENODE_DISABLED_FLAG = 8;

// A scene's start time serves as the full scale of its gauge: targets run from 0 up to this value.
f32 Length(LwsScene* scene) { return Scene_GetStartTime(scene); }

// The time moves by at most dt per frame and stops at the target, so a sudden change of value
// sweeps across the gauge instead of jumping.
void StepTo(LwsScene* scene, f32 target, f32 dt) {
    if (scene) Scene_SetTime(scene, Hud_StepGauge(Scene_GetTime(scene), target, dt));
}

// Eases toward the target first, then steps.
void EaseTo(LwsScene* scene, f32 target, f32 dt) {
    if (scene == nullptr) return;
    const f32 t = Scene_GetTime(scene);
    // The eased aim lies 5 * dt of the gap away, and StepTo limits the move to dt. Gaps over 0.2
    // therefore close at a constant rate, while smaller ones slow down: with dt 0.02, a gap of 10
    // moves 0.02 and a gap of 0.1 moves 0.01.
    StepTo(scene, t + (target - t) * 5.0f * dt, dt);
}

// Unlike the scene gauges, these follow the value at once, with no easing or step limit.
void PlayAt(AnimInstance* anim, f32 fraction) {
    if (anim == nullptr) return;
    AnimInstance_Update(anim, Scene_GetStartTime(AnimInstance_GetTrack(anim)) * fraction);
}

}  // namespace

// Called each frame before the update and the render. Hud_RenderGauges draws from gaugeRoot, so a
// node given a null parent is left out of that pass.
void Hud_AttachGauges(HudData* hud, u32 attached) {
    for (u32 g = 0; g < HUD_GAUGES; ++g)
        if (hud->gaugeNodes[g]) FrameNode_Attach(hud->gaugeNodes[g], attached ? hud->gaugeRoot : nullptr);
    // The meters go with the gauges: none stands over the results.
    for (u32 a = 0; a < HUD_ANIMS; ++a)
        if (hud->animNodes[a]) FrameNode_Attach(hud->animNodes[a], attached ? hud->gaugeRoot : nullptr);
}

void Hud_UpdateGauges(HudData* hud, const HudRacer* racer, const HudFrame* frame) {
    const f32 dt = frame->dt;
    if (GameData_GetUseNitro() && hud->gauges[GAUGE_NITRO]) {
        LwsScene* s = hud->gauges[GAUGE_NITRO];
        // Each level is a third of the scale: level 2 aims at two thirds, level 0 at zero.
        StepTo(s, Length(s) / 3.0f * static_cast<f32>(racer->nitroLevel), dt);
    }
    if (GameData_GetUseDamage() && hud->gauges[GAUGE_DAMAGE]) {
        LwsScene* s = hud->gauges[GAUGE_DAMAGE];
        // The gauge shows what is left, in whole tenths rounded down: damage 35 gives 6.5, so 6
        // tenths of the scale.
        i32 tenths = static_cast<i32>(10.0f - racer->damage * 0.1f);
        // Health above 100 makes the damage negative and would aim past the end of the scale. At
        // the low end Hud_StepGauge stops at 0.
        if (tenths > 10) tenths = 10;
        StepTo(s, Length(s) * 0.1f * static_cast<f32>(tenths), dt);
    }
    if (GameData_GetWaterBrakes()) {
        if (LwsScene* s = hud->gauges[GAUGE_TEMPERATURE]) EaseTo(s, racer->temperature * Length(s), dt);
        // This scene runs the other way from the temperature: full water aims at time 0, and a
        // water level of 0.25 aims at three quarters of the scale.
        if (LwsScene* s = hud->gauges[GAUGE_WATER]) EaseTo(s, Length(s) - racer->water * Length(s), dt);
    }
    // The needle is left where it stands until the countdown is over, even if the kart reports a
    // speed.
    if (hud->gauges[GAUGE_SPEEDO] && frame->afterCountdown) {
        LwsScene* s = hud->gauges[GAUGE_SPEEDO];
        EaseTo(s, racer->speedFraction * Length(s), dt);
    }
    // The mission meters.
    if (AnimInstance* panic = hud->anims[ANIM_PANIC_METER]) {
        FrameNode_SetFlags(hud->animNodes[ANIM_PANIC_METER], FRAMENODE_DISABLED_FLAG, racer->timedMission ? 0 : 1);
        if (racer->timedMission) PlayAt(panic, racer->panic);
    }
    PlayAt(hud->anims[ANIM_WATER_BOTTLE], racer->waterBottle);
    if (GameData_GetUseDirt()) PlayAt(hud->anims[ANIM_DIRT_METER], racer->dirt);
    if (hud->anims[ANIM_DIR_ARROW] && hud->arrowPivot) {
        FrameNode_SetFlags(hud->animNodes[ANIM_DIR_ARROW], FRAMENODE_DISABLED_FLAG, racer->arrowOn ? 0 : 1);
        if (racer->arrowOn) {
            const Vector3d forward = {0.0f, 0.0f, 1.0f}, up = {0.0f, 1.0f, 0.0f};
            Vector3d at;
            // An angle of 0 leaves the arrow along +z; other angles turn it about the vertical
            // axis, with the sign reversed.
            Vector3d_RotateAxisAngle(&at, &forward, &up, -racer->arrowAngle);
            FrameNode_SetOrientation(hud->arrowPivot, &at, &up);
        }
    }
}

void Hud_RenderGauges(u32 slot, ViewCamera* camera, const HudFrame* frame) {
    HudState* state = Hud_GetState();
    if (state == nullptr || slot >= HUD_PLAYERS || state->players[slot] == nullptr || camera == nullptr) return;
    HudData* hud = state->players[slot];
    QuadBatch_SetMode(0);
    // The camera belongs to the player's view, so what this pass changes is saved here and put
    // back after the render.
    const f32 fov = Camera_GetFov(camera), aspect = camera->aspect;
    const ViewCameraCallback pre = camera->preRender;
    void* preUser = camera->preUser;
    Camera_SetFov(camera, hud->fov);
    // Square pixels, so that a round dial stays round in every view.
    Camera_SetAspect(camera, 1.0f, aspect < 0.0f ? -1.0f : 1.0f);
    // The view's own pre-render callback must not run for the gauge pass; it is restored below
    // together with its user pointer.
    Camera_SetPreRenderCallback(camera, nullptr, nullptr);
    Camera_Clear(camera, 0, 1);
    // The gauge root stands where the HUD frame node does, at the origin
    // looking along +z: the camera is placed there.
    Camera_RenderWorld(camera, Camera_GetWorld(), hud->gaugeRoot, 1);
    Camera_SetPreRenderCallback(camera, pre, preUser);
    Camera_SetAspect(camera, 1.0f, aspect);
    Camera_SetFov(camera, fov);
    // Comes after the restore, so the minimap does not see the gauges' field of view or aspect.
    if (!frame->resultsActive && frame->attractTime == 0.0f) {
        MiniMap_Update(&hud->minimap, state->blips, state->blipCount);
    }
    // Pairs with the mode 0 set above; the early return comes before that call, so the mode is
    // never left at 0.
    QuadBatch_SetMode(1);
}
