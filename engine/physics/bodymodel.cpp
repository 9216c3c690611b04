#include "engine/physics/bodymodel.h"

// PLACEHOLDER (issue 42): bodies cannot be built from models yet.
PhysicsBody* Physics_CreateBodyFromModel(const char*, PhysicsWorld*, f32, u32, f32, f32, f32) { return nullptr; }

PhysicsBody* Physics_CreateBodyFromModelUnscaled(const char* lwoName, PhysicsWorld* world, f32 mass, u32 kind) {
    return Physics_CreateBodyFromModel(lwoName, world, mass, kind, 1.0f, 1.0f, 1.0f);
}
