#include "game/race/playercamera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/assets/mesh.h"
#include "engine/draw/camera.h"
#include "engine/draw/image.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/matrix.h"
#include "engine/objects/meshline.h"
#include "engine/objects/scalar.h"
#include "engine/physics/physicsray.h"
#include "engine/scene/objectmodel.h"
#include "engine/scene/scene.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/race/fixedcamera.h"
#include "game/race/kart/truck.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "game/race/vieweffects.h"
#include "game/race/weather.h"
#include "game/race/world/effects.h"

namespace {

constexpr f32 PI = 3.14159265f;

// The kart as the cameras see it: its up axis taken as (0, 1, 0).
CameraKart KartView(GameObject* kart) {
    CameraKart view = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    if (kart == nullptr || kart->frame == nullptr) return view;
    Truck_GetPosition(kart, &view.position);
    if (!Truck_IsTruck(kart)) FrameNode_GetWorldPosition(kart->frame, &view.position);
    Vector3d up;
    FrameNode_GetWorldAxes(kart->frame, &view.at, &up);
    const Vector3d worldUp = {0.0f, 1.0f, 0.0f};
    Vector3d_Cross(&view.right, &worldUp, &view.at);
    Vector3d_Normalize(&view.right);
    return view;
}

i32 KeepNearest(Mesh*, i32, const Vector3d*, f32 fraction, void* nearest) {
    f32* best = static_cast<f32*>(nearest);
    *best = std::min(*best, fraction);
    return 0;
}

// Where the line first crosses the object's drawn model, found by the mesh
// module's line test through the slot it hands on; 0 when it does not.
u32 DrawnHit(GameObject* object, const Vector3d* from, const Vector3d* to, Vector3d* hit) {
    if (object == nullptr || object->mesh == nullptr || object->frame == nullptr) return 0;
    Matrix4 world, toModel;
    FrameNode_GetWorldMatrix(object->frame, &world);
    Matrix4_InvertAffine(&toModel, &world);
    Vector3d start, end, direction;
    Matrix4_TransformPoint(&start, from, &toModel);
    Matrix4_TransformPoint(&end, to, &toModel);
    Vector3d_Sub(&direction, &end, &start);
    using LineTest = decltype(&Mesh_ForAllLineIntersections);
    Util_Function* slot = Mesh_GetLineTest();
    f32 nearest = 2.0f;
    if (slot == nullptr || !reinterpret_cast<LineTest>(*slot)(object->mesh, &start, &direction, 1.0f, KeepNearest,
                                                              &nearest) || nearest > 1.0f)
        return 0;
    Vector3d_Lerp(hit, from, to, nearest);
    return 1;
}

// The physics world's pick list between two points. The camera stops where
// the line meets the drawn model of the object it hit, when that comes
// first: the player sees the drawn surface, which need not be the object's
// physical shape.
u32 PickRay(const Vector3d* from, const Vector3d* to, Vector3d* hit, void*) {
    const f32 a[3] = {from->x, from->y, from->z}, b[3] = {to->x, to->y, to->z};
    f32 point[3], normal[3];
    const Primitive* primitive = Physics_PickRay(0, a, b, point, normal);
    if (primitive == nullptr) return 0;
    *hit = {point[0], point[1], point[2]};
    Vector3d drawn;
    if (DrawnHit(Physics_GetPrimitiveObject(primitive), from, to, &drawn) &&
        Vector3d_DistanceSquared(from, &drawn) < Vector3d_DistanceSquared(from, hit))
        *hit = drawn;
    return 1;
}

void Place(PlayerCamera* camera, const Vector3d* position, const Vector3d* forward, const Vector3d* up) {
    camera->position = *position;
    camera->forward = *forward;
    camera->up = *up;
    FrameNode_SetWorldPosition(camera->frame, position);
    FrameNode_SetWorldOrientation(camera->frame, forward, up);
}

void Chase(PlayerCamera* camera, const CameraKart* kart, f32 dt) {
    const CameraSettings& s = camera->settings;
    const u32 slot = camera->activeSlot;
    TrackCamSet* track = &camera->settings.trackCams;
    if (s.simple) {
        Camera_SimpleChase(&camera->chase, kart, &s.offset[slot], &s.interestOffset[slot], s.linearSpeed[slot],
                           s.radius[slot], dt);
    } else if (track->on && track->active != nullptr) {
        PlayerCamera_UpdateTrackCam(camera, dt);
    } else {
        const ChaseSlot chase = {s.offset[slot],  s.interestOffset[slot], s.linearSpeed[slot],
                                 s.doPick[slot],  s.shakeAmount[slot],    slot == 0 ? 1u : 0u};
        Camera_Chase(&camera->chase, kart, &chase, PickRay, nullptr, dt);
    }
}

// Mode 2: from the current fixed point, watching a point 2 below the kart's
// rear interest point. 0 when the track has no fixed points.
u32 WatchFromFixedPoint(PlayerCamera* camera, const CameraKart* kart) {
    Vector3d look = Camera_KartPoint(kart, &camera->settings.rearInterestOffset);
    look.y -= 2.0f;
    camera->fixedPoint = FixedCamera_Step(camera->fixedPoint, &look);
    const Vector3d* point = FixedCamera_GetPoint(camera->fixedPoint);
    if (point == nullptr) return 0;
    Vector3d forward;
    Vector3d_Sub(&forward, &look, point);
    Vector3d_Normalize(&forward);
    const Vector3d up = {0.0f, 1.0f, 0.0f};
    camera->chase.position = *point;
    camera->chase.forward = forward;
    camera->chase.up = up;
    return 1;
}

// Mode 3: the scene's first camera; without one the camera stays.
void FollowSceneCamera(PlayerCamera* camera) {
    FrameNode* node = camera->animation ? Scene_GetCamera(camera->animation, 0, nullptr) : nullptr;
    if (node == nullptr) return;
    FrameNode_GetWorldPosition(node, &camera->chase.position);
    FrameNode_GetWorldAxes(node, &camera->chase.forward, &camera->chase.up);
}

// The start of the race: the view swings from its place behind the kart to
// in front of it, turning about the kart's vertical, over four seconds. The
// camera lays the turn over its own place when it places its frame.
void StepIntroTurn(PlayerRecord* r, f32 dt) {
    PlayerCamera* camera = r->camera;
    if (r->introTurnScene != nullptr) {
        // The vehicle's own turn: its scene plays, the view following the
        // scene's camera, until the scene has run to its end.
        camera->turnCamera = nullptr;
        if (Scene_AdvanceTime(r->introTurnScene, dt)) {
            r->introTurn = 0;
            return;
        }
        camera->turnCamera = Scene_GetCamera(r->introTurnScene, 0, nullptr);
        return;
    }
    r->introTurnProgress -= dt * 0.25f;
    if (r->introTurnProgress <= 0.0f) {
        r->introTurnProgress = 0.0f;
        r->introTurn = 0;
        camera->turnWeight = 0.0f;
        camera->turnAngle = 0.0f;
        return;
    }
    const f32 p = r->introTurnProgress;
    const GameContext* context = Game_GetContext();
    const f32 sign = context && r->slot < GAME_PLAYERS && context->playerEntry[r->slot] > 1 ? 1.0f : -1.0f;
    camera->turnWeight = 1.0f - p;
    camera->turnAngle = sign * PI * std::sin((1.0f + p) * 1.5f);
}

// A direction given in the kart's axes, in the world.
Vector3d KartDirection(const CameraKart* kart, const Vector3d* local) {
    const Vector3d tip = Camera_KartPoint(kart, local);
    Vector3d direction;
    Vector3d_Sub(&direction, &tip, &kart->position);
    return direction;
}

// The frame at the camera's place, or, during the intro turn, at the
// vehicle's turn camera, or moved toward (0, 2, 4) in the kart's axes and
// turned about the vertical. The camera keeps its own place meanwhile.
void PlaceFrame(PlayerCamera* camera, const CameraKart* kart) {
    if (camera->turnCamera == nullptr && camera->turnWeight <= 0.0f) {
        Place(camera, &camera->chase.position, &camera->chase.forward, &camera->chase.up);
        return;
    }
    camera->position = camera->chase.position;
    camera->forward = camera->chase.forward;
    camera->up = camera->chase.up;
    Vector3d position, forward, up = {0.0f, 1.0f, 0.0f};
    if (camera->turnCamera != nullptr) {
        // The scene is in the kart's axes, as the chase's offsets are.
        Vector3d local, localForward, localUp;
        FrameNode_GetWorldPosition(camera->turnCamera, &local);
        FrameNode_GetWorldAxes(camera->turnCamera, &localForward, &localUp);
        position = Camera_KartPoint(kart, &local);
        forward = KartDirection(kart, &localForward);
        up = KartDirection(kart, &localUp);
    } else {
        Vector3d rel;
        Vector3d_Sub(&rel, &camera->chase.position, &kart->position);
        Vector3d local = {Vector3d_Dot(&rel, &kart->right), rel.y, Vector3d_Dot(&rel, &kart->at)};
        const Vector3d front = {0.0f, 2.0f, 4.0f};
        Vector3d_Lerp(&local, &local, &front, camera->turnWeight);
        position = Camera_KartPoint(kart, &local);
        Vector3d_RotateAxisAngle(&forward, &camera->chase.forward, &up, camera->turnAngle);
    }
    FrameNode_SetWorldPosition(camera->frame, &position);
    FrameNode_SetWorldOrientation(camera->frame, &forward, &up);
}

// Step 1 of the camera pass: each kart's own animations. With three or four
// views only one kart a frame is brought up to date, in turn, with the time
// gathered since its last turn.
u32 gVisualTurn = 0;

void UpdateKartVisuals(f32 dt) {
    const u32 count = Players_GetCount();
    if (count == 0) return;
    for (u32 i = 0; i < count; ++i) Players_GetRecord(i)->visualTime += dt;
    const auto update = [](PlayerRecord* r) {
        Truck_UpdateAnimation(r->kart, r->visualTime);
        r->visualTime = 0.0f;
    };
    if (Players_GetViewCount() < 3) {
        for (u32 i = 0; i < count; ++i) update(Players_GetRecord(i));
        return;
    }
    gVisualTurn = gVisualTurn + 1 >= count ? 0 : gVisualTurn + 1;
    update(Players_GetRecord(gVisualTurn));
}

// The view button walks the chase slots the camera uses, then the track
// camera's presets (when the vehicle has any), then back to the first slot.
// A vehicle with the track camera's override walks only its presets.
void NextView(PlayerCamera* camera) {
    TrackCamSet* track = &camera->settings.trackCams;
    const u32* use = camera->settings.use;
    if (track->on) {
        if (camera->settings.trackCamOverride || track->current + 1 < track->count) {
            PlayerCamera_NextTrackCam(track);
            return;
        }
        track->on = 0;
    } else {
        for (u32 next = camera->activeSlot + 1; next < CAMERA_SLOTS; ++next) {
            if (!use[next]) continue;
            Camera_SetActiveSlot(camera, next);
            return;
        }
        if (track->count > 0) {
            track->on = 1;
            PlayerCamera_ResetTrackCam(track);
            PlayerCamera_SelectTrackCam(track, 0);
            return;
        }
    }
    for (u32 slot = 0; slot < CAMERA_SLOTS; ++slot) {
        if (!use[slot]) continue;
        if (slot != camera->activeSlot || track->count > 0) Camera_SetActiveSlot(camera, slot);
        return;
    }
}

struct ViewPass {
    FrameNode* sky;
    Vector3d position;
    WeatherState* weather;
    f32 screenRect[4];  // the view in 640 x 480 units
    ImageQuad* damageFlash;
    f32 flashLevel;  // the kart's damage flash, 0..2
};

// The view turns red when its kart is hurt, fading as the flash runs down.
void DrawDamageFlash(const ViewPass* pass) {
    if (pass->damageFlash == nullptr || pass->flashLevel <= 0.0f) return;
    Image_SetColour(pass->damageFlash, 1.0f, 0.0f, 0.0f, std::min(pass->flashLevel, 1.0f) * 0.5f);
    Image_Draw(pass->damageFlash, 0, pass->screenRect, 0);
}

// The sky dome around the camera, scaled down where it would reach past the
// view's far clip (a split screen's far clip is short): drawn first, with the
// depth cleared after it, its size does not show.
void PlaceSky(FrameNode* sky, const Vector3d* position, f32 farPlane) {
    Vector3d centre;
    f32 radius = 0.0f;
    f32 scale = 1.0f;
    if (Mesh_GetBounds(FrameNode_GetMesh(sky), &centre, &radius) && radius > 0.0f)
        scale = std::min(1.0f, 0.9f * farPlane / (Vector3d_Length(&centre) + radius));
    Matrix4 local;
    Matrix4_Identity(&local);
    for (int i = 0; i < 3; ++i) local.m[i][i] = scale;
    Matrix4_SetRow(&local, 3, position);
    FrameNode_SetMatrix(sky, &local);
}

// The view's picture: the sky behind everything, then the world, the
// effects' spark lines and tracers, and the weather over them.
void DrawView(ViewCamera* view, FrameNode*, void* user) {
    const ViewPass* pass = static_cast<const ViewPass*>(user);
    Camera_Clear(view, 1, 1);
    if (pass->sky != nullptr) {
        PlaceSky(pass->sky, &pass->position, view->farPlane);
        const u32 noCulling = 1;
        FrameNode_DrawTree(const_cast<u32*>(&noCulling), view->camera, pass->sky);
        Camera_Clear(view, 0, 1);
    }
    FrameNode_DrawTree(nullptr, view->camera, Object_GetRootFrame());
    Effects_DrawSparkLines();
    Weather_Render(pass->weather, pass->screenRect);
    DrawDamageFlash(pass);
}

}  // namespace

PlayerCamera* PlayerCamera_Create(u32 slot, GameObject* kart, const char* vehicleConfig, u32 viewCount) {
    auto* camera = static_cast<PlayerCamera*>(std::calloc(1, sizeof(PlayerCamera)));
    if (camera == nullptr) return nullptr;
    camera->frame = Game_GetPlayerFrame(slot);
    if (camera->frame == nullptr) {
        camera->frame = FrameNode_Create(nullptr);
        camera->ownsFrame = 1;
    }
    if (camera->frame == nullptr) {
        std::free(camera);
        return nullptr;
    }
    FrameNode_Attach(camera->frame, Object_GetRootFrame());
    Camera_SetTarget(camera, kart);
    for (f32& v : camera->slotValue) v = 1.0f;
    camera->delay = (Math_RandomSigned() + 1.0f) * 0.25f;
    Camera_DefaultSettings(&camera->settings);
    Camera_LoadSettings(&camera->settings, vehicleConfig, viewCount);
    if (camera->settings.rearViewEnabled) {
        Camera_EnableRearView(camera);
    } else {
        Camera_DisableRearView(camera);
    }
    Camera_Reset(camera);
    return camera;
}

void PlayerCamera_Destroy(PlayerCamera* camera) {
    if (camera == nullptr) return;
    // The game's player frames outlive the race: they leave the object root.
    if (camera->ownsFrame) {
        FrameNode_Destroy(camera->frame);
    } else {
        FrameNode_Attach(camera->frame, nullptr);
    }
    std::free(camera);
}

void Camera_Reset(PlayerCamera* camera) {
    if (camera == nullptr) return;
    camera->mode = Game_GetAttractTime() > 0.0f ? CAMERA_MODE_FIXED : CAMERA_MODE_CHASE;
    camera->fixedPoint = 0;
    camera->chase.resetPending = 1;
    camera->chase.rayTimer = 0.0f;
    camera->chase.blocked = 0;
    PlayerCamera_ResetTrackCam(&camera->settings.trackCams);
    const CameraKart kart = KartView(camera->target);
    const u32 slot = camera->activeSlot;
    camera->chase.position = Camera_KartPoint(&kart, &camera->settings.offset[slot]);
    const Vector3d look = Camera_KartPoint(&kart, &camera->settings.interestOffset[slot]);
    Vector3d forward;
    Vector3d_Sub(&forward, &look, &camera->chase.position);
    Vector3d_Normalize(&forward);
    const Vector3d up = {0.0f, 1.0f, 0.0f};
    camera->chase.forward = forward;
    camera->chase.up = up;
    camera->chase.look = look;
    Place(camera, &camera->chase.position, &forward, &up);
}

void Camera_SetMode(PlayerCamera* camera, u32 mode) {
    if (camera == nullptr) return;
    camera->mode = mode;
    if (mode == CAMERA_MODE_FIXED) {
        const CameraKart kart = KartView(camera->target);
        camera->fixedPoint = FixedCamera_PickNearest(&kart.position);
    }
    // A camera coming back to the kart starts from its place at once.
    if (mode == CAMERA_MODE_CHASE || mode == CAMERA_MODE_REAR) camera->chase.resetPending = 1;
}

void Camera_SetTarget(PlayerCamera* camera, GameObject* kart) {
    if (camera) camera->target = kart;
}

void Camera_SetActiveSlot(PlayerCamera* camera, u32 slot) {
    if (camera == nullptr || slot >= CAMERA_SLOTS) return;
    camera->activeSlot = slot;
    camera->chase.resetPending = 1;
}

void Camera_EnableRearView(PlayerCamera* camera) {
    if (camera) camera->rearViewEnabled = 1;
}

void Camera_DisableRearView(PlayerCamera* camera) {
    if (camera) camera->rearViewEnabled = 0;
}

u32 Camera_IsRearViewEnabled(const PlayerCamera* camera) { return camera ? camera->rearViewEnabled : 0; }

void PlayerCamera_UpdateTrackCam(PlayerCamera* camera, f32 dt) {
    if (camera == nullptr) return;
    const CameraKart kart = KartView(camera->target);
    Vector3d look;
    PlayerCamera_StepTrackCam(&camera->settings.trackCams, &camera->chase.position, &kart.position, &kart.at,
                              Game_GetHumanCount(), dt, &look);
    camera->chase.forward = look;
    camera->chase.up = {0.0f, 1.0f, 0.0f};
}

void Camera_SetAnimation(PlayerCamera* camera, LwsScene* scene) {
    if (camera) camera->animation = scene;
}

void PlayerCamera_HandleButtons(PlayerCamera* camera, u32 viewPressed, u32 lookBackHeld) {
    if (camera == nullptr) return;
    if (viewPressed && !lookBackHeld) NextView(camera);
    if (camera->mode == CAMERA_MODE_SCENE) return;
    if (lookBackHeld) {
        if (camera->mode != CAMERA_MODE_REAR && Camera_IsRearViewEnabled(camera)) {
            Camera_SetMode(camera, CAMERA_MODE_REAR);
            camera->lookingBack = 1;
        }
    } else if (camera->lookingBack || camera->mode == CAMERA_MODE_REAR) {
        if (camera->lookingBack) Camera_SetActiveSlot(camera, 0);
        camera->lookingBack = 0;
        Camera_SetMode(camera, CAMERA_MODE_CHASE);
    }
}

void Camera_Update(PlayerCamera* camera, f32 dt) {
    if (camera == nullptr || camera->frame == nullptr) return;
    dt = Camera_ClampFrameTime(dt);
    const CameraKart kart = KartView(camera->target);
    switch (camera->mode) {
        case CAMERA_MODE_REAR:
            Camera_RearView(&camera->chase, &kart, &camera->settings.rearOffset,
                            &camera->settings.rearInterestOffset, PickRay, nullptr, dt);
            break;
        case CAMERA_MODE_FIXED:
            // A track without fixed points keeps the chase.
            if (!WatchFromFixedPoint(camera, &kart)) Chase(camera, &kart, dt);
            break;
        case CAMERA_MODE_SCENE: FollowSceneCamera(camera); break;
        default: Chase(camera, &kart, dt); break;
    }
    PlaceFrame(camera, &kart);
}

f32 PlayerCamera_FieldOfView(const PlayerRecord* r, f32 dt) {
    const PlayerCamera* camera = r->camera;
    if (camera == nullptr) return r->fieldOfView;
    if (camera->mode == CAMERA_MODE_FIXED && FixedCamera_GetCount() > 0) {
        Vector3d kart;
        Truck_GetPosition(r->kart, &kart);
        return Camera_FixedFieldOfView(r->fieldOfView, camera->fixedPoint,
                                       Vector3d_Distance(&camera->position, &kart), dt);
    }
    return Camera_ChaseFieldOfView(r->fieldOfView, camera->activeSlot, Game_GetViewCount(), Truck_IsTurboOn(r->kart),
                                   dt);
}

void PlayerCamera_UpdateAll(f32 dt) {
    UpdateKartVisuals(dt);
    const f32 cameraDt = Camera_ClampFrameTime(dt);
    for (u32 i = 0; i < Players_GetCount(); ++i) {
        PlayerRecord* r = Players_GetRecord(i);
        if (r == nullptr || r->camera == nullptr) continue;
        if (Truck_IsOut(r->kart)) r->introTurn = 0;
        if (r->introTurn) StepIntroTurn(r, cameraDt);
        if (!r->introTurn) {
            r->camera->turnWeight = 0.0f;
            r->camera->turnCamera = nullptr;
        }
        Camera_Update(r->camera, dt);
        // The weather falls round the kart, born ahead of the view just
        // placed.
        Vector3d kart;
        Truck_GetPosition(r->kart, &kart);
        const f32 at[3] = {kart.x, kart.y, kart.z};
        Weather_Update(r->weather, at);
    }
}

void PlayerCamera_RenderView(PlayerRecord* r, FrameNode* sky) {
    if (r == nullptr || r->camera == nullptr || r->viewCamera == nullptr) return;
    PlayerCamera* camera = r->camera;
    Vector3d position, forward, up;
    FrameNode_GetWorldPosition(camera->frame, &position);
    FrameNode_GetWorldAxes(camera->frame, &forward, &up);
    // The track's and the race's objects show the level of detail for this
    // view's camera.
    Object_UpdateLodPool(TruckMain_GetScenePool(), camera->frame);
    Object_UpdateLodPool(TruckMain_GetDynamicPool(), camera->frame);
    Players_CullKarts(r, &position, &forward);
    r->fieldOfView = PlayerCamera_FieldOfView(r, Game_GetFrameTime());
    Camera_SetFov(r->viewCamera, r->fieldOfView);
    ViewPass pass = {sky,
                     position,
                     r->weather,
                     {r->viewport[0] * 640.0f, r->viewport[1] * 480.0f, r->viewport[2] * 640.0f, r->viewport[3] * 480.0f},
                     r->damageFlash,
                     Truck_GetDamageFlash(r->kart)};
    ViewEffects_Prepare(r);
    Camera_SetPreRenderCallback(r->viewCamera, DrawView, &pass);
    Camera_RenderWorld(r->viewCamera, Camera_GetWorld(), camera->frame, 1);
    Camera_SetPreRenderCallback(r->viewCamera, nullptr, nullptr);
    ViewEffects_Apply(r);
}
