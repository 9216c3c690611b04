// Debris: a prototype placed in the scene (not drawn, not simulated) from
// which flying pieces are spawned; a piece lives until it comes to rest or
// 25 seconds pass, and knocks with its sound when it lands hard.

#include "base/crand.h"
#include "engine/objects/collisionevents.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "engine/platform/soundbank.h"
#include "game/frontend/gamestate.h"
#include "game/race/world/scenery.h"
#include "game/race/world/scenery_internal.h"

namespace {

// Debris_Spawn sets DEBRIS_FLYING and Update later changes it to DEBRIS_DONE. The constructor sets
// neither, and Update and Collision leave a record with another value alone.
enum DebrisState : u32 { DEBRIS_FLYING = 1, DEBRIS_DONE = 2 };

constexpr f32 MAX_LIFE = 25.0f;
constexpr f32 KNOCK_SPEED = 5.0f;

struct Debris {
    u32 state;
    f32 life;
    u32 soundId;  // 0 none
    f32 spreadX;
    f32 upwardSpeed;
    f32 spreadZ;
};

// The constructor pointer serves as the type tag: user data is cast to Debris only if
// Debris_Constructor is the object's constructor, so a null or foreign object gives null.
Debris* RecordOf(const GameObject* object) {
    return object && object->constructor == Debris_Constructor ? static_cast<Debris*>(Object_GetUserData(object))
                                                              : nullptr;
}

// Zero counts as "not given", so a prototype cannot ask for exactly 0: a spread of 0 becomes 8,
// while 3 stays 3.
f32 OrDefault(f32 value, f32 fallback) { return value != 0.0f ? value : fallback; }

// -1 .. 1 in steps of 0.001.
f32 RandomUnit() { return static_cast<f32>(Crt_Rand() % 2000) * 0.001f - 1.0f; }

void Update(GameObject* object, f32 dt) {
    Debris* r = RecordOf(object);
    if (r == nullptr) return;
    if (r->state == DEBRIS_FLYING) {
        r->life += dt;
        if (r->life >= MAX_LIFE || object->body == nullptr || !Physics_IsActive(object->body)) r->state = DEBRIS_DONE;
    } else if (r->state == DEBRIS_DONE) {
        Object_Destroy(object);
    }
}

void Collision(GameObject* object, GameObject*, u32) {
    const Debris* r = RecordOf(object);
    if (r == nullptr || r->state != DEBRIS_FLYING || r->soundId == 0) return;
    // The limit itself is silent: an impact of exactly 5 makes no sound.
    if (Object_GetCollisionKind() == COLLISION_CONTACT && Object_GetImpactSpeed() > KNOCK_SPEED)
        SoundBank_Play(r->soundId, 1.0f, 24000, object->frame);
}

}  // namespace

void Debris_Constructor(GameObject* object, ObjectParams* params) {
    auto* r = static_cast<Debris*>(Scenery_NewRecord(object, sizeof(Debris)));
    if (r == nullptr) return;
    // A spawned piece is made without parameters and takes the prototype's
    // values in Debris_Spawn.
    r->spreadX = 8.0f;
    r->upwardSpeed = 15.0f;
    r->spreadZ = 8.0f;
    // Spawned pieces leave here with frame and body untouched. What follows applies to a prototype
    // alone and takes it out of the scene and the physics world.
    if (params == nullptr) return;
    FrameNode_Attach(object->frame, nullptr);
    if (object->body != nullptr) {
        Physics_RemoveFromPickList(object->body);
        Physics_RemoveBody(Object_GetPhysicsWorld(), object->body);
    }
    const Vector3d& v = params->vector3dVal[0];
    r->spreadX = OrDefault(v.x, 8.0f);
    r->upwardSpeed = OrDefault(v.y, 1.0f);
    r->spreadZ = OrDefault(v.z, 8.0f);
    if (params->stringVal[0][0]) {
        const u32 id = Game_NextObjectId();
        // The id is stored only once the load has succeeded, so Collision is not handed an id with
        // no sound behind it.
        if (SoundBank_Load(params->stringVal[0], 0, id) != nullptr) r->soundId = id;
    }
}

// Gives null for a prototype that is not debris or a piece whose physics cannot be set up. A piece
// that got no record is returned as it is, without placement or velocity.
GameObject* Debris_Spawn(GameObject* prototype, const Vector3d* position, const Vector3d* up, const Vector3d* at, u32,
                         const Vector3d* angularVelocity) {
    const Debris* source = RecordOf(prototype);
    if (source == nullptr) return nullptr;
    GameObject* piece = Object_Create(nullptr, prototype, nullptr, Object_GetRootFrame(), nullptr);
    Debris* r = RecordOf(piece);
    if (r == nullptr) return piece;
    FrameNode_Attach(piece->frame, Object_GetRootFrame());
    // A piece that cannot fly is not thrown.
    if (!Object_RefreshPhysics(piece, OBJECT_REFRESH_ALL)) {
        Object_Destroy(piece);
        return nullptr;
    }
    Object_SetTransform(piece, position, up, at);
    r->state = DEBRIS_FLYING;
    r->life = 0.0f;
    r->soundId = source->soundId;
    r->spreadX = source->spreadX;
    r->upwardSpeed = source->upwardSpeed;
    r->spreadZ = source->spreadZ;
    if (piece->body != nullptr) {
        // The sideways parts are random, the upward part is fixed. A draw of 1500 gives 0.5, which
        // with a spread of 8 is a speed of 4; a draw of 0 gives -8.
        const f32 velocity[3] = {RandomUnit() * r->spreadX, r->upwardSpeed, RandomUnit() * r->spreadZ};
        Physics_SetLinearVelocity(piece->body, velocity);
        if (angularVelocity != nullptr) {
            const f32 spin[3] = {angularVelocity->x, angularVelocity->y, angularVelocity->z};
            Physics_SetAngularVelocity(piece->body, spin);
        }
        // Update takes an inactive body for one that has come to rest, so a piece left inactive
        // would be marked done on its first update.
        Physics_SetActive(piece->body, true);
        Physics_WatchContacts(Object_GetPhysicsWorld(), piece->body);
    }
    return piece;
}

// Update and Collision are local to this file and can be reached from outside only through this
// registration. Scenery_FreeRecord is the counterpart of the Scenery_NewRecord call in the
// constructor.
void Debris_Register() {
    Callback_Register("Debris_Constructor", Debris_Constructor);
    Callback_Register("Debris_Destructor", static_cast<ObjectDestructor>(Scenery_FreeRecord));
    Callback_Register("Debris_Update", static_cast<ObjectUpdate>(Update));
    Callback_Register("Debris_Collision", static_cast<ObjectCollision>(Collision));
}
