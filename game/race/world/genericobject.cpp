// Generic props: static scenery, or bodies that karts can knock over. A
// knocked prop with a settle time stops blocking karts after that time and
// freezes after twice that; a missile or a machine-gun round throws it.
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/physicsbody.h"
#include "game/race/kart/truck.h"
#include "game/race/world/scenery.h"
#include "game/race/world/scenery_internal.h"

namespace {

// Karts, missiles and machine-gun rounds set type word B to 1.
constexpr u32 TYPE_B_STRIKER = 1;
constexpr f32 THROW_SPEED = 60.0f;
constexpr f32 THROW_LIFT = 45.0f;

struct Generic {
    SpawnTransform spawn;
    f32 settleTime;
    f32 timer;
};

Generic* RecordOf(const GameObject* object) {
    return object && object->constructor == GenericObject_Constructor
               ? static_cast<Generic*>(Object_GetUserData(object))
               : nullptr;
}

void GenericObject_Update(GameObject* object, f32 dt) {
    Object_AdvanceAnimation(object, dt);
    Generic* r = RecordOf(object);
    if (r == nullptr || r->settleTime <= 0.0f) return;
    // Nothing happens until the prop is knocked.
    if (r->timer == 0.0f && !Physics_IsActive(object->body)) return;
    r->timer += dt;
    if (r->timer > 2.0f * r->settleTime) Physics_SetPinned(object->body, true);
    if (r->timer > r->settleTime) Physics_SetPhantom(object->body, true);
}

// A weapon round (not a kart) throws the prop along its own heading.
void GenericObject_Collision(GameObject* object, GameObject* other, u32) {
    if (RecordOf(object) == nullptr || other == nullptr) return;
    if (other->typeWordB != TYPE_B_STRIKER || Truck_IsTruck(other)) return;
    Vector3d at = {0.0f, 0.0f, 1.0f};
    Object_GetTransform(other, nullptr, nullptr, &at);
    const f32 velocity[3] = {at.x * THROW_SPEED, THROW_LIFT, at.z * THROW_SPEED};
    Physics_SetLinearVelocity(object->body, velocity);
}

}  // namespace

void GenericObject_Constructor(GameObject* object, ObjectParams* params) {
    const SpawnTransform spawn = Scenery_PlaceAtSpawn(object);
    if (object->body == nullptr || Physics_GetMass(object->body) <= 0.0f) return;
    auto* r = static_cast<Generic*>(Scenery_NewRecord(object, sizeof(Generic)));
    if (r == nullptr) return;
    r->spawn = spawn;
    r->settleTime = params ? params->fpVal[0] : 0.0f;
}

u32 GenericObject_IsGeneric(const GameObject* object) {
    return object && object->constructor == GenericObject_Constructor ? 1 : 0;
}

void GenericObject_Reset(GameObject* object) {
    Generic* r = RecordOf(object);
    if (r == nullptr) return;
    Scenery_ReturnToSpawn(object, &r->spawn);
    Physics_SetPhantom(object->body, false);
    Physics_SetPinned(object->body, false);
    Physics_SetActive(object->body, false);
    r->timer = 0.0f;
}

void GenericObject_Register() {
    Callback_Register("GenericObject_Constructor", GenericObject_Constructor);
    Callback_Register("GenericObject_Destructor", static_cast<ObjectDestructor>(Scenery_FreeRecord));
    Callback_Register("GenericObject_Update", static_cast<ObjectUpdate>(GenericObject_Update));
    Callback_Register("GenericObject_Collision", static_cast<ObjectCollision>(GenericObject_Collision));
}
