#include "game/race/camerachase.h"

#include <algorithm>

#include "engine/objects/scalar.h"

Vector3d Camera_KartPoint(const CameraKart* kart, const Vector3d* offset) {
    return {kart->position.x + kart->right.x * offset->x + kart->at.x * offset->z,
            kart->position.y + kart->right.y * offset->x + offset->y + kart->at.y * offset->z,
            kart->position.z + kart->right.z * offset->x + kart->at.z * offset->z};
}

f32 Camera_ClampFrameTime(f32 dt) { return std::min(dt, 0.1f); }

namespace {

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
    Vector3d_Lerp(&camera->position, &camera->position, &desired, std::min(dt * linearSpeed, 1.0f));
    Vector3d away;
    Vector3d_Sub(&away, &camera->position, &desired);
    if (Vector3d_LengthSquared(&away) > radius * radius) {
        Vector3d_Normalize(&away);
        Vector3d_Add(&camera->position, &desired, Vector3d_Scale(&away, &away, radius));
    }
    const Vector3d look = Camera_KartPoint(kart, interest);
    Face(camera, &look);
}

void Camera_RearView(ChaseCamera* camera, const CameraKart* kart, const Vector3d* offset, const Vector3d* interest,
                     CameraRay ray, void* user, f32 dt) {
    dt = Camera_ClampFrameTime(dt);
    Vector3d desired = Camera_KartPoint(kart, offset);
    Vector3d look = Camera_KartPoint(kart, interest);
    camera->rayTimer = std::max(camera->rayTimer - dt, 0.0f);
    if (camera->rayTimer <= 0.0f || camera->resetPending) {
        camera->blocked = ray(&look, &desired, &camera->hit, user);
        camera->rayInterval = camera->blocked ? 0.01f : 0.25f;
        camera->rayTimer = camera->rayInterval;
    }
    if (camera->blocked) {
        Vector3d d;
        Vector3d_Sub(&d, &look, &camera->hit);
        Vector3d_Normalize(&d);
        desired = {camera->hit.x + 2.0f * d.x, camera->hit.y + d.y + 3.0f, camera->hit.z + 2.0f * d.z};
        Vector3d_Lerp(&look, &look, &kart->position, 0.5f);
        camera->lag = 0.2f;
    } else {
        camera->lag = Math_Lerp(camera->lag, 0.7f, dt);
    }
    Vector3d forward;
    if (camera->resetPending) {
        camera->position = desired;
        Vector3d_Sub(&forward, &look, &camera->position);
        Vector3d_Normalize(&forward);
        camera->forward = forward;
    } else {
        const f32 k = std::min(camera->lag * 8.0f * dt, 1.0f);
        camera->position.x += (desired.x - camera->position.x) * k;
        camera->position.y += (desired.y - camera->position.y) * k * 0.5f;
        camera->position.z += (desired.z - camera->position.z) * k;
        camera->position.y = std::max(camera->position.y, kart->position.y);
        Vector3d_Sub(&forward, &look, &camera->position);
        Vector3d_Normalize(&forward);
        camera->forward.x += (forward.x - camera->forward.x) * camera->lag * 0.95f;
        camera->forward.y += (forward.y - camera->forward.y) * camera->lag * 0.25f;
        camera->forward.z += (forward.z - camera->forward.z) * camera->lag * 0.95f;
        Vector3d_Normalize(&camera->forward);
    }
    camera->look = look;
    camera->resetPending = 0;
}

f32 Camera_ChaseFieldOfView(f32 current, u32 slot, u32 viewCount, u32 turbo, f32 dt) {
    if (turbo) {
        const f32 f = Math_Lerp(current, 1.15f, 2.0f * dt);
        return slot == 2 ? std::min(f, 1.0f) : f;
    }
    f32 base = viewCount == 2 ? 0.6f : 0.9f;
    if (slot == 1) base *= 1.125f;
    if (slot == 2) base *= 0.85f;
    return Math_Lerp(current, base, (slot == 0 ? 2.0f : 4.0f) * dt);
}

f32 Camera_FixedFieldOfView(f32 current, u32 fixedPoint, f32 distance, f32 dt) {
    const f32 t = std::clamp((distance - 1.0f) / (75.0f - 1.0f), 0.0f, 1.0f);
    f32 target = 0.675f;
    switch (fixedPoint % 3) {
    case 0: target = 1.08f - 0.9f * t; break;
    case 1: target = 0.45f - 0.27f * t; break;
    default: return 0.675f;
    }
    return Math_Lerp(current, target, 2.0f * dt);
}
