/*
 * Keeps a fixed set of explosion objects ready and replays them, so that a blast creates no new
 * object. ExplosionPool_Init stores the model's file name and builds the objects.
 * ExplosionPool_Spawn takes a free slot, shows its object and starts animation, sound and ground
 * ring. Explosion_Update detaches the object when the animation ends and gives the slot back.
 * Init, Create and Spawn do nothing while damage is switched off.
 */
#include "game/race/world/explosionpool.h"

#include "base/format.h"
#include "engine/core/memory.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "engine/platform/soundbank.h"
#include "engine/scene/objectmodel.h"
#include "game/frontend/gamestate.h"
#include "game/race/truckmain.h"
#include "game/race/world/effects.h"

namespace {

constexpr u32 FILE_NAME_CAPACITY = 256;
constexpr u32 EXPLOSION_FREQUENCY = 24000;

struct ExplosionPool {
    // 1 while the slot's object plays, otherwise 0. ExplosionPool_CountPlaying adds these up, so
    // no other value may be stored.
    u32 busy[EXPLOSION_POOL_SIZE];
    GameObject* objects[EXPLOSION_POOL_SIZE];
    char fileName[FILE_NAME_CAPACITY];
};

// The slot leads from an object back to its busy entry, and playing is set and cleared together
// with that entry.
struct Explosion {
    u32 slot;
    u32 playing;
};

ExplosionPool* gPool = nullptr;

u32 PoolWorks() { return gPool != nullptr && GameData_GetUseDamage(); }

// The first free slot; EXPLOSION_POOL_SIZE when all play.
u32 FreeSlot() {
    for (u32 i = 0; i < EXPLOSION_POOL_SIZE; ++i)
        if (!gPool->busy[i]) return i;
    return EXPLOSION_POOL_SIZE;
}

}  // namespace

void ExplosionPool_Init(const char* fileName) {
    if (!GameData_GetUseDamage()) return;
    ExplosionPool_Free();
    gPool = static_cast<ExplosionPool*>(Mem_CallocAligned(sizeof(ExplosionPool), 16));
    if (gPool == nullptr) return;
    // The name is copied because the caller's buffer may be a local one, as it is in effects.cpp.
    Fmt_Copy(gPool->fileName, fileName ? fileName : "");
    ExplosionPool_Create();
}

void ExplosionPool_Create() {
    if (!PoolWorks()) return;
    for (u32 i = 0; i < EXPLOSION_POOL_SIZE; ++i) {
        gPool->busy[i] = 0;
        gPool->objects[i] = nullptr;
    }
    ObjectPool* pool = TruckMain_GetDynamicPool();
    if (pool == nullptr || gPool->fileName[0] == '\0') return;
    ObjectDescription description = {};
    Fmt_Copy(description.name, "Explosion");
    description.visualModel = gPool->fileName;
    description.constructor = Explosion_Constructor;
    description.destructor = Explosion_Destructor;
    description.update = Explosion_Update;
    // The prototype is itself the playable object of slot 0, so the loop below makes copies for
    // slots 1 and up.
    gPool->objects[0] = Object_CreatePrototype(pool, &description);
    if (gPool->objects[0] == nullptr) return;
    ObjectParams params = {};
    for (u32 i = 1; i < EXPLOSION_POOL_SIZE; ++i) {
        // Tells the constructor which slot the copy belongs to; without parameters it takes 0, the
        // prototype's slot.
        params.u32Val[0] = i;
        gPool->objects[i] = Object_Create(nullptr, gPool->objects[0], &params, nullptr, pool);
    }
}

GameObject* ExplosionPool_Spawn(const Vector3d* position, const Vector3d* up, const Vector3d* at) {
    if (!PoolWorks()) return nullptr;
    // An explosion beyond the ten that play is not seen or heard.
    const u32 slot = FreeSlot();
    if (slot == EXPLOSION_POOL_SIZE) return nullptr;
    GameObject* object = gPool->objects[slot];
    auto* explosion = static_cast<Explosion*>(Object_GetUserData(object));
    if (object == nullptr || explosion == nullptr) return nullptr;
    // Marked only after the checks above, so a failed spawn does not use up the slot.
    gPool->busy[slot] = 1;
    explosion->playing = 1;
    FrameNode_Attach(object->frame, Object_GetRootFrame());
    Object_SetTransform(object, position, up, at);
    // The object may have played before and stopped at its last frame, so it is rewound.
    Object_SetAnimationTime(object, 0.0f);
    SoundBank_Play(EXPLOSION_SOUND, 1.0f, EXPLOSION_FREQUENCY, object->frame);
    Effects_ShockRing(position);
    return object;
}

// Frees the bookkeeping record alone. The objects live in the dynamic pool and can outlast it,
// which is why Explosion_Update tests gPool.
void ExplosionPool_Free() {
    Mem_FreeAligned(gPool);
    gPool = nullptr;
}

u32 ExplosionPool_CountPlaying() {
    if (gPool == nullptr) return 0;
    u32 count = 0;
    for (u32 busy : gPool->busy) count += busy;
    return count;
}

void Explosion_Constructor(GameObject* object, ObjectParams* params) {
    auto* explosion = static_cast<Explosion*>(Mem_CallocAligned(sizeof(Explosion), 16));
    if (explosion == nullptr) return;
    explosion->slot = params ? params->u32Val[0] : 0;
    Object_SetUserData(object, explosion);
}

void Explosion_Destructor(GameObject* object) {
    Mem_FreeAligned(Object_GetUserData(object));
    Object_SetUserData(object, nullptr);
}

void Explosion_Update(GameObject* object, f32 seconds) {
    auto* explosion = static_cast<Explosion*>(Object_GetUserData(object));
    if (explosion == nullptr || !explosion->playing) return;
    // Nothing more happens until the animation reports its end; then the object leaves the scene
    // and can be spawned again.
    if (!Object_AdvanceAnimation(object, seconds)) return;
    FrameNode_Attach(object->frame, nullptr);
    explosion->playing = 0;
    if (gPool != nullptr && explosion->slot < EXPLOSION_POOL_SIZE) gPool->busy[explosion->slot] = 0;
}
