/*
 * Keeps a primitive's placement in step with its body, holds mass properties computed on demand,
 * and gives the defaults that shapes override. A change of body or local placement resets
 * cachedBodyStamp, so that the next updateWorldTransform goes through followPlacement. The world
 * box travels separately: followBody recentres it on the reference point, and missesWorldAabb
 * tests rays against it.
 */
#include "phcollide/primitive.h"

#include "phbase/math/transformlanes.h"
#include "phcollide/collisionbody.h"
#include "phcollide/rayquery.h"

namespace {

u32 g_nextPrimitiveId = 0;

}  // namespace

bool Collidable::castRay(RayQuery&) { return false; }

Primitive::Primitive(u32 code, CollisionBody* owner, const Transform& local, f32 primitiveMass)
    : typeCode(code),
      body(owner),
      id(g_nextPrimitiveId++),
      localTransform(local),
      bodyTransform(owner ? &owner->transform : nullptr),
      mass(primitiveMass) {
    worldAabb.min.setZero();
    worldAabb.max.setZero();
    local.getInverse(inverseLocalTransform);
}

Primitive::~Primitive() { notifyOwners(PHYSICS_EVENT_REMOVED); }

bool Primitive::computeMassProperties() { return false; }

bool Primitive::getMassProperties(Vector4& centreOut, Matrix3& inertiaOut, f32& volumeOut) {
    // A failed computation is not remembered, so each call tries again. The stored inertia is per
    // unit mass and is scaled only on the way out.
    if (!massPropertiesValid) {
        if (!computeMassProperties()) return false;
        massPropertiesValid = true;
    }
    centreOut = centreOfMass;
    for (int c = 0; c < 3; ++c) inertiaOut.col[c] = inertia.col[c] * mass;
    volumeOut = volume;
    return true;
}

void Primitive::setLocalTransform(const Transform& local) {
    localTransform = local;
    local.getInverse(inverseLocalTransform);
    cachedBodyStamp = 0xFFFFFFFFu;
    if (body) body->updateMassProperties();
}

void Primitive::attachToBody(CollisionBody* newBody) {
    body = newBody;
    bodyTransform = newBody ? &newBody->transform : nullptr;
    // Without the reset, a new body whose version happened to equal the old body's, say both 7,
    // would leave the old world placement standing.
    cachedBodyStamp = 0xFFFFFFFFu;
    updateWorldTransform();
}

// Needs a body, and bodyPlacement must be its current transform, because the stamp is taken from
// the body. The inverse is composed in reverse order, inverse local times inverse body.
void Primitive::followPlacement(const TransformLanes& bodyPlacement) {
    cachedBodyStamp = body->transformVersion;
    (bodyPlacement * TransformLanes(localTransform)).store(worldTransform);
    (TransformLanes(inverseLocalTransform) * bodyPlacement.inverse()).store(inverseWorldTransform);
}

void Primitive::followBody() {
    if (typeCode == COLLIDABLE_IMPLICIT || !bodyTransform) return;
    Vector4 centre;
    bodyTransform->transformPoint(centre, referencePoint);
    // Only the centre moves and the size stays: a box from 1 to 3 recentred on 10 runs from 9 to
    // 11.
    const Vector4 half = (worldAabb.max - worldAabb.min) * 0.5f;
    worldAabb.min.set(centre.x - half.x, centre.y - half.y, centre.z - half.z);
    worldAabb.max.set(centre.x + half.x, centre.y + half.y, centre.z + half.z);
}

void Primitive::translateLocal(const f32 offset[3]) {
    for (int k = 0; k < 3; ++k) {
        localTransform.translation[k] += offset[k];
        referencePoint[k] += offset[k];
    }
    localTransform.getInverse(inverseLocalTransform);
    // The world placement follows the new local placement.
    cachedBodyStamp = 0xFFFFFFFFu;
}

void Primitive::copyMassProperties(const Primitive& other) {
    massPropertiesValid = other.massPropertiesValid;
    // With nothing computed in the source, this primitive keeps its own mass and works out the
    // rest when asked.
    if (!massPropertiesValid) return;
    inertia = other.inertia;
    centreOfMass = other.centreOfMass;
    volume = other.volume;
    mass = other.mass;
}

void Primitive::copyCloneFields(const Primitive& source) {
    copyMassProperties(source);
    userWord = source.userWord;
    phantom = source.phantom;
    collisionGroups = source.collisionGroups;
}

void Primitive::setReferencePoint(const Vector4& worldPoint) {
    if (bodyTransform) {
        Transform inverseBody;
        bodyTransform->getInverse(inverseBody);
        inverseBody.transformPoint(referencePoint, worldPoint);
    } else {
        referencePoint.set(worldPoint.x, worldPoint.y, worldPoint.z);
    }
}

bool Primitive::missesWorldAabb(const RaySegment& segment) const {
    // Touching counts as meeting. Only boxes are compared, so a diagonal segment can pass this
    // test and still miss the world box.
    for (int k = 0; k < 3; ++k)
        if (worldAabb.min[k] > segment.boxMax[k] || worldAabb.max[k] < segment.boxMin[k]) return true;
    return false;
}

bool Primitive::addRayHit(RayQuery& query, f32 distance, const Vector4& worldNormal, i32 triangleIndex) {
    RayHit hit;
    hit.distance = distance;
    hit.normal = worldNormal;
    hit.primitive = this;
    hit.friction = body ? body->friction : 0.0f;
    hit.triangleIndex = triangleIndex;
    return query.addHit(hit);
}
