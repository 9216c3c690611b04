/*
 * Chooses and plays the driver's animation by priority. Requests go through Truck_SetDriverAnim,
 * which accepts just a higher priority than the running one; the update then advances the track,
 * and Stop frees the driver for the next request. Steering is different: its time is not played
 * but set from the wheel. driverAnim and driverAnimPriority are the shared state and must change
 * together.
 */
#include "game/race/kart/truckdriveranim.h"

#include <cmath>

#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/playercamera.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "game/race/world/effects.h"

namespace {

constexpr u32 kCockpitView = 2;
constexpr f32 kStandstill = 2.0f;

// A kart without a player record or camera counts as view 0, so nothing is hidden for it.
u32 ViewOf(const TruckData* data) {
    const PlayerCamera* camera = data->playerRecord ? data->playerRecord->camera : nullptr;
    return camera ? camera->activeSlot : 0;
}

// Priority 0 lets any animation with a priority above 0 start next.
void Stop(TruckData* data) {
    data->driverAnim = TRUCK_DRIVER_NONE;
    data->driverAnimPriority = 0;
}

// The cockpit view looks out past the driver: the "hideFrame" part of the
// track is hidden there.
void HideForView(AnimInstance* anim, u32 view) {
    FrameNode* hide = Scene_FindNumberedItem(AnimInstance_GetTrack(anim), "hideFrame", 0);
    if (hide != nullptr) FrameNode_SetFlags(hide, FRAMENODE_DISABLED, view == kCockpitView);
}

}  // namespace

// Larger numbers win. The 1000 group cannot be interrupted, since nothing ranks above it; 0 means
// the animation cannot be requested at all.
u32 Truck_DriverAnimPriority(u32 n) {
    if (n <= 3) return 10;
    if (n == 4) return 20;
    if (n == 5 || n == 6) return 100;
    if (n == 7) return 50;
    if (n == 8 || (n >= 29 && n <= 32)) return 1000;
    return 0;
}

// Maps the wheel onto the track with the middle as straight ahead: for length 2, s = 1 gives 0, s
// = 0 gives 1 and s = -1 gives 2.
f32 Truck_PoseTarget(f32 length, f32 s, f32 poseTime) {
    if (std::fabs(s) < 0.01f && poseTime < 0.01f) s = 0.0f;
    return length * 0.5f - s;
}

u32 Truck_SetDriverAnim(GameObject* truck, u32 n) {
    TruckData* d = Truck_GetData(truck);
    AnimInstance* anim = truck ? truck->animation : nullptr;
    if (d == nullptr || anim == nullptr || n >= DRIVER_ANIMS || n >= anim->trackCount) return 0;
    // No new animation once the race is over and its results are up. (The
    // race's "post-race" test answers 1 while the race is run, which would
    // keep the driver still for the whole race.)
    if (TruckMain_IsExiting() || Truck_DriverAnimPriority(n) <= d->driverAnimPriority) return 0;
    // Both fields are set before the show call, which reads driverAnim to pick the track.
    d->driverAnim = n;
    d->driverAnimPriority = Truck_DriverAnimPriority(n);
    Truck_ShowDriverAnim(truck);
    return 1;
}

void Truck_ShowDriverAnim(GameObject* truck) {
    TruckData* d = Truck_GetData(truck);
    AnimInstance* anim = truck ? truck->animation : nullptr;
    if (d == nullptr || anim == nullptr || d->driverAnim >= anim->trackCount) return;
    AnimInstance_SetAnimation(anim, d->driverAnim);
    anim->started = 1;
    // The steering track opens at the pose already reached, so the driver does not jump; others
    // begin without an advance.
    AnimInstance_Update(anim, d->driverAnim == DRIVER_STEER ? d->poseTime : 0.0f);
    Truck_SelectHead(truck, 0);
}

void Truck_ResetDriverAnim(GameObject* truck) {
    TruckData* d = Truck_GetData(truck);
    AnimInstance* anim = truck ? truck->animation : nullptr;
    if (d == nullptr) return;
    Stop(d);
    d->poseTime = 1.0f;
    // No playing track has index -1, so the next update applies the cockpit hiding afresh.
    d->previousAnim = -1;
    if (anim == nullptr || !AnimInstance_SetTrack(anim, "Idle0")) return;
    anim->started = 1;
    AnimInstance_Update(anim, 1.0f);
    Truck_SelectHead(truck, 0);
}

// The head is looked up inside the current track, so this must run again after each track change.
// A missing track or name leaves headNode null.
void Truck_SelectHead(GameObject* truck, u32 level) {
    TruckData* d = Truck_GetData(truck);
    if (d == nullptr || level > 2) return;
    AnimInstance* anim = truck->animation;
    FrameNode* track = anim && anim->current >= 0 ? AnimInstance_GetTrackFrame(anim, static_cast<u32>(anim->current)) : nullptr;
    d->headNode = track && d->headNames[level][0] ? FrameNode_FindByName(track, d->headNames[level]) : nullptr;
}

void Truck_UpdateDriverAnim(GameObject* truck, f32 dt) {
    TruckData* d = Truck_GetData(truck);
    AnimInstance* anim = truck ? truck->animation : nullptr;
    if (d == nullptr || anim == nullptr) return;
    // At a standstill the driver looks round; on the move the steering pose
    // follows the wheel.
    const u32 moving = d->speed >= kStandstill;
    // Steering is dropped at once when the kart halts, so an idle animation can be picked further
    // down in the same frame.
    if (!moving && d->driverAnim == DRIVER_STEER) Stop(d);
    // Any animation ranking above steering, such as the wreck, keeps the driver and the pose
    // stands still meanwhile.
    if (moving && d->driverAnimPriority <= Truck_DriverAnimPriority(DRIVER_STEER)) {
        if (d->driverAnim != DRIVER_STEER) Truck_SetDriverAnim(truck, DRIVER_STEER);
        const f32 target = Truck_PoseTarget(AnimInstance_GetStartTime(anim), d->steer, d->poseTime);
        // Eases towards the target: at 60 frames a second each frame closes 3/60, or 5 percent, of
        // the gap.
        d->poseTime += (target - d->poseTime) * 3.0f * dt;
    }
    if (d->driverAnimPriority < 10 && !moving && d->driverAnim == TRUCK_DRIVER_NONE)
        Truck_SetDriverAnim(truck, DRIVER_IDLE_FIRST + Effects_Rand() % 4);
    const u32 view = ViewOf(d);
    // Each track has its own "hideFrame", so a new track needs the flag set as much as a new view
    // does.
    if (view != d->previousView || d->previousAnim != anim->current) HideForView(anim, view);
    d->previousView = view;
    d->previousAnim = anim->current;
    switch (d->driverAnim) {
    case DRIVER_STEER:
        AnimInstance_Update(anim, d->poseTime);
        Object_SetFlags(truck, OBJECT_SHADOW, 1);
        break;
    case DRIVER_WRECKED:
        // The wreck's fade and respawn end it.
        Object_AdvanceAnimation(truck, dt);
        break;
    case TRUCK_DRIVER_NONE: break;
    default:
        // Nothing more to do until the animation reports its end.
        if (!Object_AdvanceAnimation(truck, dt)) break;
        // A winner celebrating over the line is watched from behind until
        // the celebration ends, then from the track's cameras.
        if (d->driverAnim == DRIVER_CELEBRATE && d->controlKind == TRUCK_FINISHED && d->playerRecord &&
            d->playerRecord->camera && d->playerRecord->camera->mode == CAMERA_MODE_CHASE)
            Camera_SetMode(d->playerRecord->camera, CAMERA_MODE_FIXED);
        // Comes after the celebration test, which still needs the old driverAnim.
        Stop(d);
        break;
    }
}
