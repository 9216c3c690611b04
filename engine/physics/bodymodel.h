#pragma once
// Bodies built from LightWave objects: convex hulls or triangle meshes, kept
// in the "rbs" body cache of the data cache.
#include "base/types.h"

struct PhysicsBody;
struct PhysicsWorld;

// Model kinds.
enum : u32 {
    BODYMODEL_MESH = 0,       // one triangle-mesh body
    BODYMODEL_CONVEX = 1,     // one convex hull of every layer
    BODYMODEL_COMPOSITE = 2,  // one convex part per layer
};

// The body of the model scaled by (sx, sy, sz), from the body cache when it
// holds the model; null when the model cannot be read.
PhysicsBody* Physics_CreateBodyFromModel(const char* lwoName, PhysicsWorld* world, f32 mass, u32 kind, f32 sx, f32 sy,
                                         f32 sz);
PhysicsBody* Physics_CreateBodyFromModelUnscaled(const char* lwoName, PhysicsWorld* world, f32 mass, u32 kind);
