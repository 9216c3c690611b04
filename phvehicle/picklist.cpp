/*
 * Casts rays against a flat set of primitives, rejecting by bounding box before asking the
 * primitive itself. Adding a primitive links the list to it as an owner, and that link is how
 * childEvent learns of a removal and drops the entry. castRay serves a single query and castRays a
 * whole collector, which is pruned after each primitive that was tested so the remaining work
 * shrinks.
 */
#include "phvehicle/picklist.h"

#include "phcollide/aabb.h"
#include "phcollide/primitive.h"
#include "phcollide/rayquery.h"
#include "phdynamics/world/physicssystem.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/subspace.h"
#include "phvehicle/vehicleraycollector.h"

namespace {

// The bounds are inclusive, so boxes that only touch still meet, and a flat box of zero thickness
// can pass. A NaN bound fails the comparison and counts as a miss.
bool boxesMeet(const Aabb& box, const Vector4& lo, const Vector4& hi) {
    for (int k = 0; k < 3; ++k)
        if (!(box.min[k] <= hi[k] && lo[k] <= box.max[k])) return false;
    return true;
}

}  // namespace

PickList::~PickList() {
    for (Primitive* primitive : m_primitives) primitive->removeOwnerLinks(this);
}

void PickList::addWorldPrimitives(Subspace& world, bool onlyFixed) {
    for (i32 s = 0; s < world.getSystemCount(); ++s) {
        PhysicsSystem* system = world.getSystem(s);
        if (system->getTypeCode() != 1) continue;
        for (i32 b = 0; b < system->getRigidBodyCount(); ++b) {
            RigidBody* body = system->getBody(b);
            if (onlyFixed && !body->isFixed()) continue;
            for (i32 p = 0; p < body->getPrimitiveCount(); ++p) addPrimitive(body->getPrimitive(p));
        }
    }
}

void PickList::addPrimitive(Primitive* primitive) {
    // Keeps each primitive in the list once, so a single removal is enough to take it out.
    if (m_primitives.contains(primitive)) return;
    if (!primitive->hasOwner(this)) primitive->addOwnerLink(this, 0);
    m_primitives.pushBack(primitive);
}

void PickList::removePrimitive(Primitive* primitive) {
    primitive->removeOwnerLinks(this);
    const i32 i = m_primitives.indexOf(primitive);
    // A primitive the list does not hold has no index, and the array is then left alone. The swap
    // changes the order of the entries, so an index kept from before a removal may name another
    // primitive.
    if (i >= 0) m_primitives.removeAtSwap(i);
}

bool PickList::castRay(RayQuery& query) {
    bool hit = false;
    for (Primitive* primitive : m_primitives) {
        if (isFiltered(primitive) || !boxesMeet(primitive->worldAabb, query.segment.boxMin, query.segment.boxMax))
            continue;
        // The cast stands left of the || so that it runs even after an earlier hit. The other way
        // round, the first hit would skip every later primitive, including one that lies nearer.
        hit = primitive->castRay(query) || hit;
        if (query.finished) return hit;
    }
    return hit;
}

bool PickList::castRays(VehicleRayCollector& collector) {
    bool hit = false;
    bool allDone = collector.getActiveCount() == 0;
    for (Primitive* primitive : m_primitives) {
        if (allDone) break;
        // Fetched again for each primitive, because the prune below can change the box.
        const Aabb& box = collector.getBox();
        if (isFiltered(primitive) || !boxesMeet(primitive->worldAabb, box.min, box.max)) continue;
        // The cast comes first here too, so one ray's hit does not keep the others from being
        // cast.
        for (i32 i = 0; i < collector.getCount(); ++i) hit = primitive->castRay(*collector.get(i)) || hit;
        collector.prune();
        allDone = collector.getActiveCount() == 0;
    }
    return hit;
}

bool PickList::isFiltered(const Primitive*) { return false; }

int PickList::childEvent(PhysicsObject* child, u32, int event) {
    // The cast relies on addPrimitive being the place where this class links itself, so the child
    // is a Primitive.
    if (event == PHYSICS_EVENT_REMOVED) removePrimitive(static_cast<Primitive*>(child));
    return 0;
}
