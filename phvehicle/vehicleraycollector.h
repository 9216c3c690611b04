#pragma once
// The wheel rays of one vehicle step: a query per wheel that keeps its
// nearest hit, the collector the ray-cast handler walks, and the handler
// interface through which the engine casts the rays against its world.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phcollide/aabb.h"
#include "phcollide/rayquery.h"

class VehicleRayQuery : public RayQuery {
public:
    // A fresh ray from start to end, without a hit.
    void reset(const Vector4& start, const Vector4& end);
    // Keeps a hit that is not farther than the best so far, and shrinks the
    // ray's box to end at its point.
    bool addHit(const RayHit& hit) override;

    f32 bestDistance = 0.0f;
    bool hit = false;
    f32 hitDistance = 0.0f;
    Vector4 hitNormal;
    f32 hitFriction = 0.0f;
    Primitive* hitPrimitive = nullptr;
    i32 hitTriangle = -1;
};

class VehicleRayCollector {
public:
    void clear();
    void add(VehicleRayQuery* query);
    // Drops the finished rays from the active ones and boxes the rest.
    void prune();

    i32 getActiveCount() const { return m_active.getSize(); }
    // No step of the game uses this; tests do.
    VehicleRayQuery* getActive(i32 i) const { return m_active[i]; }
    i32 getCount() const { return m_all.getSize(); }
    VehicleRayQuery* get(i32 i) const { return m_all[i]; }
    // The union of the active rays' boxes.
    const Aabb& getBox() const { return m_box; }

private:
    PhysicsArray<VehicleRayQuery*> m_all;
    PhysicsArray<VehicleRayQuery*> m_active;
    Aabb m_box;
};

// The engine's side: casts every active ray of the collector against the
// world's collidables, handing each hit to the ray's query.
class VehicleRaycastHandler {
public:
    virtual ~VehicleRaycastHandler() = default;
    virtual void castRays(VehicleRayCollector& collector) = 0;
};
