/*
 * Takes a kart through its wreck and back to a whole one. Truck_StepWreck is the frame step: it
 * throws a debris piece, raises wreckFade and returns 1 once the fade is full. Truck_EndWreck then
 * clears wreckFade and debrisIndex, without which the next wreck would finish at once and not
 * throw the same pieces again.
 */
#include "game/race/kart/truckwreck.h"

#include <algorithm>

#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/vector.h"
#include "engine/physics/vehicle.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/weaponanim.h"
#include "game/race/world/scenery.h"

void Truck_ThrowDebris(GameObject* truck) {
    TruckData* data = Truck_GetData(truck);
    if (!data || data->debrisIndex >= TRUCK_DEBRIS) return;
    // The index moves on even when the piece is missing, so an empty slot costs one frame and does
    // not hold up the rest.
    GameObject* model = data->debris[data->debrisIndex++];
    if (!model || !truck->frame) return;
    Vector3d p, at, up, offset, spin;
    Truck_GetPosition(truck, &p);
    FrameNode_GetWorldAxes(truck->frame, &at, &up);
    Vector3d_Random(&offset);
    Vector3d_Scale(&offset, &offset, 5.0f);
    offset.y = 5.0f;
    Vector3d_Add(&p, &p, &offset);
    Vector3d_Random(&spin);
    Vector3d_Scale(&spin, &spin, 8.0f);
    Debris_Spawn(model, &p, &up, &at, 0, &spin);
}

u32 Truck_StepWreck(GameObject* truck, f32 dt) {
    TruckData* data = Truck_GetData(truck);
    if (!data) return 0;
    Truck_ThrowDebris(truck);
    // The fade takes one second of summed dt and is capped at 1.
    data->wreckFade = std::min(data->wreckFade + dt, 1.0f);
    if (data->controlKind == TRUCK_HUMAN) data->resetFade = data->wreckFade;
    return data->wreckFade >= 1.0f;
}

void Truck_EndWreck(GameObject* truck) {
    TruckData* data = Truck_GetData(truck);
    if (!data) return;
    data->driverAnim = TRUCK_DRIVER_NONE;
    data->driverAnimPriority = 0;
    Truck_SetHealthRaw(truck, 100.0f);
    data->steeringBias = 0.0f;
    data->debrisIndex = 0;
    data->wreckFade = 0.0f;
    Object_SetFlags(truck, OBJECT_SHADOW, 1);
    Truck_ShowWheels(truck, 1);
    Truck_ResetAnimWeapon(truck, 1);
}

void Truck_ShowWheels(GameObject* truck, u32 shown) {
    TruckData* data = Truck_GetData(truck);
    if (!data) return;
    for (u32 w = 0; w < 4; ++w)
        if (FrameNode* wheel = Vehicle_GetWheelFrame(data->vehicle, w))
            FrameNode_SetFlags(wheel, FRAMENODE_DISABLED, shown ? 0 : 1);
}
