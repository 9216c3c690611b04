/*
 * Works out pickup effects on TruckData alone, leaving sounds, effects and physics to the caller
 * through return values. Applying a pickup returns a flash colour, the timer step returns event
 * bits, and dropping stars fills the caller's arrays. Turbo level and held kind persist between
 * calls until a turbo is used.
 */
#include "game/race/kart/truckpickup.h"

#include <algorithm>
#include <cmath>

#include "game/race/kart/truckdata.h"

namespace {

// An amount of 0 counts as 1. Comparing with the room left, not the sum, avoids overflow: with cap
// 10 and value 8, adding 5 meets the room of 2 and gives 10.
void AddCapped(u32* value, u32 amount, u32 cap) {
    const u32 add = amount ? amount : 1;
    *value = add >= cap - std::min(*value, cap) ? cap : *value + add;
}

}  // namespace

PickupFlash Truck_ApplyPickupData(TruckData* data, u32 kind, u32 amount) {
    PickupFlash flash = {1, {1.0f, 1.0f, 0.0f, 1.0f}};
    switch (kind) {
    case PICKUP_STAR: AddCapped(&data->stars, amount, TRUCK_MAX_STARS); break;
    case PICKUP_MONEY:
        AddCapped(&data->money, amount, UINT32_MAX);
        flash = {1, {0.5f, 0.5f, 0.5f, 1.0f}};
        break;
    case PICKUP_TURBO:
        // Repeated turbos climb from level 0 to 2 and stay there; any other held kind restarts at
        // 0.
        if (data->heldPickup == PICKUP_TURBO) {
            if (data->turboLevel < 2) ++data->turboLevel;
        } else {
            data->turboLevel = 0;
        }
        data->heldPickup = PICKUP_TURBO;
        flash = {1, {0.0f, 1.0f, 1.0f, 1.0f}};
        break;
    case PICKUP_REPAIR:
        data->health = std::min(data->health + static_cast<f32>(amount ? amount : 10), 100.0f);
        flash.show = 0;
        break;
    case PICKUP_SERVICE:
        data->health = 100.0f;
        data->water = std::max(data->water, 0.2f);
        flash.show = 0;
        break;
    default: break;
    }
    return flash;
}

u32 Truck_StartTurboData(TruckData* data, u32 pressed, f32 duration, f32 speed) {
    if (!pressed) return 0;
    data->turboTime = std::trunc(data->turboTime + duration);
    data->shieldUp = 0;
    data->turboSpeed = speed;
    return 1;
}

u32 Truck_UpdatePickupTimersData(TruckData* data, f32 dt, f32 defaultSpeed) {
    u32 events = 0;
    if (data->turboTime > 0.0f) {
        data->turboTime -= dt;
        if (data->turboTime <= 0.0f) {
            // Resting at exactly 0 makes the end event fire once; the shield bit below repeats
            // while the shield is down.
            data->turboTime = 0.0f;
            data->turboSpeed = defaultSpeed;
            events |= PICKUP_TURBO_ENDED;
        }
    }
    if (data->invincibleTime > 0.0f) {
        data->invincibleTime -= dt;
        if (data->invincibleTime <= 0.0f) {
            data->invincibleTime = 0.0f;
            events |= PICKUP_HIDE_INVINCIBLE;
        }
    }
    if (!data->shieldUp) events |= PICKUP_HIDE_SHIELD;
    return events;
}

u32 Truck_TakeStarsToDrop(TruckData* data, u32 count, const Vector3d* at, Vector3d* offsets, Vector3d* velocities) {
    if (data->stars == 0 || count == 0) return 0;
    // Both output arrays need room for n entries, at most TRUCK_MAX_DROP.
    const u32 n = std::min({data->stars, count, TRUCK_MAX_DROP});
    data->stars -= n;
    // d turns by 2 pi / n about the vertical between stars.
    const f32 angle = 2.0f * 3.14159265f / static_cast<f32>(n);
    // Four stars with at = (0, 0, 1) turn 90 degrees each: offsets (0, 5, 5), (5, 5, 0), (0, 5,
    // -5), (-5, 5, 0).
    const f32 c = std::cos(angle), s = std::sin(angle);
    Vector3d d = {at->x * 5.0f, 5.0f, at->z * 5.0f};
    for (u32 i = 0; i < n; ++i) {
        offsets[i] = d;
        velocities[i] = {d.x * 1.75f, d.y * 1.75f, d.z * 1.75f};
        d = {d.x * c + d.z * s, d.y, -d.x * s + d.z * c};
    }
    return n;
}
