#pragma once
// The collision plug-in: a spatial tree over a geometry's (or a world
// sector's) triangles, and queries that call back for every triangle a
// line, a sphere or an atomic's bounding sphere touches.
#include "base/types.h"
#include "renderlib/src/plcore/bbox.h"
#include "renderlib/src/plcore/vector.h"

struct Atomic;
struct Geometry;

constexpr i32 CollisionPluginId = 0x11D;

enum IntersectionType : i32 {
    IntersectionLineType = 1,
    IntersectionSphereType = 3,
    IntersectionAtomicType = 5,  // the atomic's world bounding sphere
};

struct Intersection {
    union {
        struct {
            Vector3 start;
            Vector3 end;
        } line;
        Sphere sphere;
        Atomic* atomic;
    } t;
    i32 type;
};

// A triangle that was hit.
struct CollisionTriangle {
    Vector3 normal;  // unit
    Vector3 point;   // its first vertex
    i32 index;       // in the geometry
    const Vector3* vertices[3];
};

// Called for each hit with the distance (a line's fraction from start to
// end; a sphere's plane distance over the radius, negated); null stops.
using CollisionTriangleCallBack = CollisionTriangle* (*)(Intersection* intersection, CollisionTriangle* triangle,
                                                         f32 distance, void* data);

// Attaches the plug-in to the engine before it opens; 1 on success.
i32 CollisionPluginAttach();

// Builds the tree over morph target 0 (any old data is freed first); null
// when out of memory. Geometries of more than 65535 triangles get no tree
// and are searched triangle by triangle.
Geometry* CollisionGeometryBuildData(Geometry* geometry);
// 1 when the geometry has a tree.
// The game does not call it; part of the plug-in's interface.
i32 CollisionGeometryQueryData(const Geometry* geometry);

// Every triangle of the atomic's geometry the intersection touches, in the
// atomic's place in the world. Null with error 0x80000016 for another type.
Atomic* CollisionGeometryForAllIntersections(Atomic* atomic, Intersection* intersection,
                                             CollisionTriangleCallBack callBack, void* data);
// How many calls of CollisionGeometryForAllIntersections with a known
// intersection have searched an atomic so far, since the program started.
// No step of the game reads this; tests do.
u32 CollisionGeometryQueryCount();
