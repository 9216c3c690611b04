#pragma once
// Player cameras: each human view's camera that follows its kart (three
// chase slots, the track camera, the rear view, the track's fixed cameras and
// a scene's camera), the camera pass of every view and the drawing of a view.
#include "base/types.h"
#include "engine/objects/vector.h"
#include "game/race/camerachase.h"
#include "game/race/cameraconfig.h"

struct FrameNode;
struct GameObject;
struct LwsScene;
struct PlayerRecord;

enum PlayerCameraMode : u32 {
    CAMERA_MODE_CHASE = 0,
    CAMERA_MODE_REAR = 1,   // looking back from in front of the kart
    CAMERA_MODE_FIXED = 2,  // the track's fixed cameras
    CAMERA_MODE_SCENE = 3,  // the camera of a scene's animation
};

struct PlayerCamera {
    FrameNode* frame;  // placed in the world by the camera each frame
    u32 ownsFrame;     // made here when the game gives the slot no frame
    GameObject* target;
    CameraSettings settings;
    f32 slotValue[CAMERA_SLOTS];
    ChaseCamera chase;
    // Where the last update left the camera: the listener and the views
    // read it.
    Vector3d position, forward, up;
    u32 mode;
    u32 fixedPoint;
    u32 activeSlot;
    LwsScene* animation;
    f32 delay;
    u32 lookingBack;  // the look-back button put the camera in mode 1
    u32 rearViewEnabled;
    // The turn round the kart at the start of a race, laid over the camera's
    // own place as its frame is placed: how far the view has moved toward
    // the front of the kart (0 at rest, 1 there) and how far it has turned.
    f32 turnWeight;
    f32 turnAngle;
    // During the vehicle's own turn: the scene camera the frame takes its
    // place and axes from (null otherwise).
    FrameNode* turnCamera;
};

// The camera of a human view of vehicle slot `slot` on the kart: its frame is
// the game's player frame of the slot (under the object root), its settings
// the vehicle configuration's "Camera" keys read for `viewCount` views.
// Camera_Create is folded in here: the players module makes a human view's
// camera (frame, defaults, configuration keys, track cameras) with this one
// function.
PlayerCamera* PlayerCamera_Create(u32 slot, GameObject* kart, const char* vehicleConfig, u32 viewCount);
void PlayerCamera_Destroy(PlayerCamera* camera);
// On the active slot's offset point looking at its interest point, in mode 0
// (mode 2 in the attract demo); the next update places it at once.
void Camera_Reset(PlayerCamera* camera);
// Mode 2 starts from the fixed point nearest the kart.
void Camera_SetMode(PlayerCamera* camera, u32 mode);
void Camera_SetTarget(PlayerCamera* camera, GameObject* kart);
void Camera_SetActiveSlot(PlayerCamera* camera, u32 slot);
void Camera_EnableRearView(PlayerCamera* camera);
void Camera_DisableRearView(PlayerCamera* camera);
u32 Camera_IsRearViewEnabled(const PlayerCamera* camera);
void Camera_SetAnimation(PlayerCamera* camera, LwsScene* scene);
// The track camera's step of the frame (mode 0 with the track camera on):
// the camera keeps its kart between the active preset's circles.
void PlayerCamera_UpdateTrackCam(PlayerCamera* camera, f32 dt);
// The human's camera buttons for one frame: a press of the view button
// (while the look-back button is up) moves on to the next chase slot the
// camera uses, and the next track camera; holding the look-back button
// shows the rear view while it is held.
void PlayerCamera_HandleButtons(PlayerCamera* camera, u32 viewPressed, u32 lookBackHeld);
// One frame of the camera after its kart; dt is taken as at most 0.1 s.
void Camera_Update(PlayerCamera* camera, f32 dt);

// The view's field of view for this frame (the record's, moved by dt).
f32 PlayerCamera_FieldOfView(const PlayerRecord* record, f32 dt);

// The camera pass, once a frame after physics: the karts' visual update
// (with three or four views one kart a frame, in turn), the weather round
// each view, the intro turn, then every player's camera after its kart.
void PlayerCamera_UpdateAll(f32 dt);
// Draws the view of the record with the sky.
void PlayerCamera_RenderView(PlayerRecord* record, FrameNode* sky);
