/*
 * Tracks each wheel ray's nearest hit and which rays are still being cast. A query starts with
 * reset, and addHit then narrows it; the collector stores pointers only, so queries must outlive
 * their use here. add leaves the box alone, so prune must follow it before getBox covers the new
 * ray.
 */
#include "phvehicle/vehicleraycollector.h"

#include <algorithm>

void VehicleRayQuery::reset(const Vector4& start, const Vector4& end) {
    const f32 from[4] = {start.x, start.y, start.z, 0.0f};
    const f32 to[4] = {end.x, end.y, end.z, 0.0f};
    segment.set(from, to);
    bestDistance = segment.length;
    finished = false;
    hit = false;
    hitDistance = 0.0f;
    hitNormal.setZero();
    hitFriction = 0.0f;
    hitPrimitive = nullptr;
    hitTriangle = -1;
}

bool VehicleRayQuery::addHit(const RayHit& rayHit) {
    // Negated so that a NaN distance is refused; an equal distance replaces the earlier hit.
    if (!(rayHit.distance <= bestDistance)) return false;
    bestDistance = rayHit.distance;
    hit = true;
    hitDistance = rayHit.distance;
    hitNormal = rayHit.normal;
    hitFriction = rayHit.friction;
    hitPrimitive = rayHit.primitive;
    hitTriangle = rayHit.triangleIndex;
    const Vector4 point = segment.start + segment.direction * rayHit.distance;
    for (int k = 0; k < 3; ++k) {
        segment.boxMin[k] = std::min(segment.start[k], point[k]);
        segment.boxMax[k] = std::max(segment.start[k], point[k]);
    }
    return true;
}

void VehicleRayCollector::clear() {
    m_all.clear();
    m_active.clear();
    m_box.setEmpty();
}

void VehicleRayCollector::add(VehicleRayQuery* query) {
    m_all.pushBack(query);
    if (!query->finished) m_active.pushBack(query);
}

void VehicleRayCollector::prune() {
    m_box.setEmpty();
    for (i32 i = 0; i < m_active.getSize();) {
        VehicleRayQuery* query = m_active[i];
        if (query->finished) {
            // Another query may now stand at i, so i must not advance.
            m_active.removeAt(i);
            continue;
        }
        m_box.include(query->segment.boxMin);
        m_box.include(query->segment.boxMax);
        ++i;
    }
}
