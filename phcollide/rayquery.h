#pragma once
// A ray cast against primitives: the query carries the segment and takes
// every hit a primitive finds.
#include "base/types.h"
#include "phbase/math/vector4.h"
#include "phbase/object/physicsroot.h"

class Primitive;

struct RaySegment {
    Vector4 start;
    Vector4 end;
    f32 length = 0.0f;
    // Unit direction from start to end; zero for a segment of length 0.
    Vector4 direction;
    // Component-wise minimum and maximum of start and end.
    Vector4 boxMin;
    Vector4 boxMax;

    void set(const f32 from[4], const f32 to[4]);
    // The point t along the segment from its start.
    Vector4 pointAt(f32 t) const { return start + direction * t; }
};

class RayHit : public PhysicsRoot {
public:
    // Along the ray from its start.
    f32 distance = 0.0f;
    // World space.
    Vector4 normal;
    Primitive* primitive = nullptr;
    // The body's friction at the time of the hit.
    f32 friction = 0.0f;
    // -1 for shapes without triangles.
    i32 triangleIndex = -1;
};

class RayQuery : public PhysicsRoot {
public:
    RayQuery() = default;
    // The copy casts the same segment afresh: it takes the segment, the cast
    // mode and (in the derived query) the results, with both flags clear.
    // No step of the game copies a query; tests do.
    RayQuery(const RayQuery& other)
        : PhysicsRoot(other),
          segment(other.segment),
          firstSegmentLength(other.firstSegmentLength),
          castMode(other.castMode) {}
    RayQuery& operator=(const RayQuery&) = delete;

    // Receives each hit; true when the query took it (it may then have
    // shortened its segment).
    virtual bool addHit(const RayHit& hit) = 0;

    // How polygon geometry with MOPP code is cast against.
    enum CastMode : u32 { CAST_BY_LENGTH = 0, CAST_LONG = 1, CAST_SHORT = 2 };

    RaySegment segment;
    // The length of the query's first segment: with CAST_BY_LENGTH, a ray
    // longer than twice the world's shape tolerance takes the long cast.
    f32 firstSegmentLength = 0.0f;
    u32 castMode = CAST_BY_LENGTH;
    // The cast ends after the first hit it hands over.
    u8 stopAtFirstHit = 0;
    // Set by the query when it needs no further candidates.
    u8 finished = 0;
};
