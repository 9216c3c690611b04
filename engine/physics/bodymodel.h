#pragma once
// Bodies built from LightWave objects: convex hulls or triangle meshes. Every
// body built from a model is written to the "rbs" body cache in the data
// cache, and later builds read the cache instead of the model while it is
// not older than the model.
//
// "rbs" file, little-endian: f32 restitution, f32 friction, u32 part count N,
// then N parts: u32 collidable type (1024 convex, 4 mesh), f32 mass, u32
// vertex count V, for a mesh u32 triangle count T, V x (f32 x, y, z), for a
// mesh T x three u16 vertex indices.
#include "base/types.h"

struct LwoObject;
struct PhysicsBody;
struct PhysicsGeometryRecord;
struct PhysicsWorld;

// Model kinds.
enum : u32 {
    BODYMODEL_MESH = 0,       // one triangle-mesh body
    BODYMODEL_CONVEX = 1,     // one convex hull of every layer
    BODYMODEL_COMPOSITE = 2,  // one convex part per layer
};

// The body of the model scaled by (sx, sy, sz), from the body cache when it
// holds the model (whatever the scale); null when the model cannot be read.
// Null as well when the physics library refuses what the model gives (points
// that are not finite, or that lie on one line for a body with mass), and
// then refused (when given) names the fault.
PhysicsBody* Physics_CreateBodyFromModel(const char* lwoName, PhysicsWorld* world, f32 mass, u32 kind, f32 sx, f32 sy,
                                         f32 sz, const char** refused = nullptr);
PhysicsBody* Physics_CreateBodyFromModelUnscaled(const char* lwoName, PhysicsWorld* world, f32 mass, u32 kind,
                                                 const char** refused = nullptr);

// A geometry record of the world holding the object's points scaled: their
// convex hull, or its polygons as triangles (fanned out from each polygon's
// first corner). Null when no geometry results.
PhysicsGeometryRecord* Physics_BuildGeometry(PhysicsWorld* world, const LwoObject* object, bool convex,
                                             const char* name, f32 sx, f32 sy, f32 sz);
// A body whose one primitive is the record's geometry; null when the
// library refuses it, and then refused (when given) names the fault.
PhysicsBody* Physics_CreateBodyFromGeometry(PhysicsWorld* world, PhysicsGeometryRecord* record, f32 mass,
                                            const char** refused = nullptr);
// The library's fault with the part, when it refuses it; null otherwise.
const char* Physics_AddGeometryPart(PhysicsBody* body, PhysicsGeometryRecord* record, f32 mass);
// The object's body, refused as Physics_CreateBodyFromGeometry's (an object
// whose points give no geometry is refused when its points are at fault).
PhysicsBody* Physics_BuildModelBody(PhysicsWorld* world, const LwoObject* object, f32 mass, bool convex, f32 sx,
                                    f32 sy, f32 sz, const char* name, const char** refused = nullptr);
void Physics_WriteBodyCache(const char* lwoName, PhysicsBody* body);
// Null when there is no cache file, or it is damaged (then it is removed).
PhysicsBody* Physics_ReadBodyCache(const char* lwoName, PhysicsWorld* world);
