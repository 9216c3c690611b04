// Trigger definitions of animation sets and the effects their emitters run:
// sounds, particles, flares and rumble.
#include "engine/scene/animtrigger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/crand.h"
#include "engine/core/hash.h"
#include "engine/draw/particle.h"
#include "engine/draw/quadbatch.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/framenode.h"
#include "engine/objects/scalar.h"
#include "engine/objects/vector.h"
#include "engine/platform/sound.h"
#include "engine/scene/animinstance.h"

namespace {

// Turns definition strings into states held by a set, and runs them as emitters at the nodes of
// their triggers. Triggers_Parse picks a parser by the string's prefix and keeps the loaded sounds
// or sprite in a state that is found again by hash; Triggers_Copy gives an instance states of its
// own. Triggers_Callback adds, restarts or removes emitters, and Triggers_Advance then does the
// playing, spawning and drawing frame by frame. Triggers_Init has to run before a string is
// parsed, and Triggers_Free hands back what the states hold.
constexpr u32 kTypeNameCapacity = 128;
constexpr u32 kBaseFrequency = 24000;
constexpr f32 kLargeVolume = 3.0f;
constexpr f32 kEaseRate = 5.0f;
constexpr f32 kSpeedScale = 0.1f;

// Filled by Triggers_Init. While an entry is still empty its length is 0, and a compare of zero
// characters matches any string, so Triggers_GetType would answer 0 for everything.
char g_typeNames[TRIGGER_TYPE_COUNT][kTypeNameCapacity];

// Splits at commas and keeps empty fields: "a,,b" gives three. Empty text still gives one empty
// field, so the parsers may read f[0] without a size check.
std::vector<std::string> Fields(const char* text) {
    std::vector<std::string> fields(1);
    for (const char* c = text; *c; ++c) {
        if (*c == ',') fields.emplace_back();
        else fields.back() += *c;
    }
    return fields;
}

bool Range(const std::string& field, f32 out[2]) {
    // The search starts at the second character so that a leading minus stays part of the first
    // number: "-5-10" gives -5 and 10. Without a dash the result is false and out keeps its old
    // values.
    const size_t dash = field.find('-', 1);
    if (dash == std::string::npos) return false;
    out[0] = std::strtof(field.substr(0, dash).c_str(), nullptr);
    out[1] = std::strtof(field.substr(dash + 1).c_str(), nullptr);
    return true;
}

// A name holding "<N>" stands for the sounds numbered 1 to 5, loaded until
// the first one missing.
bool LoadSounds(TriggerState* state, const std::string& name) {
    const size_t marker = name.find("<N>");
    if (marker == std::string::npos) {
        state->sounds[0] = Sound_Load(name.c_str(), 0);
        state->soundCount = state->sounds[0] ? 1 : 0;
    } else {
        for (u32 n = 1; n <= TRIGGER_MAX_SOUNDS; ++n) {
            // The 3 is the length of the marker: "step<N>" with n = 2 becomes "step2".
            const std::string path = name.substr(0, marker) + std::to_string(n) + name.substr(marker + 3);
            Sound* sound = Sound_Load(path.c_str(), 0);
            if (!sound) break;
            state->sounds[state->soundCount++] = sound;
        }
    }
    return state->soundCount > 0;
}

// Fields: sound name, option, volume speed range, pitch speed range, one more range. An unknown
// option leaves the flags at 0, a one-shot positioned sound. The option assigns the flags, so it
// has to be handled before the ranges add their bits.
bool ParseSound(TriggerState* state, const std::vector<std::string>& f) {
    if (f.size() > 1) {
        const char* option = f[1].c_str();
        if (!strcasecmp(option, "True") || !strcasecmp(option, "Looping3D")) state->flags = TRIGGER_LOOPING;
        else if (!strcasecmp(option, "Looping3DLarge")) state->flags = TRIGGER_LOOPING | TRIGGER_LARGE;
        else if (!strcasecmp(option, "Looping2D")) state->flags = TRIGGER_LOOPING | TRIGGER_2D;
        else if (!strcasecmp(option, "Large")) state->flags = TRIGGER_LARGE;
    }
    if (f.size() > 2 && Range(f[2], state->ranges[0])) state->flags |= TRIGGER_VOLUME_BY_SPEED;
    if (f.size() > 3 && Range(f[3], state->ranges[1])) state->flags |= TRIGGER_PITCH_BY_SPEED;
    if (f.size() > 4) Range(f[4], state->ranges[2]);
    return LoadSounds(state, f[0]);
}

// Fields: sprite name, effect, count. An unknown effect name is still valid and loads its sprite
// with kind 2, but the effect stays None and EmitParticle then spawns nothing.
bool ParseParticle(TriggerState* state, const std::vector<std::string>& f) {
    if (f.size() < 3) return false;
    // atoi gives 0 for text that is not a number, so a bad count is rejected together with a zero
    // one.
    const i32 count = std::atoi(f[2].c_str());
    if (count == 0) return false;
    i32 kind = 2;
    if (!strcasecmp(f[1].c_str(), "Smoke")) state->effect = TriggerEffect::Smoke;
    else if (!strcasecmp(f[1].c_str(), "Spinkle")) state->effect = TriggerEffect::Spinkle, kind = 0;
    else if (!strcasecmp(f[1].c_str(), "Flame")) state->effect = TriggerEffect::Flame, kind = 0;
    if (state->effect != TriggerEffect::None) state->effectHash = Hash_String(f[1].c_str(), 1, 1);
    state->sprite = Sprite3d_LoadSprite(f[0].c_str(), "", count, kind);
    return state->sprite != nullptr;
}

// Fields: sprite name, count, size. Both numbers must be non-zero, which also turns away text that
// does not parse; the check comes before the load, so a rejected flare holds no sprite.
bool ParseFlare(TriggerState* state, const std::vector<std::string>& f) {
    if (f.size() < 3) return false;
    const i32 count = std::atoi(f[1].c_str());
    state->flareSize = std::strtof(f[2].c_str(), nullptr);
    if (count == 0 || state->flareSize == 0.0f) return false;
    state->sprite = Sprite3d_LoadSprite(f[0].c_str(), "", count, 0);
    return state->sprite != nullptr;
}

bool ParseRumble(TriggerState* state, const std::vector<std::string>& f) {
    // One field is the plain form, three or four the extended one; two fields are refused because
    // the second and third values are read together.
    if (f.size() != 1 && f.size() != 3 && f.size() != 4) return false;
    state->rumble[0] = std::strtof(f[0].c_str(), nullptr);
    if (f.size() == 1) return true;
    state->rumbleExtended = true;
    state->rumble[1] = std::strtof(f[1].c_str(), nullptr);
    state->rumble[2] = std::strtof(f[2].c_str(), nullptr);
    // Values below 1 are taken as a fraction of 255, so 0.5 becomes 127.5; values from 1 up are
    // kept as written.
    if (state->rumble[2] < 1.0f) state->rumble[2] *= 255.0f;
    if (f.size() == 4) state->rumble[3] = static_cast<f32>(std::atoi(f[3].c_str()));
    return true;
}

// Gives back the looped sounds of running emitters as well as the state's own sounds and sprite.
// Counts and pointers are reset, so a second call releases nothing twice.
void ReleaseState(TriggerState* state) {
    for (TriggerEmitter& emitter : state->emitters)
        if (emitter.playing) Sound_Release(emitter.playing);
    state->emitters.clear();
    for (u32 i = 0; i < state->soundCount; ++i) Sound_Release(state->sounds[i]);
    state->soundCount = 0;
    if (state->sprite) Sprite3d_Release(state->sprite);
    state->sprite = nullptr;
}

// The match is by hash alone. The pointer leads into a vector, so it must not be kept across a
// Triggers_Parse that adds a state.
TriggerState* FindState(const AnimInstance* anim, u32 hash) {
    if (!anim || !anim->triggerStates) return nullptr;
    for (TriggerState& state : anim->triggerStates->states)
        if (state.hash == hash) return &state;
    return nullptr;
}

TriggerEmitter* FindEmitter(TriggerState* state, const FrameNode* node) {
    for (TriggerEmitter& emitter : state->emitters)
        if (emitter.node == node) return &emitter;
    return nullptr;
}

// Covers a share dt * 5 of the remaining distance: from 1 towards 0 with dt 0.1 gives 0.5. The cap
// of 1 keeps a long frame from overshooting; from dt 0.2 on the target is reached at once.
f32 Ease(f32 value, f32 target, f32 dt) { return value + (target - value) * std::min(dt * kEaseRate, 1.0f); }

// Maps a value to 0..1 across the range: 15 in 10 to 30 gives 0.25. An empty or reversed range
// gives 0, which also avoids dividing by zero.
f32 InRange(f32 value, const f32 range[2]) {
    const f32 span = range[1] - range[0];
    return span > 0.0f ? std::clamp((value - range[0]) / span, 0.0f, 1.0f) : 0.0f;
}

void AdvanceSound(TriggerState* state, TriggerEmitter* emitter, f32 dt) {
    // The callback just clears this flag; the sound itself starts here, on the first advance after
    // the trigger begins.
    if (!emitter->started) {
        emitter->started = true;
        Sound* sound = state->sounds[state->soundCount > 1 ? static_cast<u32>(Crt_Rand()) % state->soundCount : 0];
        const f32 scale = (state->flags & TRIGGER_LARGE) ? kLargeVolume : 1.0f;
        if (!emitter->looping) {
            // The sound object is shared with other instances, so the scale is set for this one
            // play and put back to 1 afterwards.
            Sound_SetVolumeScale(sound, scale);
            Sound_Play(sound, emitter->position);
            Sound_SetVolumeScale(sound, 1.0f);
        } else if ((emitter->playing = Sound_PlayLooped(sound, emitter->position))) {
            // Starts between 24000 and 24750. With pitch by speed the frequency is overwritten
            // further down in this same call.
            Sound_SetFrequency(emitter->playing, kBaseFrequency + static_cast<u32>(Crt_Rand() % 751));
            Sound_SetVolumeScale(emitter->playing, scale);
        }
    }
    // The speed is measured at the emitter's node, not its sound position, so a 2D sound can
    // follow it too.
    if (!(state->flags & (TRIGGER_VOLUME_BY_SPEED | TRIGGER_PITCH_BY_SPEED)) || !emitter->node) return;
    Vector3d position;
    FrameNode_GetWorldPosition(const_cast<FrameNode*>(emitter->node), &position);
    // A paused frame keeps the last speed.
    if (emitter->moved && dt > 0.0f) {
        Vector3d step;
        Vector3d_Sub(&step, &position, &emitter->lastPosition);
        emitter->speed = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z) / dt * kSpeedScale;
    }
    emitter->lastPosition = position;
    emitter->moved = true;
    // One-shot sounds keep no handle, so there is nothing to adjust once they are started.
    if (!emitter->playing) return;
    if (state->flags & TRIGGER_VOLUME_BY_SPEED) {
        emitter->volume = Ease(emitter->volume, InRange(emitter->speed, state->ranges[0]), dt);
        Sound_SetVolumeScale(emitter->playing, emitter->volume);
    }
    if (state->flags & TRIGGER_PITCH_BY_SPEED) {
        emitter->pitch = Ease(emitter->pitch, InRange(emitter->speed, state->ranges[1]), dt);
        // Pitch 0 gives 12000, 0.5 the base 24000 and 1 gives 36000. A new emitter's pitch is 0,
        // so it rises from the low end.
        Sound_SetFrequency(emitter->playing, static_cast<u32>(kBaseFrequency * (0.5f + emitter->pitch)));
    }
}

// Spawns at most one particle per call and takes no dt, so the density of an effect follows the
// frame rate.
void EmitParticle(const TriggerState* state, const TriggerEmitter* emitter) {
    if (!emitter->node || state->effect == TriggerEffect::None) return;
    Vector3d at;
    FrameNode_GetWorldPosition(const_cast<FrameNode*>(emitter->node), &at);
    f32 position[3] = {at.x, at.y, at.z}, velocity[3], size[2];
    f32 colour[4] = {1.0f, 1.0f, 1.0f, 0.65f}, life = 0.0f, growth = 0.0f, angle = 0.0f;
    Vector3d random;
    bool fadeColour = false;
    switch (state->effect) {
    case TriggerEffect::Flame:
        velocity[0] = Math_RandomSigned() * 0.25f;
        velocity[1] = Math_RandomSigned() * 0.1f + 0.5f;
        velocity[2] = Math_RandomSigned() * 0.25f;
        size[0] = size[1] = Math_RandomSigned() * 0.25f + 0.75f;
        life = 0.5f, fadeColour = true, growth = -0.5f, angle = Math_RandomSigned() * 180.0f;
        break;
    case TriggerEffect::Spinkle:
        // Skips about half of the frames, thinning this effect compared with the other two.
        if (Crt_Rand() % 2) return;
        Vector3d_Random(&random);
        // Indexing from x relies on x, y and z lying next to each other in Vector3d.
        for (int i = 0; i < 3; ++i) position[i] += 0.1f * (&random.x)[i];
        velocity[0] = Math_RandomSigned() * 0.25f;
        velocity[1] = (Math_RandomSigned() + 1.0f) * 0.5f;
        velocity[2] = Math_RandomSigned() * 0.25f;
        size[0] = size[1] = 0.25f;
        for (int i = 0; i < 3; ++i) colour[i] = Math_RandomSigned() * 0.5f + 0.5f;
        colour[3] = 0.25f;
        life = (Math_RandomSigned() + 0.5f) * 0.25f + 0.35f;
        fadeColour = true, growth = 1.5f, angle = Math_RandomSigned() * 360.0f;
        break;
    default:  // smoke
        Vector3d_Random(&random);
        velocity[0] = 0.1f * random.x, velocity[1] = 0.4f + 0.1f * random.y, velocity[2] = 0.1f * random.z;
        size[0] = size[1] = 0.125f;
        life = 0.75f, growth = Math_RandomSigned() * 2.0f + 5.0f, angle = Math_RandomSigned() * 90.0f;
        break;
    }
    Particle* particle =
        Particle_Create(nullptr, state->sprite, position, velocity, size, colour[0], colour[1], colour[2], colour[3], life);
    if (!particle) return;
    if (fadeColour) Particle_SetFadeColour(particle, 1);
    else Particle_SetFadeAlpha(particle, 1);
    Particle_SetGrowth(particle, growth);
    Particle_SetStreak(particle, 1);
    Particle_SetAngle(particle, angle);
}

}  // namespace

void Triggers_Init() {
    static const char* const kNames[TRIGGER_TYPE_COUNT] = {
        "AnimCommonTriggerType_Sound", "AnimCommonTriggerType_Particle", "AnimCommonTriggerType_Flare",
        "AnimCommonTriggerType_Rumble"};
    // Gives prefixes such as "&AnimCommonTriggerType_Sound_". The closing underscore belongs to
    // the prefix, so the first field starts right behind it.
    for (u32 i = 0; i < TRIGGER_TYPE_COUNT; ++i) std::snprintf(g_typeNames[i], kTypeNameCapacity, "&%s_", kNames[i]);
}

i32 Triggers_GetType(const char* definition) {
    if (!definition) return -1;
    for (u32 i = 0; i < TRIGGER_TYPE_COUNT; ++i)
        if (strncasecmp(definition, g_typeNames[i], std::strlen(g_typeNames[i])) == 0) return static_cast<i32>(i);
    return -1;
}

u32 Triggers_Parse(AnimInstance* anim, const char* definition) {
    const i32 type = Triggers_GetType(definition);
    if (!anim || type < 0) return 0;
    // Triggers_Callback and Triggers_GetRumble hash with the same arguments; a change here has to
    // be made there too, or states are no longer found.
    const u32 hash = Hash_String(definition, 0, 0);
    // A repeated definition counts as valid and shares the existing state, with nothing loaded
    // again.
    if (FindState(anim, hash)) return 1;
    TriggerState state{};
    state.hash = hash;
    state.type = static_cast<u32>(type);
    const std::vector<std::string> fields = Fields(definition + std::strlen(g_typeNames[type]));
    bool valid = false;
    switch (state.type) {
    case TRIGGER_SOUND: valid = ParseSound(&state, fields); break;
    case TRIGGER_PARTICLE: valid = ParseParticle(&state, fields); break;
    case TRIGGER_FLARE: valid = ParseFlare(&state, fields); break;
    default: valid = ParseRumble(&state, fields); break;
    }
    if (!valid) {
        ReleaseState(&state);
        return 0;
    }
    // Created with the first valid definition, so a set without any keeps null, which the other
    // functions check for.
    if (!anim->triggerStates) anim->triggerStates = new TriggerStates;
    anim->triggerStates->states.push_back(std::move(state));
    return 1;
}

// Phase 0 begins and any other phase ends; an end without an emitter is ignored. It changes the
// emitter vector, so it must not be called from inside the loops of Triggers_Advance. An emitter
// that begins and ends between two advances is gone before it plays or draws.
void Triggers_Callback(AnimInstance* anim, const char* definition, FrameNode* node, u32 phase, f32, f32) {
    TriggerState* state = FindState(anim, Hash_String(definition, 0, 0));
    if (!state) return;
    TriggerEmitter* emitter = FindEmitter(state, node);
    if (!emitter) {
        if (phase != 0) return;
        state->emitters.push_back(TriggerEmitter{});
        emitter = &state->emitters.back();
        emitter->node = node;
    }
    if (phase == 0) {
        emitter->active = true;
        emitter->started = false;
        if (state->type == TRIGGER_SOUND) {
            emitter->looping = (state->flags & TRIGGER_LOOPING) != 0;
            emitter->position = (state->flags & TRIGGER_2D) ? nullptr : node;
            emitter->volume = 1.0f;
        }
        if (state->type == TRIGGER_RUMBLE) emitter->rumble = state->rumble[0];
        return;
    }
    if (emitter->playing) Sound_Release(emitter->playing);
    // The index comes from the emitter's offset in the vector; the emitter pointer is dead after
    // this.
    state->emitters.erase(state->emitters.begin() + (emitter - state->emitters.data()));
}

void Triggers_Copy(const AnimInstance* templateSet, AnimInstance* anim) {
    if (!anim) return;
    // The old pointer is overwritten, not freed, so the instance must not own states yet.
    anim->triggerStates = nullptr;
    if (!templateSet || !templateSet->triggerStates) return;
    anim->triggerStates = new TriggerStates;
    for (const TriggerState& source : templateSet->triggerStates->states) {
        TriggerState state = source;
        // The copied emitters hold the template's playing sounds. They are dropped without a
        // release because those references still belong to the template.
        state.emitters.clear();
        // ReleaseState will release each sound once for this copy too, so each needs a reference
        // of its own.
        for (u32 i = 0; i < state.soundCount; ++i) Sound_AddRef(state.sounds[i]);
        if (source.sprite) state.sprite = Sprite3d_Clone(source.sprite);
        anim->triggerStates->states.push_back(std::move(state));
    }
}

void Triggers_Free(AnimInstance* anim) {
    if (!anim || !anim->triggerStates) return;
    // The states hold plain pointers, so deleting them alone would not give back their sounds and
    // sprites.
    for (TriggerState& state : anim->triggerStates->states) ReleaseState(&state);
    delete anim->triggerStates;
    anim->triggerStates = nullptr;
}

void Triggers_Advance(AnimInstance* anim, f32 dt) {
    if (!anim || !anim->triggerStates) return;
    for (TriggerState& state : anim->triggerStates->states) {
        for (TriggerEmitter& emitter : state.emitters) {
            if (!emitter.active) continue;
            switch (state.type) {
            case TRIGGER_SOUND: AdvanceSound(&state, &emitter, dt); break;
            case TRIGGER_PARTICLE: EmitParticle(&state, &emitter); break;
            case TRIGGER_FLARE:
                if (emitter.node) {
                    Vector3d at;
                    FrameNode_GetWorldPosition(const_cast<FrameNode*>(emitter.node), &at);
                    const f32 position[3] = {at.x, at.y, at.z}, size[2] = {state.flareSize, state.flareSize};
                    QuadBatch_AddQuad(nullptr, state.sprite, position, 255, 255, 255, 255, 0.0f, size, 0);
                }
                break;
            // Replaces the starting strength on every advance: strength 0.5 at a local distance of
            // 4 gives 2.
            default: emitter.rumble = state.rumble[0] * Node_GetDistance(emitter.node); break;
            }
        }
    }
}

// Between the trigger's begin and the next advance this is the plain strength from the definition,
// afterwards the one scaled by distance.
f32 Triggers_GetRumble(const AnimInstance* anim, const char* definition, const FrameNode* node) {
    TriggerState* state = definition ? FindState(anim, Hash_String(definition, 0, 0)) : nullptr;
    TriggerEmitter* emitter = state ? FindEmitter(state, node) : nullptr;
    return emitter && emitter->active ? emitter->rumble : 0.0f;
}
