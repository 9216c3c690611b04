/*
 * Runs the items that karts pick up on the track, as callbacks on a game object whose record hangs
 * in its user data. The constructor leaves a pickup active; Update then spins or animates it, and
 * Collision hands it to a kart and marks it collected, after which Update counts down and
 * activates it again. A dropped star takes another path: PickupObject_Drop marks it falling, and
 * touching ground makes Land settle it and activate it there. The state field decides which of
 * these steps may act, so a collected pickup ignores further touches.
 */
#include "game/race/world/pickupobject.h"

#include <cmath>
#include <cstdlib>

#include "base/crand.h"
#include "engine/core/memory.h"
#include "engine/objects/collisionevents.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsworld.h"
#include "engine/platform/soundbank.h"
#include "engine/scene/sceneobjects.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckhit.h"
#include "game/race/kart/truckweapons.h"
#include "game/race/kart/weaponsdata.h"
#include "game/race/players.h"
#include "game/race/world/scenery.h"
#include "game/race/world/worldobject.h"

namespace {

constexpr f32 TWO_PI = 6.28318531f;
constexpr u32 LANDED_GROUP = 32;

struct Pickup {
    f32 respawnTime;
    f32 countdown;
    i32 kind;  // negative: random
    u32 amount;
    u32 state;
    f32 spin;
    f32 bobHeight;
    f32 bobSpeed;
    // Where the item bobs and what it spins about. Land moves spawnPosition to the landing place
    // but keeps the two directions.
    Vector3d spawnPosition, spawnUp, spawnAt;
    u32 soundId;
    u32 spinning;
};

Pickup* PickupOf(GameObject* object) {
    return PickupObject_IsPickup(object) ? static_cast<Pickup*>(object->userData) : nullptr;
}

void ShowNode(GameObject* object, u32 shown) {
    FrameNode_SetHidden(object->frame, shown ? 0 : 1);
    FrameNode_SetFlags(object->frame, FRAMENODE_DISABLED, shown ? 0 : 1);
}

// The squared distance from p to the nearest kart driven by a person.
f32 NearestHumanSq(const Vector3d* p) {
    // With no kart driven by a person this stays 1e7, the square of about 3162 units.
    f32 nearest = 1e7f;
    for (u32 i = 0; i < Players_GetCount(); ++i) {
        const PlayerRecord* r = Players_GetRecord(i);
        if (!r || !r->kart || RaceSetup_IsComputerDriven(r->slot)) continue;
        Vector3d q;
        Truck_GetPosition(r->kart, &q);
        const f32 d = Vector3d_DistanceSquared(p, &q);
        if (d < nearest) nearest = d;
    }
    return nearest;
}

void SpinAndBob(GameObject* object, Pickup* pickup, f32 dt) {
    pickup->spin += 2.0f * dt;
    if (pickup->spin > TWO_PI) pickup->spin -= TWO_PI;
    Vector3d at;
    // Turned from the spawn direction each time, not from the last frame's, so rounding errors
    // don't build up.
    Vector3d_RotateAxisAngle(&at, &pickup->spawnAt, &pickup->spawnUp, pickup->spin);
    // A bouncing ball: gravity slows the rise, and reaching the floor kicks it up again at 10
    // units a second. The top is about 10 * 10 / (2 * 29.754) = 1.7 units up and a bounce lasts
    // about 0.67 seconds. Right after activation the height is 0, so the first frame starts a
    // bounce.
    pickup->bobSpeed -= 29.754002f * dt;
    if (pickup->bobHeight <= 0.0f) {
        pickup->bobHeight = 0.0f;
        pickup->bobSpeed = 10.0f;
    }
    pickup->bobHeight += pickup->bobSpeed * dt;
    Vector3d position = pickup->spawnPosition;
    position.y += pickup->bobHeight;
    Object_SetTransform(object, &position, &pickup->spawnUp, &at);
}

u32 PlaceOf(GameObject* kart) {
    const PlayerRecord* record = Truck_GetPlayerRecord(kart);
    return record ? record->racePosition : 0;
}

// A dropped star comes to rest on what it fell on, 1.0 above the ground.
void Land(GameObject* object) {
    PhysicsBody* body = object->body;
    // From here on the star stays put and karts pass through it, like a pickup set up by the
    // constructor.
    Physics_SetPinned(body, true);
    Physics_SetPhantom(body, true);
    Physics_UnwatchContacts(Game_GetPhysicsWorld(), body);
    Physics_SetCollisionGroup(body, LANDED_GROUP);
    Vector3d p, hit, normal;
    Object_GetTransform(object, &p, nullptr, nullptr);
    const f32 below[3] = {p.x, p.y - 10.0f, p.z};
    if (Physics_PickRay(0, &p.x, below, &hit.x, &normal.x)) {
        p = {hit.x, hit.y + 1.0f, hit.z};
    } else {
        // Nothing hit within 10 units below: the star just settles 3 lower.
        p.y -= 3.0f;
    }
    Object_SetTransform(object, &p, nullptr, nullptr);
    Pickup* pickup = PickupOf(object);
    pickup->spawnPosition = p;
    PickupObject_Activate(object);
}

void Give(GameObject* object, Pickup* pickup, GameObject* kart) {
    FrameNode* key = Truck_IsComputerDriven(kart) ? kart->frame : nullptr;
    SoundBank_Play(pickup->soundId, 1.0f, 24000, key);
    PickupObject_Collect(object);
}

}  // namespace

void PickupObject_Register() {
    Callback_Register("PickupObject_Constructor", PickupObject_Constructor);
    Callback_Register("PickupObject_Destructor", WorldObject_FreeRecord);
    Callback_Register("PickupObject_Update", PickupObject_Update);
    Callback_Register("PickupObject_Collision", PickupObject_Collision);
}

// The constructor pointer serves as the type tag. An object whose record could not be allocated
// doesn't count as a pickup, so the callbacks leave it alone.
u32 PickupObject_IsPickup(GameObject* object) {
    return object && object->constructor == PickupObject_Constructor && object->userData;
}

void PickupObject_Activate(GameObject* object) {
    Pickup* pickup = PickupOf(object);
    if (!pickup) return;
    pickup->state = PICKUP_ACTIVE;
    ShowNode(object, 1);
    pickup->spin = pickup->bobHeight = pickup->bobSpeed = 0.0f;
}

void PickupObject_Collect(GameObject* object) {
    Pickup* pickup = PickupOf(object);
    if (!pickup) return;
    pickup->state = PICKUP_COLLECTED;
    ShowNode(object, 0);
    pickup->countdown = pickup->respawnTime;
}

// Only the state changes; Update does nothing for a falling pickup, and the fall ends in
// PickupObject_Collision.
void PickupObject_Drop(GameObject* object) {
    if (Pickup* pickup = PickupOf(object)) pickup->state = PICKUP_FALLING;
}

u32 PickupObject_GetAmount(GameObject* object) {
    const Pickup* pickup = PickupOf(object);
    return pickup ? pickup->amount : 0;
}

u32 PickupObject_GetState(GameObject* object) {
    const Pickup* pickup = PickupOf(object);
    return pickup ? pickup->state : 0;
}

u32 PickupObject_RandomKind(u32 heldKind, u32 place, u32 count) {
    if (heldKind != 0) return heldKind;
    u32 kind = static_cast<u32>(Crt_Rand() % 3 + PICKUP_TURBO);
    // A place past the field (not yet placed) counts as last.
    const i32 behind = place < count ? static_cast<i32>(count - place) : 1;
    // With 8 racers, place 0 gives behind 8, a 1 in 8 chance of this second roll, and place 7
    // gives 1, so it is certain. behind is at least 1 even when count is 0, which keeps the
    // remainder from dividing by zero.
    if (Crt_Rand() % behind == 0) kind = static_cast<u32>(Crt_Rand() % 2 + PICKUP_TURBO);
    return kind ? kind : PICKUP_STAR;
}

void PickupObject_Constructor(GameObject* object, ObjectParams* params) {
    auto* pickup = static_cast<Pickup*>(Mem_CallocAligned(sizeof(Pickup), 16));
    object->userData = pickup;
    if (!pickup) return;
    if (params) {
        pickup->respawnTime = params->fpVal[0];
        pickup->kind = params->s32Val[0];
        pickup->amount = params->u32Val[0];
        pickup->spinning = ObjectDesc_GetBool(params, 0) ? 0 : 1;
        object->typeWordA = params->nameHash;
    }
    pickup->state = PICKUP_ACTIVE;
    Object_PlaceAtSpawnFrame(object);
    Object_GetTransform(object, &pickup->spawnPosition, &pickup->spawnUp, &pickup->spawnAt);
    if (object->body) {
        Physics_SetPinned(object->body, true);
        Physics_SetPhantom(object->body, true);
        Physics_RemoveFromPickList(object->body);
    }
    pickup->soundId = Game_NextObjectId();
    // Without parameters or a loadable sound the pickup falls back to the common pickup sound.
    if (!params || !SoundBank_Load(params->stringVal[0], 0, pickup->soundId)) pickup->soundId = WEAPON_SOUND_PICKUP;
}

void PickupObject_Update(GameObject* object, f32) {
    Pickup* pickup = PickupOf(object);
    if (!pickup) return;
    const f32 dt = Game_GetFrameTime();
    switch (pickup->state) {
    case PICKUP_ACTIVE: {
        Vector3d p;
        Object_GetTransform(object, &p, nullptr, nullptr);
        // Both sides are squares: a clip distance of 100 is 10000, and a nearest kart at 120 gives
        // 14400, which is far. Only karts driven by people count, and a far pickup neither moves
        // nor animates.
        const u32 far = GameData_GetPickupClipDistanceSq() <= NearestHumanSq(&p);
        FrameNode_SetFlags(object->frame, FRAMENODE_DISABLED, far);
        if (far) return;
        if (!pickup->spinning) {
            Object_AdvanceAnimation(object, dt);
        } else {
            SpinAndBob(object, pickup, dt);
        }
        break;
    }
    case PICKUP_COLLECTED:
        if (pickup->respawnTime <= 0.0f) return;
        pickup->countdown -= dt;
        if (pickup->countdown <= 0.0f) PickupObject_Activate(object);
        break;
    case PICKUP_DESTROY: Object_Destroy(object); break;
    default: break;
    }
}

void PickupObject_Collision(GameObject* object, GameObject* other, u32) {
    Pickup* pickup = PickupOf(object);
    if (!pickup || !other) return;
    if (Truck_IsTruck(other) && pickup->state == PICKUP_ACTIVE) {
        // Ammunition is tried first; if the kart takes it, the pickup's kind is not looked at.
        if (Truck_AddAmmo(other, object)) {
            Give(object, pickup, other);
            return;
        }
        const CollisionKind kind = Object_GetCollisionKind();
        if (kind != COLLISION_CONTACT && !(kind == COLLISION_PHANTOM && Object_GetCollisionSubKind() == 0)) return;
        const u32 type = pickup->kind >= 0 ? static_cast<u32>(pickup->kind)
                                           : PickupObject_RandomKind(Truck_GetHeldPickup(other), PlaceOf(other),
                                                                     Game_GetVehicleCount());
        Truck_ApplyPickup(other, type, pickup->amount);
        Give(object, pickup, other);
        return;
    }
    // Only ground stops a falling star; touching a kart or anything else meanwhile has no effect.
    if (pickup->state == PICKUP_FALLING && Ground_IsGround(other) && object->body) Land(object);
}
