/*
 * Puts the racer slot's shield and invincibility scenes on the kart while that protection holds,
 * and hides each one when it no longer holds and the events carry its hide bit.
 */
#include "game/race/kart/truckshields.h"

#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckpickup.h"
#include "game/race/world/effects.h"

namespace {

void Wear(FrameNode* node, FrameNode* kart) {
    // A node already riding on this kart is left alone, so a call on every frame attaches it just
    // once.
    if (node != nullptr && FrameNode_GetParent(node) != kart) FrameNode_Attach(node, kart);
}

}  // namespace

void Truck_ShowProtection(GameObject* truck, u32 events) {
    const TruckData* d = Truck_GetData(truck);
    if (d == nullptr || truck->frame == nullptr) return;
    // The shield weapon shows its own bubble, its slot's animation.
    if (Truck_GetShield(truck))
        Wear(Effects_GetShieldNode(d->slot), truck->frame);
    else if (events & PICKUP_HIDE_SHIELD)
        Effects_HideShield(d->slot);
    if (Truck_GetInvincibleTime(truck) > 0.0f)
        Wear(Effects_GetInvincibleNode(d->slot), truck->frame);
    else if (events & PICKUP_HIDE_INVINCIBLE)
        Effects_HideInvincible(d->slot);
}
