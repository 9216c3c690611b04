/*
 * Records a kart's laps and replays the fastest as a flickering second kart. LapReplay_Update
 * appends timed poses to current and, when the lap time reads 0, copies them to best if the lap
 * was faster and sets playback and restart. LapReplay_ObjectUpdate, the replay object's callback,
 * answers those flags, moves its own clock along and poses the body and wheels between two
 * neighbouring samples of best. The LapReplay holds the sample arrays and the object, while the
 * object's userData holds the playback state.
 */
#include "game/race/lapreplay.h"

#include <cstdio>

#include "engine/assets/meshload.h"
#include "engine/core/memory.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/objectmodel.h"
#include "engine/scene/scene.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/truck.h"
#include "engine/draw/particle.h"
#include "engine/objects/scalar.h"
#include "game/race/world/effects.h"
#include "game/race/world/hud.h"
#include "game/race/world/pausemenu.h"

namespace {

// The replay kart is drawn every other frame.
u32 gFlicker = 0;

Vector3d Row(const Matrix4& m, u32 row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

Vector3d LerpRow(const Matrix4& a, const Matrix4& b, u32 row, f32 f) {
    const Vector3d from = Row(a, row), to = Row(b, row);
    Vector3d out;
    Vector3d_Lerp(&out, &from, &to, f);
    return out;
}

// Rows 1, 2 and 3 (up, at, position) interpolated; row 0 follows from them.
void Pose(FrameNode* node, const Matrix4& a, const Matrix4& b, f32 f) {
    if (node == nullptr) return;
    const Vector3d position = LerpRow(a, b, 3, f);
    Vector3d up = LerpRow(a, b, 1, f), at = LerpRow(a, b, 2, f);
    // A blend of two unit vectors can be shorter than 1: halfway between two at right angles it is
    // about 0.71 long, so both are brought back to length 1 before they set the orientation.
    Vector3d_Normalize(&up);
    Vector3d_Normalize(&at);
    FrameNode_SetWorldPosition(node, &position);
    FrameNode_SetWorldOrientation(node, &at, &up);
}

// The wheels hang beside the kart's node, not under it, so each has to be attached and detached
// along with it.
void ShowReplayKart(LapReplayKart* k, GameObject* object, u32 shown) {
    FrameNode* parent = shown ? Object_GetRootFrame() : nullptr;
    FrameNode_Attach(object->frame, parent);
    for (FrameNode* wheel : k->wheels)
        if (wheel) FrameNode_Attach(wheel, parent);
}

void SetDisabled(LapReplayKart* k, GameObject* object, u32 disabled) {
    FrameNode_SetFlags(object->frame, FRAMENODE_DISABLED, disabled);
    for (FrameNode* wheel : k->wheels)
        if (wheel) FrameNode_SetFlags(wheel, FRAMENODE_DISABLED, disabled);
}

// Fills the slot at currentCount without advancing it; the caller counts up and keeps the index
// below LAPREPLAY_SAMPLES. A wheel without a node takes the kart's own matrix, so the slot never
// keeps an old lap's pose.
void WriteSample(LapReplay* r) {
    GameObject* kart = r->kart;
    LapReplaySample& s = r->current[r->currentCount];
    s.time = r->lapClock;
    s.flags = 0;
    if (Truck_GetLapTime(kart) == 0.0f) s.flags |= LAPREPLAY_LAP_START;
    if (Truck_GetTurboTime(kart) > 0.0f) s.flags |= LAPREPLAY_TURBO;
    s.animation = kart->animation ? AnimInstance_GetAnimation(kart->animation) : 0;
    s.animationTime = kart->animation ? AnimInstance_GetTime(kart->animation) : 0.0f;
    FrameNode_GetWorldMatrix(kart->frame, &s.kart);
    RaycastVehicle* vehicle = Truck_GetVehicle(kart);
    for (u32 w = 0; w < 4; ++w) {
        FrameNode* wheel = Vehicle_GetWheelFrame(vehicle, w);
        if (wheel != nullptr)
            FrameNode_GetWorldMatrix(wheel, &s.wheels[w]);
        else
            s.wheels[w] = s.kart;
    }
}

// The sample pair around the playback time; 0 when the best lap has too
// few samples to play.
u32 FindSamplePair(LapReplayKart* k, const LapReplay* r) {
    if (r->bestCount < 2) return 0;
    const LapReplaySample* best = r->best;
    // The search goes forward from the last pair found, so a time before that pair is treated like
    // one past the end. With samples at 0, 0.2 and 0.4, a time of 0.25 gives index 1.
    for (u32 i = k->sampleIndex; i + 1 < r->bestCount; ++i) {
        if (best[i].time <= k->playbackTime && k->playbackTime < best[i + 1].time) {
            k->sampleIndex = i;
            return 1;
        }
    }
    // Past the end: round again from the start.
    k->sampleIndex = 0;
    k->playbackTime = best[0].time;
    return 1;
}

// A faint puff of grey dust rising from each wheel of the replay kart. It is
// drawn with the road's dust sprite: the token sprite is the bright ring of
// a collected pickup, and a ring from every wheel on every frame piled up
// into a white cloud that hid the player's own kart.
void WheelDust(const LapReplayKart* k) {
    const Sprite3d* token = Effects_GetKickup();
    if (token == nullptr) return;
    for (FrameNode* wheel : k->wheels) {
        if (wheel == nullptr) continue;
        Vector3d p;
        FrameNode_GetWorldPosition(wheel, &p);
        const f32 position[3] = {p.x + Math_RandomSigned(), p.y + Math_RandomSigned(), p.z + Math_RandomSigned()};
        const f32 velocity[3] = {0.0f, 2.0f * Math_RandomSigned() + 2.0f, 0.0f};
        const f32 size[2] = {1.0f, 1.0f};
        Particle* dust = Particle_Create(nullptr, token, position, velocity, size, 0.5f, 0.5f, 0.5f, 0.25f,
                                         (Math_RandomSigned() + 1.5f) * 0.25f);
        if (dust == nullptr) continue;
        Particle_SetFadeColour(dust, 1);
        Particle_SetGrowth(dust, 0.5f);
        Particle_SetStreak(dust, 1);
    }
}

}  // namespace

// The constructor's address marks the type, so any other object gives null. So does a replay
// object whose record could not be allocated, which is how LapReplay_Create notices that failure.
LapReplayKart* LapReplay_GetKart(const GameObject* object) {
    return object && object->constructor == LapReplay_Constructor ? static_cast<LapReplayKart*>(object->userData)
                                                                 : nullptr;
}

void LapReplay_Constructor(GameObject* object, ObjectParams*) {
    object->userData = Mem_CallocAligned(sizeof(LapReplayKart), 16);
}

void LapReplay_Destructor(GameObject* object) {
    LapReplayKart* k = LapReplay_GetKart(object);
    if (k == nullptr) return;
    for (LwsScene*& scene : k->damageSlots) Scene_Release(&scene);
    FrameNode_DestroyRef(&k->chassis);
    Mem_FreeAligned(k);
    object->userData = nullptr;
}

LapReplay* LapReplay_Create(GameObject* kart, ObjectPool* pool) {
    RaycastVehicle* vehicle = Truck_GetVehicle(kart);
    if (vehicle == nullptr) return nullptr;
    auto* r = static_cast<LapReplay*>(Mem_CallocAligned(sizeof(LapReplay), 16));
    if (r == nullptr) return nullptr;
    r->kart = kart;
    r->current = static_cast<LapReplaySample*>(Mem_CallocAligned16(LAPREPLAY_SAMPLES, sizeof(LapReplaySample)));
    r->best = static_cast<LapReplaySample*>(Mem_CallocAligned16(LAPREPLAY_SAMPLES, sizeof(LapReplaySample)));
    r->frame = FrameNode_Create(nullptr);
    ObjectDescription d = {};
    std::snprintf(d.name, sizeof d.name, "LapReplay");
    d.frame = r->frame;
    AnimInstance* look = kart->animation && kart->animation->templateSet ? kart->animation->templateSet
                                                                         : kart->animation;
    d.animation = look ? AnimInstance_Create(look, r->frame) : nullptr;
    d.constructor = LapReplay_Constructor;
    d.destructor = LapReplay_Destructor;
    d.update = LapReplay_ObjectUpdate;
    r->object = r->current && r->best && r->frame ? Object_CreatePrototype(pool, &d) : nullptr;
    LapReplayKart* k = LapReplay_GetKart(r->object);
    if (k == nullptr) {
        // Without an object nothing else owns the animation; LapReplay_Destroy sees to the rest.
        if (r->object == nullptr) AnimInstance_Release(d.animation);
        LapReplay_Destroy(r);
        return nullptr;
    }
    k->replay = r;
    k->chassis = FrameNode_Create(r->frame);
    Vehicle_GetDamageSlotNodes(vehicle, k->damageSlots, k->chassis);
    for (u32 w = 0; w < 4; ++w) {
        FrameNode* wheel = Vehicle_GetWheelFrame(vehicle, w);
        Mesh* mesh = wheel ? FrameNode_GetMesh(wheel) : nullptr;
        if (mesh == nullptr) continue;
        // The replay gets its own node and mesh instance per wheel, so moving or hiding it leaves
        // the kart's wheels alone.
        k->wheels[w] = FrameNode_Create(nullptr);
        k->wheelMeshes[w] = Mesh_CreateInstance(mesh);
        FrameNode_SetMesh(k->wheels[w], k->wheelMeshes[w]);
    }
    return r;
}

void LapReplay_Update(LapReplay* r) {
    if (r == nullptr) return;
    const f32 dt = Game_GetFrameTime();
    if (Truck_GetLapTime(r->kart) == 0.0f) {
        // A lap has just begun: the one before becomes the best when it was
        // faster (the first lap always is).
        if (r->bestLapTime == 0.0f || r->lapClock < r->bestLapTime) {
            for (u32 i = 0; i < r->currentCount; ++i) r->best[i] = r->current[i];
            r->bestCount = r->currentCount;
            // At the first start after creation or a reset both times are 0, so nothing is flashed
            // and the first full lap still counts as the best.
            r->bestLapTime = r->lapClock;
            // A new best lap flies into the player's lap line.
            if (r->bestLapTime > 0.0f) Hud_FlashTime(0, r->bestLapTime);
        }
        // Set at each lap start, faster or not, so the replay sets off again together with the
        // kart.
        r->playback = r->restart = 1;
        r->currentCount = 0;
        r->lapClock = 0.0f;
        LapReplay_SetPlaybackTime(r->object, 0.0f);
        // Forces a sample in this same update, so a lap's recording begins at time 0.
        r->countdown = 0.0f;
    }
    if (r->countdown <= 0.0f) {
        WriteSample(r);
        // The next sample falls on the first frame at least one step later, so the gaps vary with
        // the frame time; playback works from the stored times, not from a fixed step.
        r->countdown = LAPREPLAY_SAMPLE_STEP;
        // Counting up after the write and going back to 0 at the limit keeps the next index inside
        // the array.
        if (++r->currentCount >= LAPREPLAY_SAMPLES) {
            // Too long a lap to keep.
            r->playback = r->restart = 0;
            r->bestCount = LAPREPLAY_SAMPLES;
            r->currentCount = 0;
            FrameNode_Attach(r->object->frame, Object_GetRootFrame());
            Pause_SetState(PAUSE_LAP_TOO_LONG);
        }
    }
    r->lapClock += dt;
    r->countdown -= dt;
}

void LapReplay_ObjectUpdate(GameObject* object, f32) {
    LapReplayKart* k = LapReplay_GetKart(object);
    LapReplay* r = k ? k->replay : nullptr;
    if (r == nullptr || !r->playback) return;
    // Runs once until a reset: the wheel nodes were made without a parent and join the scene only
    // here.
    if (!k->started) {
        ShowReplayKart(k, object, 1);
        if (object->animation) {
            AnimInstance_SetAnimation(object->animation, 0);
            AnimInstance_Update(object->animation, 0.0f);
        }
        k->started = 1;
    }
    gFlicker ^= 1;
    SetDisabled(k, object, gFlicker);
    if (r->restart) {
        r->restart = 0;
        k->sampleIndex = 0;
        k->playbackTime = r->best[0].time;
    }
    k->playbackTime += Game_GetFrameTime();
    if (!FindSamplePair(k, r)) return;
    const LapReplaySample& a = r->best[k->sampleIndex];
    const LapReplaySample& b = r->best[k->sampleIndex + 1];
    const f32 span = b.time - a.time;
    // Samples at 1.0 and 1.2 with the clock at 1.05 give f = 0.25. Two equal times would divide by
    // zero, hence the 0.
    const f32 f = span > 0.0f ? (k->playbackTime - a.time) / span : 0.0f;
    if (object->animation) {
        // The time is blended once the replay shows the later sample's animation; until then it
        // holds still, and it switches past the middle of the interval. A negative animation is
        // never switched to.
        if (AnimInstance_GetAnimation(object->animation) == b.animation) {
            AnimInstance_Update(object->animation, a.animationTime + (b.animationTime - a.animationTime) * f);
        } else if (f > 0.5f && b.animation >= 0) {
            AnimInstance_SetAnimation(object->animation, static_cast<u32>(b.animation));
            AnimInstance_Update(object->animation, 0.0f);
        }
    }
    Pose(object->frame, a.kart, b.kart, f);
    for (u32 w = 0; w < 4; ++w) Pose(k->wheels[w], a.wheels[w], b.wheels[w], f);
    WheelDust(k);
}

// Leaves sampleIndex as it is, so going back in time also needs the restart flag, which
// LapReplay_Update sets first.
void LapReplay_SetPlaybackTime(GameObject* object, f32 t) {
    if (LapReplayKart* k = LapReplay_GetKart(object)) k->playbackTime = t;
}

// Forgets the best lap but keeps the arrays. Clearing started makes the next playback attach the
// nodes again, which are taken off here.
void LapReplay_Reset(LapReplay* r) {
    if (r == nullptr) return;
    r->bestCount = r->currentCount = 0;
    r->playback = r->restart = 0;
    r->bestLapTime = r->lapClock = r->countdown = 0.0f;
    LapReplayKart* k = LapReplay_GetKart(r->object);
    if (k == nullptr) return;
    k->sampleIndex = 0;
    k->playbackTime = 0.0f;
    k->started = 0;
    ShowReplayKart(k, r->object, 0);
}

void LapReplay_Destroy(LapReplay* r) {
    if (r == nullptr) return;
    // The wheels go first: destroying the object runs the destructor, which frees the record that
    // points to them.
    if (LapReplayKart* k = LapReplay_GetKart(r->object)) {
        for (u32 w = 0; w < 4; ++w) {
            FrameNode_DestroyRef(&k->wheels[w]);
            Mesh_DestroyAndClear(&k->wheelMeshes[w]);
        }
    }
    if (r->object != nullptr)
        Object_Destroy(r->object);
    else
        FrameNode_Destroy(r->frame);
    Mem_FreeAligned(r->current);
    Mem_FreeAligned(r->best);
    Mem_FreeAligned(r);
}
