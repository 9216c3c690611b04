#include "engine/core/blockpool.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/vehicle.h"

// PLACEHOLDER (issue 42): no vehicle is built yet; the record goes back to
// the pool.
void Vehicle_Destroy(PhysicsWorld* world, RaycastVehicle* vehicle) { BlockPool_Free(world->vehicles, vehicle); }
