// Positional sounds: distance and pan from the nearest listener.
#include <algorithm>
#include <cmath>

#include "engine/objects/framenode.h"
#include "engine/objects/vector.h"
#include "engine/platform/sound_internal.h"

namespace {

constexpr f32 kFar = 100000.0f;

// Distance of the emitter as heard by one listener, and its pan there.
f32 HeardDistance(FrameNode* emitter, FrameNode* listener, f32* pan) {
    Vector3d p;
    FrameNode_GetRelativePosition(emitter, listener, &p);
    f32 d = Vector3d_Length(&p);
    // An emitter on the listener is straight ahead.
    const Vector3d u = d > 0.0f ? Vector3d{p.x / d, p.y / d, p.z / d} : Vector3d{0.0f, 0.0f, 1.0f};
    *pan = 1.5f * u.x;
    if (std::fabs(*pan) > 0.75f) d *= 2.0f;
    if (u.z < 0.0f) d *= 1.0f + 0.1f * std::fabs(u.z);
    d *= 1.0f + 2.0f * std::fabs(u.y);
    *pan = std::clamp(*pan, -1.0f, 1.0f);
    return d;
}

}  // namespace

void Sound_Place(Sound* sound) {
    SoundDevice& device = Sound_Device();
    f32 distance = kFar, pan = 0.0f;
    u32 listeners = 0;
    for (FrameNode* listener : device.listeners) {
        if (!listener) continue;
        ++listeners;
        f32 heardPan = 0.0f;
        const f32 d = HeardDistance(sound->emitter, listener, &heardPan);
        if (d < distance) {
            distance = d;
            pan = heardPan;
        }
    }
    // Split screen: one sound for several views cannot be panned.
    if (listeners > 1) pan = 0.0f;
    if (distance < 20.0f) distance *= 3.0f - 0.1f * distance;
    else if (distance >= 500.0f) distance = 2.0f * distance - 500.0f;
    f32 gain = distance > 0.0f ? std::min(device.rolloff / distance, 1.0f) : 1.0f;
    if (gain < 0.00001f) gain = 0.0f;
    sound->buffer->SetPan(Sound_PanFromValue(pan));
    sound->buffer->SetVolume(Sound_VolumeFromGain(std::clamp(gain * sound->volumeScale, 0.0f, 1.0f)));
}
