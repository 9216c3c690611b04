#pragma once
// A player camera's settings from its kart's vehicle configuration
// ("VhRaycastVehicle", sub-sections "Camera" and "Camera::TrackCam").
#include "base/types.h"
#include "engine/objects/vector.h"
#include "game/race/cameratrack.h"

constexpr u32 CAMERA_SLOTS = 3;

struct CameraSettings {
    Vector3d offset[CAMERA_SLOTS];
    Vector3d interestOffset[CAMERA_SLOTS];
    f32 linearSpeed[CAMERA_SLOTS];
    f32 tiltAmount[CAMERA_SLOTS];
    f32 shakeAmount[CAMERA_SLOTS];
    u32 doPick[CAMERA_SLOTS];
    u32 use[CAMERA_SLOTS];
    f32 radius[CAMERA_SLOTS];
    f32 radiusSquared[CAMERA_SLOTS];
    f32 dropValue;
    u32 simple;
    u32 rearViewEnabled;
    Vector3d rearOffset;
    Vector3d rearInterestOffset;
    u32 trackCamOverride;
    TrackCamSet trackCams;
    // "IntroTurn": the scene whose camera makes the view's turn at the start
    // in place of the turn round the kart; empty for none.
    char introTurn[128];
};

// The defaults every camera starts from.
void Camera_DefaultSettings(CameraSettings* settings);
// Reads the keys over the defaults; viewCount 2 takes the "2PlayerOffset"
// keys. 0 when the file does not open (the defaults stay).
u32 Camera_LoadSettings(CameraSettings* settings, const char* configName, u32 viewCount);
