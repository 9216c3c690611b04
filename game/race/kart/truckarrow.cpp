/*
 * Points a player's arrow at the closest objective each frame. The update finds that objective,
 * takes the heading of the camera or kart, and lets the step function turn the stored angle a
 * little further. The angle lives in the player record between frames, so the turn continues from
 * where it stopped.
 */
#include "game/race/kart/truckarrow.h"

#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/scalar.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/missions.h"
#include "game/race/players.h"

namespace {

constexpr f32 kPi = 3.14159265f;

// The nearest active objective's position; 0 when there is none.
u32 NearestObjective(const Vector3d* kart, Vector3d* out) {
    f32 best = 1000000000.0f;
    u32 found = 0;
    for (u32 i = 0; i < MISSION_OBJECTIVES; ++i) {
        const GameObject* objective = Missions_GetObjective(i);
        // Empty slots and objectives without a frame have no position to measure, so they are
        // passed over.
        if (objective == nullptr || objective->frame == nullptr) continue;
        Vector3d at;
        FrameNode_GetWorldPosition(objective->frame, &at);
        const f32 d = Vector3d_DistanceSquared(&at, kart);
        // Squared distances order the same as real ones, and on a tie the lower index wins.
        if (d < best) {
            best = d;
            *out = at;
            found = 1;
        }
    }
    return found;
}

}  // namespace

f32 Truck_StepArrow(f32 angle, f32 viewHeading, const Vector3d* kart, const Vector3d* objective, f32 dt) {
    Vector3d toward;
    Vector3d_Sub(&toward, objective, kart);
    const f32 wanted = Math_AngleDelta(viewHeading, Vector3d_Heading(&toward), 1, 1);
    // Turning from the angle the shorter way round, even across a half turn.
    const f32 target = angle + Math_AngleDelta(angle, wanted, 1, 1);
    // From 3.0 toward -3.0 the target is about 3.283, not -3.0. With dt 0.05 the step is 0.157,
    // giving 3.157.
    const f32 next = Math_Approach(angle, target, kPi * dt);
    // Folds the result back, here to about -3.126, so the stored angle does not grow turn by turn.
    return Math_AngleDelta(0.0f, next, 1, 1);
}

void Truck_UpdateMissionArrow(GameObject* truck, f32 dt) {
    TruckData* data = Truck_GetData(truck);
    PlayerRecord* r = data ? data->playerRecord : nullptr;
    if (r == nullptr) return;
    Vector3d kart, objective;
    Truck_GetPosition(truck, &kart);
    if (!NearestObjective(&kart, &objective)) {
        // The angle is left alone, so a returning arrow starts from its last direction.
        r->arrowOn = 0;
        return;
    }
    // The view looks along the camera; a racer without one along its kart.
    FrameNode* view = r->cameraFrame ? r->cameraFrame : truck->frame;
    Vector3d at = {0.0f, 0.0f, 1.0f}, up;
    if (view != nullptr) FrameNode_GetWorldAxes(view, &at, &up);
    r->arrowAngle = Truck_StepArrow(r->arrowAngle, Vector3d_Heading(&at), &kart, &objective, dt);
    r->arrowOn = 1;
}
