// Boulders: held at their spawn place until their trigger fires, then
// rolling until they have rested for a while (or 25 seconds pass), then
// back to the spawn place.
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/scene/sceneobjects.h"
#include "game/race/emptyhooks.h"
#include "game/race/world/scenery.h"
#include "game/race/world/scenery_internal.h"
#include "game/race/world/trigger.h"

namespace {

// Returning lasts a single update: the step after the roll ends puts the boulder back and sets it
// waiting again.
enum BoulderState : u32 { BOULDER_WAITING = 0, BOULDER_ROLLING = 1, BOULDER_RETURNING = 2 };

constexpr u32 TRIGGER_FIRED = 1;
constexpr f32 MAX_ROLL_TIME = 25.0f;

// The trigger belongs to another object and is only read here. restTime counts the current rest,
// rollTime the whole roll including its rests.
struct Boulder {
    u32 state;
    GameObject* trigger;
    f32 restTime;
    f32 restLimit;
    f32 rollTime;
    SpawnTransform spawn;
};

Boulder* RecordOf(const GameObject* object) {
    return object && object->constructor == Boulder_Constructor ? static_cast<Boulder*>(Object_GetUserData(object))
                                                               : nullptr;
}

void Update(GameObject* object, f32 dt) {
    Boulder* r = RecordOf(object);
    if (r == nullptr || object->body == nullptr) return;
    switch (r->state) {
        case BOULDER_WAITING:
            // The trigger is read only while waiting, so firing during a roll has no effect. If it
            // still reads as fired once the boulder is back, the next roll starts on the following
            // update.
            if (Trigger_GetState(r->trigger) == TRIGGER_FIRED) {
                r->state = BOULDER_ROLLING;
                // The body has to be unpinned before it is woken and pushed, as a pinned one is
                // held in place.
                Physics_SetPinned(object->body, false);
                Physics_SetActive(object->body, true);
                const f32 nudge[3] = {0.0f, 1.0f, 0.0f};
                Physics_AddForce(object->body, nudge);
            }
            break;
        case BOULDER_ROLLING:
            // Only unbroken rest counts. With a limit of 3, two seconds at rest followed by a bump
            // start again from 0.
            if (!Physics_IsActive(object->body)) {
                r->restTime += dt;
                if (r->restTime >= r->restLimit) r->state = BOULDER_RETURNING;
            } else {
                r->restTime = 0.0f;
            }
            r->rollTime += dt;
            // This cap brings back a boulder that never settles, and it also wins over a rest
            // limit longer than 25 seconds.
            if (r->rollTime > MAX_ROLL_TIME) r->state = BOULDER_RETURNING;
            break;
        default:
            // The boulder is moved first and pinned after, so it is held at the spawn place and
            // not where it stopped.
            Scenery_ReturnToSpawn(object, &r->spawn);
            Physics_SetPinned(object->body, true);
            r->state = BOULDER_WAITING;
            // Without this reset the old roll time would end the next roll almost at once.
            r->restTime = r->rollTime = 0.0f;
            break;
    }
}

}  // namespace

void Boulder_Constructor(GameObject* object, ObjectParams* params) {
    auto* r = static_cast<Boulder*>(Scenery_NewRecord(object, sizeof(Boulder)));
    if (r == nullptr) return;
    // The trigger is the object of the spawn node's parent node.
    FrameNode* spawn = Object_GetSpawnFrame();
    FrameNode* parent = spawn ? FrameNode_GetParent(spawn) : nullptr;
    r->trigger = parent ? parent->owner : nullptr;
    // Without parameters the limit is 0, so the boulder returns after the first update that finds
    // it at rest.
    r->restLimit = params ? params->fpVal[0] : 0.0f;
    r->spawn = Scenery_PlaceAtSpawn(object);
    // An object without a body is still placed at its spawn, but Update skips it and it never
    // rolls.
    if (object->body == nullptr) return;
    Physics_SetPinned(object->body, true);
    Physics_RemoveFromPickList(object->body);
}

void Boulder_Register() {
    Callback_Register("Boulder_Constructor", Boulder_Constructor);
    // The record owns nothing that needs releasing, so the shared function that frees it serves as
    // the destructor.
    Callback_Register("Boulder_Destructor", static_cast<ObjectDestructor>(Scenery_FreeRecord));
    Callback_Register("Boulder_Update", static_cast<ObjectUpdate>(Update));
    Callback_Register("Boulder_Collision", static_cast<ObjectCollision>(NoOperation));
}
