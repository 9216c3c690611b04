/*
 * Finds the nearest primitive a segment hits. Each cast fills a NearestHitQuery by running it over
 * a PickList: Physics_PickRay uses the shared list, which lasts between calls, while
 * Physics_CastRay builds one for the call from the world, an array of bodies or a pool. The first
 * gives back the primitive, the second its game object.
 */
#include "engine/physics/physicsray.h"

#include "engine/core/blockpool.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsworld.h"
#include "phcollide/primitive.h"
#include "phcollide/rayquery.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/subspace.h"
#include "phvehicle/picklist.h"

namespace {

PickList* g_pickList = nullptr;

// Keeps the nearest hit closer than the largest ray distance; takes every
// hit and lets the cast go on.
class NearestHitQuery : public RayQuery {
public:
    NearestHitQuery(const f32 from[3], const f32 to[3], f32* normalOut) : m_normalOut(normalOut) {
        const f32 a[4] = {from[0], from[1], from[2], 0.0f};
        const f32 b[4] = {to[0], to[1], to[2], 0.0f};
        segment.set(a, b);
        firstSegmentLength = segment.length;
    }

    bool addHit(const RayHit& hit) override {
        // Hits may come in any order: distances 12, 7 and 9 store 12, then 7, and skip 9. The
        // strict comparison keeps the first of two equal hits and leaves out one at exactly the
        // maximum distance.
        if (hit.distance < m_best) {
            m_best = hit.distance;
            point = segment.start + segment.direction * hit.distance;
            primitive = hit.primitive;
            if (m_normalOut) {
                m_normalOut[0] = hit.normal.x;
                m_normalOut[1] = hit.normal.y;
                m_normalOut[2] = hit.normal.z;
            }
        }
        return false;
    }

    // Null when nothing was hit near enough.
    Primitive* primitive = nullptr;
    Vector4 point;

private:
    f32* m_normalOut;
    f32 m_best = PHYSICS_RAY_MAX_DISTANCE;
};

void AddBodyPrimitives(PickList& list, const PhysicsBody* body) {
    for (Primitive* primitive : body->rigidBody->primitives) list.addPrimitive(primitive);
}

void WritePoint(f32 out[3], const Vector4& p) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

}  // namespace

PickList* Physics_CreatePickList() {
    if (!g_pickList) g_pickList = phNew<PickList>(MEMCLASS_COLLISION);
    return g_pickList;
}

void Physics_DestroyPickList() {
    delete g_pickList;
    g_pickList = nullptr;
}

PickList* Physics_GetPickList() { return g_pickList; }

void Physics_AddToPickList(PhysicsBody* body) {
    if (g_pickList) AddBodyPrimitives(*g_pickList, body);
}

void Physics_RemoveFromPickList(PhysicsBody* body) {
    if (!g_pickList) return;
    for (Primitive* primitive : body->rigidBody->primitives) g_pickList->removePrimitive(primitive);
}

Primitive* Physics_PickRay(u32, const f32 from[3], const f32 to[3], f32 outPoint[3], f32 outNormal[3]) {
    // The no-hit results are written first; the query then overwrites the normal on a hit, and the
    // point follows after the cast.
    outNormal[0] = 0.0f;
    outNormal[1] = 1.0f;
    outNormal[2] = 0.0f;
    outPoint[0] = to[0];
    outPoint[1] = to[1];
    outPoint[2] = to[2];
    if (!g_pickList) return nullptr;
    NearestHitQuery query(from, to, outNormal);
    g_pickList->castRay(query);
    if (query.primitive) WritePoint(outPoint, query.point);
    return query.primitive;
}

GameObject* Physics_GetPrimitiveObject(const Primitive* primitive) {
    return primitive && primitive->body ? static_cast<GameObject*>(RigidBody::of(primitive->body)->userData) : nullptr;
}

GameObject* Physics_CastRay(PhysicsWorld* world, BlockPool* pool, PhysicsBody* const* bodies, u32 count,
                            const f32 from[3], const f32 to[3], f32 outPoint[3], f32* outNormal, u32 againstWorld) {
    NearestHitQuery query(from, to, outNormal);
    PickList* list = phNew<PickList>(MEMCLASS_COLLISION);
    if (againstWorld) {
        // The sources exclude each other in this order. A non-null bodies array with count 0 still
        // wins over the pool and gives an empty list.
        list->addWorldPrimitives(*Physics_GetSubspace(world), false);
    } else if (bodies) {
        for (u32 i = 0; i < count; ++i) AddBodyPrimitives(*list, bodies[i]);
    } else if (pool) {
        // The lambda captures nothing, so the list reaches it through the untyped second argument.
        BlockPool_Iterate(
            pool,
            [](void* body, void* into) -> u32 {
                AddBodyPrimitives(*static_cast<PickList*>(into), static_cast<PhysicsBody*>(body));
                return 0;
            },
            list);
    }
    list->castRay(query);
    // The list can go before the result is read, because the query holds its own copy of the point
    // and the primitive belongs to a body.
    delete list;
    if (!query.primitive) return nullptr;
    WritePoint(outPoint, query.point);
    // May be null even after a hit, when the body has no owner set; outPoint has then been written
    // all the same.
    return Physics_GetPrimitiveObject(query.primitive);
}

GameObject* Physics_CastRayAgainstPool(PhysicsWorld* world, BlockPool* pool, const f32 from[3], const f32 to[3],
                                       f32 outPoint[3], f32* outNormal) {
    // Null bodies and againstWorld 0 are what select the pool branch.
    return Physics_CastRay(world, pool, nullptr, 0, from, to, outPoint, outNormal, 0);
}
