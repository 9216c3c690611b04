/*
 * Places polygon geometry in body and world space and manages the bounding volumes that queries on
 * it use. setupBoundingVolumes refreshes the world box and reference point, then acquires the
 * volumes that suit the type code and whether the body is fixed. The volumes belong to a shared
 * cache keyed by the geometry pointer; a primitive takes a kind once, and its destructor gives
 * back what it took. A clone shares the geometry but takes its own hold on the volumes.
 */
#include "phcollide/geometryprimitive.h"

#include <cmath>
#include <cstring>

#include "phbase/math/transformlanes.h"
#include "phcollide/boundingvolumecache.h"
#include "phcollide/collisionbody.h"
#include "phcollide/obb.h"
#include "phcollide/polyhedronmassintegrator.h"
#include "phcollide/trianglestore.h"

namespace {

// Takes the geometry's data of one kind from the cache once, building it there
// first.
template <typename T>
void acquireFromCache(T*& held, phTriangleStore* geometry, void (BoundingVolumeCache::*build)(phTriangleStore*),
                      T* (BoundingVolumeCache::*take)(phTriangleStore*)) {
    // A pointer already set means the hold was taken, so repeated calls do nothing and the
    // destructor's single release per kind stays balanced.
    if (held) return;
    BoundingVolumeCache* cache = BoundingVolumeCache::instance();
    (cache->*build)(geometry);
    // Taking comes after building, so the entry is there to be taken.
    held = (cache->*take)(geometry);
}

}  // namespace

GeometryPrimitive::GeometryPrimitive(CollisionBody* owner, phTriangleStore* shape, const Transform& local,
                                     f32 primitiveMass, u32 code)
    : Primitive(code, owner, local, primitiveMass), geometry(shape) {}

GeometryPrimitive::~GeometryPrimitive() {
    // A primitive that holds nothing has no need to touch the cache.
    if (!mopp && !kdop && !obbTree && !obb && !connectivity) return;
    BoundingVolumeCache* cache = BoundingVolumeCache::instance();
    // Releases go by geometry, so that pointer must still be the one the volumes were acquired
    // with.
    if (mopp) cache->releaseMopp(geometry);
    if (kdop) cache->releaseKdop(geometry);
    if (obbTree) cache->releaseObbTree(geometry);
    if (obb) cache->releaseObb(geometry);
    if (connectivity) cache->releaseConnectivity(geometry);
}

Vector4& GeometryPrimitive::getWorldVertex(Vector4& out, u32 index) {
    updateWorldTransform();
    worldTransform.transformPoint(out, geometry->getVertex(index));
    return out;
}

const Transform& GeometryPrimitive::getWorldToObb() {
    // The placement is compared byte for byte. A difference in bits alone, such as -0 against 0,
    // costs one needless rebuild but cannot leave a stale result.
    if (m_worldToObbBox != obb ||
        std::memcmp(&m_worldToObbInverseWorld, &inverseWorldTransform, sizeof(Transform)) != 0) {
        (TransformLanes(obb->transform).inverse() * TransformLanes(inverseWorldTransform)).store(m_worldToObb);
        m_worldToObbInverseWorld = inverseWorldTransform;
        m_worldToObbBox = obb;
    }
    return m_worldToObb;
}

Vector4& GeometryPrimitive::getBodyVertex(Vector4& out, u32 index) const {
    localTransform.transformPoint(out, geometry->getVertex(index));
    return out;
}

void GeometryPrimitive::updateAabb(f32 tolerance) { setupBoundingVolumes(tolerance); }

Aabb GeometryPrimitive::computeAabb() {
    Aabb box;
    box.setEmpty();
    Vector4 v;
    for (u32 i = 0; i < geometry->getVertexCount(); ++i) box.include(getWorldVertex(v, i));
    return box;
}

void GeometryPrimitive::setupBoundingVolumes(f32 tolerance) {
    // Half the tolerance goes on each side: 0.02 moves every face out by 0.01, so two boxes grown
    // alike touch once their gap is down to 0.02.
    const f32 h = tolerance * 0.5f;
    updateWorldTransform();
    const bool fixed = body && body->isFixed();
    if (!fixed) {
        Vector4 centre;
        f32 radius = 0.0f;
        // A sphere's box keeps its size however the body turns, and just its centre has to be
        // placed, so the vertices need not be transformed to world space. The box is looser in
        // return.
        phTriangleStore::computeBoundingSphere(geometry->getVertices(), geometry->getVertexCount(), centre, radius);
        localTransform.transformPoint(referencePoint, centre);
        Vector4 c;
        worldTransform.transformPoint(c, centre);
        const f32 reach = radius + h;
        worldAabb.min.set(c.x - reach, c.y - reach, c.z - reach);
        worldAabb.max.set(c.x + reach, c.y + reach, c.z + reach);
    } else {
        worldAabb = computeAabb();
        worldAabb.min.set(worldAabb.min.x - h, worldAabb.min.y - h, worldAabb.min.z - h);
        worldAabb.max.set(worldAabb.max.x + h, worldAabb.max.y + h, worldAabb.max.z + h);
        Transform inverseBody;
        bodyTransform->getInverse(inverseBody);
        // The reference point is kept in body space, so the centre of the world box is taken back
        // through the body's placement.
        inverseBody.transformPoint(referencePoint, (worldAabb.min + worldAabb.max) * 0.5f);
    }
    // Convex geometry gets one box and connectivity. General geometry gets MOPP code on a fixed
    // body and an OBB tree otherwise. Later calls find the pointers set and acquire nothing new.
    if (typeCode == COLLIDABLE_CXGEOMETRIC) {
        acquireObb();
        acquireConnectivity();
    } else if (typeCode == COLLIDABLE_GEOMETRIC) {
        if (fixed) acquireMopp();
        else acquireObbTree();
    }
}

bool GeometryPrimitive::isPointInside(const Vector4& point) {
    Vector4 p;
    // Undoes the local placement alone, so point is expected in the body's space, not the world's.
    inverseLocalTransform.transformPoint(p, point);
    return phTriangleStore::isPointInside(*geometry, p, Vector4(1.0f, 0.0f, 0.0f), 0) != 0;
}

Aabb& GeometryPrimitive::getBodyAabb(Aabb& out) {
    out.setEmpty();
    Vector4 v;
    for (u32 i = 0; i < geometry->getVertexCount(); ++i) out.include(getBodyVertex(v, i));
    return out;
}

bool GeometryPrimitive::computeMassProperties() {
    PolyhedronMassIntegrator::computeMassProperties(*geometry, 1.0f, centreOfMass, inertia, volume);
    // The results can be non-finite, for instance where a mesh encloses no volume and a division
    // by it fails; the test below catches that through the centre.
    if (!std::isfinite(centreOfMass.x) || !std::isfinite(centreOfMass.y) || !std::isfinite(centreOfMass.z)) {
        centreOfMass.setZero();
        inertia.setDiagonal(5.3333335f, 5.3333335f, 5.3333335f);
        if (!std::isfinite(volume)) volume = 0.0f;
    }
    // True after the fallback as well, so the result does not tell a caller which values it got.
    return true;
}

void GeometryPrimitive::acquireMopp() {
    acquireFromCache(mopp, geometry, &BoundingVolumeCache::buildMopp, &BoundingVolumeCache::acquireMopp);
}

// setupBoundingVolumes does not ask for this kind; clone does when its source holds it.
void GeometryPrimitive::acquireKdop() {
    acquireFromCache(kdop, geometry, &BoundingVolumeCache::buildKdop, &BoundingVolumeCache::acquireKdop);
}

void GeometryPrimitive::acquireObbTree() {
    acquireFromCache(obbTree, geometry, &BoundingVolumeCache::buildObbTree, &BoundingVolumeCache::acquireObbTree);
}

void GeometryPrimitive::acquireObb() {
    acquireFromCache(obb, geometry, &BoundingVolumeCache::buildObb, &BoundingVolumeCache::acquireObb);
}

void GeometryPrimitive::acquireConnectivity() {
    acquireFromCache(connectivity, geometry, &BoundingVolumeCache::buildConnectivity,
                     &BoundingVolumeCache::acquireConnectivity);
}

Primitive* GeometryPrimitive::clone(CollisionBody* newBody) {
    GeometryPrimitive* copy = phNew<GeometryPrimitive>(MEMCLASS_BODY, newBody, geometry, localTransform, mass, typeCode);
    copy->copyCloneFields(*this);
    // The pointers are acquired anew, not copied: two destructors would otherwise release a single
    // hold.
    if (mopp) copy->acquireMopp();
    if (kdop) copy->acquireKdop();
    if (obbTree) copy->acquireObbTree();
    if (obb) copy->acquireObb();
    if (connectivity) copy->acquireConnectivity();
    return copy;
}
