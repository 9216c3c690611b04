#pragma once
// Track-camera presets: a camera that keeps the kart between an inner and an
// outer circle at a set height, looking past it along the way it moves.
//
// The vehicle configuration's "TrackCam" keys of each "Cam<n>" map to a
// preset as: InnerCircle the minimum distance and InnerCircleDamping the rate
// it pushes out at; OuterCircle the maximum distance and OuterCircleDamping
// the rate it pulls in at; TrackHeight the height above the kart and
// TrackHeightDamping its rate; TrackCamInterestOffset_Single and _Multi the
// look distance with one human, and with two or more.
#include "base/types.h"
#include "engine/objects/vector.h"

constexpr u32 TRACK_CAM_PRESETS = 3;

struct TrackCamPreset {
    u32 snap;
    u32 enabled;
    f32 minDistance, pushOutRate;
    f32 maxDistance, pullInRate;
    f32 heightOffset, heightRate;
    f32 lookSingle, lookMulti;
};

struct TrackCamSet {
    u32 on;
    u32 count;
    u32 current;
    TrackCamPreset* active;
    TrackCamPreset presets[TRACK_CAM_PRESETS];
};

// Every preset snaps to the kart on its next step.
void PlayerCamera_ResetTrackCam(TrackCamSet* set);
void PlayerCamera_NextTrackCam(TrackCamSet* set);
// An enabled preset n becomes the active one; the index moves either way.
void PlayerCamera_SelectTrackCam(TrackCamSet* set, u32 n);
// One frame of the active preset following target (whose forward axis is
// at): moves camera and gives the direction it looks in.
void PlayerCamera_StepTrackCam(TrackCamSet* set, Vector3d* camera, const Vector3d* target, const Vector3d* at,
                               u32 humans, f32 dt, Vector3d* look);
