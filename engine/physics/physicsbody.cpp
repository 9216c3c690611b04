/*
 * Creates, clones and destroys the pooled records that tie a library rigid body to the game. The
 * record is allocated first and the scene takes charge of the rigid body; destruction unlinks the
 * record, deletes the rigid body, then frees the record.
 */
#include "engine/physics/physicsbody.h"

#include "engine/core/blockpool.h"
#include "engine/physics/physicsscene.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "phdynamics/world/rigidbody.h"

PhysicsBody* Physics_CreateSphereBody(PhysicsWorld* world, f32 radius, f32 mass) {
    PhysicsBody* body = static_cast<PhysicsBody*>(BlockPool_Alloc(world->bodies));
    if (!body) return nullptr;
    body->rigidBody = world->scene->createSphereBody(radius, mass);
    if (body->rigidBody) return body;
    BlockPool_Free(world->bodies, body);
    return nullptr;
}

PhysicsBody* Physics_CloneBody(PhysicsWorld* world, PhysicsBody* source) {
    PhysicsBody* body = static_cast<PhysicsBody*>(BlockPool_Alloc(world->bodies));
    if (!body) return nullptr;
    // Only the rigid body is cloned; the source's frame, geometry and flags are not carried over.
    body->rigidBody = source->rigidBody->clone();
    world->scene->adopt(body->rigidBody);
    return body;
}

void Physics_DestroyBody(PhysicsWorld* world, PhysicsBody* body) {
    body->frame = nullptr;
    // The simulated-body list must not keep a record that goes back to the
    // pool.
    Physics_SetBodySimulated(world, body, false);
    world->scene->deleteBody(body->rigidBody);
    BlockPool_Free(world->bodies, body);
}
