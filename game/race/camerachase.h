#pragma once
// How a player camera follows its kart: the simple chase on a slot's offset,
// the rear view held out of walls by a ray, and the field of view.
#include "base/types.h"
#include "engine/objects/vector.h"

// The kart's placement as the camera sees it: its up axis is taken as
// (0, 1, 0).
struct CameraKart {
    Vector3d position;
    Vector3d right, at;
};

struct ChaseCamera {
    Vector3d position;
    Vector3d forward;
    Vector3d up;
    Vector3d look;
    f32 lag;
    f32 rayTimer, rayInterval;
    u32 blocked;
    Vector3d hit;
    u32 resetPending;
};

// point = kart position + the kart's axes applied to offset.
Vector3d Camera_KartPoint(const CameraKart* kart, const Vector3d* offset);
// dt is taken as at most 0.1 s.
f32 Camera_ClampFrameTime(f32 dt);
// One frame of the simple chase: the camera closes on the offset point at
// linearSpeed per second and never falls more than radius behind it.
void Camera_SimpleChase(ChaseCamera* camera, const CameraKart* kart, const Vector3d* offset, const Vector3d* interest,
                        f32 linearSpeed, f32 radius, f32 dt);

// A ray from `from` to `to` through the world: 1 and the hit point when it
// is blocked.
using CameraRay = u32 (*)(const Vector3d* from, const Vector3d* to, Vector3d* hit, void* user);
// One frame of the rear view: behind the kart at offset, looking at the
// interest point; a wall between them brings the camera in front of the wall.
void Camera_RearView(ChaseCamera* camera, const CameraKart* kart, const Vector3d* offset, const Vector3d* interest,
                     CameraRay ray, void* user, f32 dt);

// One chase slot as the default chase reads it.
struct ChaseSlot {
    Vector3d offset;
    Vector3d interest;
    f32 linearSpeed;
    u32 doPick;     // a ray keeps the camera on the kart's side of walls
    f32 shake;      // random offsets, by how far the camera moved
    u32 firstSlot;  // slot 0: without the ray it approaches at linearSpeed
};
// One frame of the default chase: the camera lags behind the slot's offset
// point (never more than 1.5 x its distance from the kart), looks at the
// interest point, and with doPick stands in front of any wall between the
// two. A reset places it at once.
void Camera_Chase(ChaseCamera* camera, const CameraKart* kart, const ChaseSlot* slot, CameraRay ray, void* user,
                  f32 dt);

// The field of view a chase camera approaches: base 0.9 (0.6 with two
// views), wider on slot 1 and narrower on slot 2; 1.15 under turbo.
f32 Camera_ChaseFieldOfView(f32 current, u32 slot, u32 viewCount, u32 turbo, f32 dt);
// The field of view at a fixed camera distance from the kart.
f32 Camera_FixedFieldOfView(f32 current, u32 fixedPoint, f32 distance, f32 dt);
