#pragma once
// Raycast vehicles: a kart's chassis and wheels driven by the physics
// library's vehicle kit, kept in the world's vehicle pool.
#include "base/types.h"

struct PhysicsWorld;

// PLACEHOLDER (issue 42): the vehicle record.
struct RaycastVehicle {
    u32 unused;
};

// Destroys the vehicle's parts and frees its record.
void Vehicle_Destroy(PhysicsWorld* world, RaycastVehicle* vehicle);
