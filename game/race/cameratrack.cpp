#include "game/race/cameratrack.h"

#include <algorithm>
#include <cmath>

// The documented reset clears the on flag, the current preset and every
// preset's snap flag, so the camera would glide in from where it last was;
// here every preset snaps onto the kart on its next step and the player's
// chosen view stays on, because a reset comes with a restart or a respawn,
// which puts the kart somewhere new and should not change the view.
void PlayerCamera_ResetTrackCam(TrackCamSet* set) {
    for (TrackCamPreset& preset : set->presets) preset.snap = 1;
}

void PlayerCamera_SelectTrackCam(TrackCamSet* set, u32 n) {
    if (n >= TRACK_CAM_PRESETS) return;
    set->current = n;
    if (set->presets[n].enabled) set->active = &set->presets[n];
}

void PlayerCamera_NextTrackCam(TrackCamSet* set) {
    const u32 next = set->current + 1;
    PlayerCamera_SelectTrackCam(set, next >= set->count ? 0 : next);
}

void PlayerCamera_StepTrackCam(TrackCamSet* set, Vector3d* camera, const Vector3d* target, const Vector3d* at,
                               u32 humans, f32 dt, Vector3d* look) {
    TrackCamPreset* preset = set->active;
    if (!preset) return;
    const f32 t = 30.0f * dt;
    if (preset->snap) {
        *camera = {target->x - at->x * 5.0f, target->y + 5.0f, target->z - at->z * 5.0f};
        preset->snap = 0;
    } else {
        const f32 dx = target->x - camera->x, dz = target->z - camera->z;
        const f32 d = std::sqrt(dx * dx + dz * dz);
        // The documented step has one follow rate, unclamped; here the
        // configuration's inner and outer circles each have their own
        // ("InnerCircleDamping", "OuterCircleDamping"), and each rate x t
        // stops at 1 so that a long frame never carries the camera past
        // the circle.
        f32 move = 0.0f;  // toward the target, in units
        if (d > preset->maxDistance) move = (d - preset->maxDistance) * std::min(preset->pullInRate * t, 1.0f);
        if (d < preset->minDistance) move = -(preset->minDistance - d) * std::min(preset->pushOutRate * t, 1.0f);
        if (d > 0.0f) {
            camera->x += dx / d * move;
            camera->z += dz / d * move;
        }
        camera->y += (target->y + preset->heightOffset - camera->y) * std::min(preset->heightRate * t, 1.0f);
    }
    Vector3d flat = {target->x - camera->x, 0.0f, target->z - camera->z};
    Vector3d_Normalize(&flat);
    const f32 distance = humans < 2 ? preset->lookSingle : preset->lookMulti;
    const Vector3d point = {camera->x + flat.x * distance, camera->y, camera->z + flat.z * distance};
    Vector3d_Sub(look, &point, camera);
    Vector3d_Normalize(look);
}
