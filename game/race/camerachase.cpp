/*
 * Moves a player camera one frame at a time from the kart's placement. Each follow function limits
 * the frame time, turns the offset and interest into world points with Camera_KartPoint, and eases
 * the camera toward the first while it looks at the second. The rear view, and the default chase
 * when its slot asks for it, first pass both points through a wall test whose result, hit point
 * and lag persist in ChaseCamera between frames. The two field-of-view functions keep no state:
 * the caller passes the current value and stores the result.
 */
#include "game/race/camerachase.h"

#include <algorithm>

#include "engine/objects/scalar.h"
#include "engine/objects/vector.h"

// Offset x runs along the kart's right and z along its at axis, while y is added straight up
// whatever the kart's tilt. With the kart at (10, 0, 0), right (1, 0, 0) and at (0, 0, 1), offset
// (0, 3, -6) gives (10, 3, -6), so a negative z lies behind the kart.
Vector3d Camera_KartPoint(const CameraKart* kart, const Vector3d* offset) {
    return {kart->position.x + kart->right.x * offset->x + kart->at.x * offset->z,
            kart->position.y + kart->right.y * offset->x + offset->y + kart->at.y * offset->z,
            kart->position.z + kart->right.z * offset->x + kart->at.z * offset->z};
}

f32 Camera_ClampFrameTime(f32 dt) { return std::min(dt, 0.1f); }

namespace {

// The position must be final before this is called, since forward is taken from it. The up vector
// is left alone.
void Face(ChaseCamera* camera, const Vector3d* look) {
    camera->look = *look;
    Vector3d_Sub(&camera->forward, look, &camera->position);
    Vector3d_Normalize(&camera->forward);
}

}  // namespace

void Camera_SimpleChase(ChaseCamera* camera, const CameraKart* kart, const Vector3d* offset, const Vector3d* interest,
                        f32 linearSpeed, f32 radius, f32 dt) {
    dt = Camera_ClampFrameTime(dt);
    const Vector3d desired = Camera_KartPoint(kart, offset);
    // The share of the gap closed this frame: 0.02 s at speed 5 closes a tenth. The cap at 1 keeps
    // a fast camera from overshooting the point.
    Vector3d_Lerp(&camera->position, &camera->position, &desired, std::min(dt * linearSpeed, 1.0f));
    Vector3d away;
    Vector3d_Sub(&away, &camera->position, &desired);
    // Squared lengths spare a square root. Being strictly outside the radius also means away is
    // not zero when it is normalized. With radius 4, a camera 10 units off is pulled in to 4 units
    // on the same side.
    if (Vector3d_LengthSquared(&away) > radius * radius) {
        Vector3d_Normalize(&away);
        Vector3d_Add(&camera->position, &desired, Vector3d_Scale(&away, &away, radius));
    }
    const Vector3d look = Camera_KartPoint(kart, interest);
    Face(camera, &look);
}

namespace {

// The wall test shared by the chase and the rear view: a ray from the look
// point to the desired point, cast every 0.25 s while clear and every frame
// (0.01 s) while blocked. A blocked camera's desired point moves in front of
// the wall, its look point halfway to the kart, and its lag drops to 0.2;
// a clear one's lag returns toward 0.7.
void HoldOutOfWalls(ChaseCamera* camera, const CameraKart* kart, Vector3d* desired, Vector3d* look, CameraRay ray,
                    void* user, f32 dt) {
    camera->rayTimer = std::max(camera->rayTimer - dt, 0.0f);
    // Between casts the last blocked flag and hit point stay in force. A pending reset casts at
    // once, so a camera is not placed by a stale result.
    if (camera->rayTimer <= 0.0f || camera->resetPending) {
        camera->blocked = ray(look, desired, &camera->hit, user);
        camera->rayInterval = camera->blocked ? 0.01f : 0.25f;
        camera->rayTimer = camera->rayInterval;
    }
    if (camera->blocked) {
        Vector3d d;
        // Points from the wall back to the look point, so it must be taken before look is moved
        // below. With the hit at (0, 1, -5) and look at (0, 1, 0), d is (0, 0, 1) and the desired
        // point becomes (0, 4, -3).
        Vector3d_Sub(&d, look, &camera->hit);
        Vector3d_Normalize(&d);
        *desired = {camera->hit.x + 2.0f * d.x, camera->hit.y + d.y + 3.0f, camera->hit.z + 2.0f * d.z};
        Vector3d_Lerp(look, look, &kart->position, 0.5f);
        camera->lag = 0.2f;
    } else {
        // Recovery is gradual: from 0.2, a 0.1 s frame brings the lag to 0.25. After a reset in
        // Camera_Chase it comes down from 1 the same way.
        camera->lag = Math_Lerp(camera->lag, 0.7f, dt);
    }
}

// Moves each component of v toward target by its own rate (at most all the
// way).
void Approach(Vector3d* v, const Vector3d* target, f32 horizontal, f32 vertical) {
    horizontal = std::min(horizontal, 1.0f);
    vertical = std::min(vertical, 1.0f);
    v->x += (target->x - v->x) * horizontal;
    v->y += (target->y - v->y) * vertical;
    v->z += (target->z - v->z) * horizontal;
}

}  // namespace

void Camera_RearView(ChaseCamera* camera, const CameraKart* kart, const Vector3d* offset, const Vector3d* interest,
                     CameraRay ray, void* user, f32 dt) {
    dt = Camera_ClampFrameTime(dt);
    Vector3d desired = Camera_KartPoint(kart, offset);
    Vector3d look = Camera_KartPoint(kart, interest);
    // The ray is called without a null check on this path, so the caller must supply one.
    HoldOutOfWalls(camera, kart, &desired, &look, ray, user, dt);
    Vector3d forward;
    if (camera->resetPending) {
        camera->position = desired;
        Vector3d_Sub(&forward, &look, &camera->position);
        Vector3d_Normalize(&forward);
        camera->forward = forward;
    } else {
        // With lag 0.7 and 0.02 s, k is 0.112: the camera closes 11.2% of the gap sideways and
        // half that share in height.
        const f32 k = camera->lag * 8.0f * dt;
        Approach(&camera->position, &desired, k, k * 0.5f);
        // Keeps the camera from sinking below the kart's own height while it catches up.
        camera->position.y = std::max(camera->position.y, kart->position.y);
        Vector3d_Sub(&forward, &look, &camera->position);
        Vector3d_Normalize(&forward);
        // These shares apply per call: at lag 0.7, 0.665 horizontally and 0.175 vertically.
        // Blending by component changes the length, hence the second normalize.
        Approach(&camera->forward, &forward, camera->lag * 0.95f, camera->lag * 0.25f);
        Vector3d_Normalize(&camera->forward);
    }
    camera->up = {0.0f, 1.0f, 0.0f};
    camera->look = look;
    // Cleared only at the end, because both the wall test and the branch above read it.
    camera->resetPending = 0;
}

void Camera_Chase(ChaseCamera* camera, const CameraKart* kart, const ChaseSlot* slot, CameraRay ray, void* user,
                  f32 dt) {
    dt = Camera_ClampFrameTime(dt);
    Vector3d desired = Camera_KartPoint(kart, &slot->offset);
    Vector3d look = Camera_KartPoint(kart, &slot->interest);
    if (slot->doPick && ray) {
        HoldOutOfWalls(camera, kart, &desired, &look, ray, user, dt);
    } else {
        // Drops a result left from an earlier frame with the ray; otherwise the blocked branch
        // below would keep snapping the camera to the desired point.
        camera->blocked = 0;
        camera->lag = Math_Lerp(camera->lag, 0.7f, dt);
    }
    const Vector3d up = {0.0f, 1.0f, 0.0f};
    if (camera->resetPending) {
        camera->position = desired;
        Face(camera, &look);
        camera->up = up;
        camera->lag = 1.0f;
        camera->resetPending = 0;
        return;
    }
    // Kept so that the shake can be scaled by how far this frame moves the camera.
    const Vector3d before = camera->position;
    if (camera->blocked) {
        // Behind the wall the camera does not lag: it goes straight to the
        // near side.
        camera->position = desired;
    } else if (slot->firstSlot && !slot->doPick) {
        // A linearSpeed above 1 has no further effect. At 0.5 and 0.02 s, k is 0.25.
        const f32 k = dt * 25.0f * std::min(slot->linearSpeed, 1.0f);
        Approach(&camera->position, &desired, k, k);
    } else {
        const f32 k = camera->lag * 8.0f * dt;
        // Height catches up twice as fast as the horizontal position, the reverse of the rear
        // view.
        Approach(&camera->position, &desired, k * 0.25f, k * 0.5f);
    }
    // Never farther from the kart than 1.5 x the slot's distance.
    const f32 reach = 1.5f * Vector3d_Length(&slot->offset);
    Vector3d away;
    Vector3d_Sub(&away, &camera->position, &kart->position);
    if (Vector3d_LengthSquared(&away) > reach * reach) {
        Vector3d_Normalize(&away);
        Vector3d_Add(&camera->position, &kart->position, Vector3d_Scale(&away, &away, reach));
    }
    if (slot->shake > 0.0f) {
        // A camera that did not move does not shake, and movement beyond 2.5 units adds nothing.
        // With shake 1 and a move of 5, the amount is 2.5, scaling the position jitter by 0.075
        // and the look jitter by 0.1875.
        const f32 amount = slot->shake * std::min(Vector3d_Distance(&before, &camera->position), 2.5f);
        Vector3d jitter;
        Vector3d_Random(&jitter);
        Vector3d_Add(&camera->position, &camera->position, Vector3d_Scale(&jitter, &jitter, 0.03f * amount));
        Vector3d_Random(&jitter);
        Vector3d_Add(&look, &look, Vector3d_Scale(&jitter, &jitter, 0.075f * amount));
    }
    Vector3d forward;
    Vector3d_Sub(&forward, &look, &camera->position);
    Vector3d_Normalize(&forward);
    Approach(&camera->forward, &forward, camera->lag * 0.4f, camera->lag * 0.2f);
    Vector3d_Normalize(&camera->forward);
    Approach(&camera->up, &up, camera->lag * 0.5f, camera->lag * 0.5f);
    Vector3d_Normalize(&camera->up);
    // The look point is stored as it is, shake included, while forward only eases toward it.
    camera->look = look;
}

f32 Camera_ChaseFieldOfView(f32 current, u32 slot, u32 viewCount, u32 turbo, f32 dt) {
    if (turbo) {
        // Slot 2 eases toward 1.15 like the others but is cut off at 1.
        const f32 f = Math_Lerp(current, 1.15f, 2.0f * dt);
        return slot == 2 ? std::min(f, 1.0f) : f;
    }
    // With one view the targets are 0.9, 1.0125 and 0.765 for slots 0, 1 and 2; with two views
    // 0.6, 0.675 and 0.51. Slot 0 eases at half the rate of the others.
    f32 base = viewCount == 2 ? 0.6f : 0.9f;
    if (slot == 1) base *= 1.125f;
    if (slot == 2) base *= 0.85f;
    return Math_Lerp(current, base, (slot == 0 ? 2.0f : 4.0f) * dt);
}

f32 Camera_FixedFieldOfView(f32 current, u32 fixedPoint, f32 distance, f32 dt) {
    // Runs from 0 at distance 1 or less to 1 at 75 or more; 38 gives 0.5.
    const f32 t = std::clamp((distance - 1.0f) / (75.0f - 1.0f), 0.0f, 1.0f);
    f32 target = 0.675f;
    // Fixed points repeat in threes, so 4 behaves like 1. Kind 0 narrows from 1.08 to 0.18 with
    // distance and kind 1 from 0.45 to 0.18; at distance 38 they aim for 0.63 and 0.315. The third
    // kind returns its constant at once, without easing.
    switch (fixedPoint % 3) {
    case 0: target = 1.08f - 0.9f * t; break;
    case 1: target = 0.45f - 0.27f * t; break;
    default: return 0.675f;
    }
    return Math_Lerp(current, target, 2.0f * dt);
}
