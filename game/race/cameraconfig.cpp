/*
 * Fills a CameraSettings in two steps that must run in order. Camera_DefaultSettings overwrites
 * the whole struct, then Camera_LoadSettings puts the values found in the vehicle configuration
 * over it. Lookups work on one current sub-section at a time, so the Camera keys are read before
 * the track-camera presets, each of which switches to a sub-section of its own.
 */
#include "game/race/cameraconfig.h"

#include <cstdio>

#include "engine/core/config.h"

namespace {

// Reads into a local array first, so a failed lookup leaves the value already in out untouched.
void ReadVector(ConfigFile* cfg, const char* key, Vector3d* out) {
    f32 v[3];
    if (Cfg_GetVector3(cfg, key, v)) *out = {v[0], v[1], v[2]};
}

void ReadFlag(ConfigFile* cfg, const char* key, u32* out) {
    u32 value = 0;
    if (Cfg_GetBool(cfg, key, &value)) *out = value != 0;
}

// Key "Offset" with slot 1 gives "Offset1". The result is the caller's own buffer, so it holds
// only until the next call with that buffer.
const char* Slot(char* buffer, u32 size, const char* key, u32 slot) {
    std::snprintf(buffer, size, "%s%u", key, slot);
    return buffer;
}

void ReadTrackCams(ConfigFile* cfg, CameraSettings* settings) {
    TrackCamSet* set = &settings->trackCams;
    i32 count = 0;
    Cfg_GetInt(cfg, "NumCameras", &count);
    // With the override the track camera is the kart's only view.
    ReadFlag(cfg, "TrackCamOveride", &settings->trackCamOverride);
    set->on = settings->trackCamOverride;
    // The limit is cast to signed so that a negative count stays negative in the comparison and
    // then skips the loop.
    if (count > static_cast<i32>(TRACK_CAM_PRESETS)) count = TRACK_CAM_PRESETS;
    set->count = 0;
    for (i32 n = count; n >= 1; --n) {
        char key[CFG_NAME_CAPACITY];
        std::snprintf(key, sizeof(key), "Camera::TrackCam::Cam%d", n);
        Cfg_SetSubSection(cfg, key);
        TrackCamPreset& preset = set->presets[n - 1];
        // InnerCircle decides whether the preset exists: without it the other keys are not read
        // and the preset is not enabled.
        if (!Cfg_GetFloat(cfg, "InnerCircle", &preset.minDistance)) continue;
        Cfg_GetFloat(cfg, "InnerCircleDamping", &preset.pushOutRate);
        Cfg_GetFloat(cfg, "OuterCircle", &preset.maxDistance);
        Cfg_GetFloat(cfg, "OuterCircleDamping", &preset.pullInRate);
        Cfg_GetFloat(cfg, "TrackHeight", &preset.heightOffset);
        Cfg_GetFloat(cfg, "TrackHeightDamping", &preset.heightRate);
        Cfg_GetFloat(cfg, "TrackCamInterestOffset_Single", &preset.lookSingle);
        Cfg_GetFloat(cfg, "TrackCamInterestOffset_Multi", &preset.lookMulti);
        preset.enabled = 1;
        // Makes the preset's first step place the camera behind the kart instead of gliding in
        // from its old position.
        preset.snap = 1;
        // The count is the highest preset number found, not how many there are: Cam1 and Cam3
        // alone give 3, with a disabled gap at index 1.
        if (static_cast<u32>(n) > set->count) set->count = static_cast<u32>(n);
    }
    // The active pointer leads into this same set, so a plain copy of the settings would still
    // refer to the original's presets.
    if (set->count > 0) PlayerCamera_SelectTrackCam(set, 0);
}

}  // namespace

void Camera_DefaultSettings(CameraSettings* settings) {
    *settings = {};
    const Vector3d offsets[CAMERA_SLOTS] = {{0, 4.5f, -8.0f}, {0, 3.0f, -1.0f}, {0, 4.75f, -1.0f}};
    const Vector3d interests[CAMERA_SLOTS] = {{0, 4.0f, 2.8f}, {0, 3.0f, 0.5f}, {0, 4.0f, 2.0f}};
    const f32 speeds[CAMERA_SLOTS] = {2.0f, 10.0f, 10.0f};
    for (u32 s = 0; s < CAMERA_SLOTS; ++s) {
        settings->offset[s] = offsets[s];
        settings->interestOffset[s] = interests[s];
        settings->linearSpeed[s] = speeds[s];
        settings->doPick[s] = s == 0;
        settings->use[s] = 1;
    }
    settings->dropValue = 0.5f;
    settings->rearViewEnabled = 1;
    settings->rearOffset = {0, 5.0f, 25.0f};
    settings->rearInterestOffset = {0, 3.0f, 0};
}

u32 Camera_LoadSettings(CameraSettings* settings, const char* configName, u32 viewCount) {
    ConfigFile* cfg = configName ? Cfg_Open(configName) : nullptr;
    if (!cfg) return 0;
    Cfg_SetSection(cfg, "VhRaycastVehicle");
    Cfg_SetSubSection(cfg, "Camera");
    u32 disableRear = 0;
    // The key has the opposite sense to the field: only a true value changes anything.
    if (Cfg_GetBool(cfg, "DisableRearCam", &disableRear) && disableRear) settings->rearViewEnabled = 0;
    char key[64];
    for (u32 s = 0; s < CAMERA_SLOTS; ++s) {
        ReadVector(cfg, Slot(key, sizeof(key), "Offset", s), &settings->offset[s]);
        // Must come after the plain offset, so that with two views the special value wins where
        // both keys exist.
        if (viewCount == 2) ReadVector(cfg, Slot(key, sizeof(key), "2PlayerOffset", s), &settings->offset[s]);
        ReadVector(cfg, Slot(key, sizeof(key), "InterestOffset", s), &settings->interestOffset[s]);
        Cfg_GetFloat(cfg, Slot(key, sizeof(key), "LinearSpeed", s), &settings->linearSpeed[s]);
        Cfg_GetFloat(cfg, Slot(key, sizeof(key), "DropValue", s), &settings->dropValue);
        ReadFlag(cfg, Slot(key, sizeof(key), "DoPick", s), &settings->doPick[s]);
        Cfg_GetFloat(cfg, Slot(key, sizeof(key), "TiltAmount", s), &settings->tiltAmount[s]);
        Cfg_GetFloat(cfg, Slot(key, sizeof(key), "ShakeAmount", s), &settings->shakeAmount[s]);
        ReadFlag(cfg, Slot(key, sizeof(key), "Use", s), &settings->use[s]);
        // The square is renewed only together with its radius, so the two stay in step: 4 gives
        // 16.
        if (Cfg_GetFloat(cfg, Slot(key, sizeof(key), "Radius", s), &settings->radius[s]))
            settings->radiusSquared[s] = settings->radius[s] * settings->radius[s];
    }
    ReadFlag(cfg, "Simple", &settings->simple);
    ReadVector(cfg, "OffsetRear", &settings->rearOffset);
    ReadVector(cfg, "InterestOffsetRear", &settings->rearInterestOffset);
    Cfg_GetString(cfg, "IntroTurn", settings->introTurn, sizeof(settings->introTurn));
    Cfg_SetSubSection(cfg, "Camera::TrackCam");
    ReadTrackCams(cfg, settings);
    Cfg_Close(cfg);
    return 1;
}
