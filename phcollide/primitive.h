#pragma once
// A collidable piece of a rigid body: its placement relative to the body, its
// cached world placement, a world box for the broadphase, its mass
// properties and its answer to a ray.
#include "base/types.h"
#include "phbase/math/matrix3.h"
#include "phbase/math/transform.h"
#include "phbase/math/transformlanes.h"
#include "phbase/math/vector4.h"
#include "phbase/object/physicsobject.h"
#include "phcollide/aabb.h"
#include "phcollide/collisionbody.h"

class MaterialProvider;
class RayQuery;
struct RaySegment;

// One bit per kind of collidable.
enum CollidableTypeCode : u32 {
    COLLIDABLE_GEOMETRIC = 4,
    COLLIDABLE_IMPLICIT = 16,
    COLLIDABLE_HEIGHTFIELD = 256,
    COLLIDABLE_CXGEOMETRIC = 1024,
    COLLIDABLE_CXIMPLICIT = 4096,
    COLLIDABLE_USER = 8192,
};

class Collidable : public PhysicsObject {
public:
    virtual bool castRay(RayQuery& query);
};

class Primitive : public Collidable {
public:
    Primitive(u32 typeCode, CollisionBody* body, const Transform& local, f32 mass);
    // Tells the owners (the collision detector) while the object is still a
    // primitive.
    ~Primitive() override;

    virtual void updateAabb(f32 tolerance) = 0;
    // point is in the body's frame.
    virtual bool isPointInside(const Vector4& point) = 0;
    // The box of the primitive in the body's frame.
    virtual Aabb& getBodyAabb(Aabb& out) = 0;
    virtual Primitive* clone(CollisionBody* newBody) = 0;
    // Centre (primitive frame), inertia scaled by the mass, and volume;
    // false when the primitive has none.
    virtual bool getMassProperties(Vector4& centreOut, Matrix3& inertiaOut, f32& volumeOut);
    // Fills the unit-mass properties; false when the shape has none.
    virtual bool computeMassProperties();

    // No step of the game uses this; tests do.
    void setLocalTransform(const Transform& local);
    void attachToBody(CollisionBody* newBody);
    // Recomputes the world placement when the body's transform changed.
    // Inline: the collision queries ask before every use.
    void updateWorldTransform() {
        if (body && body->transformVersion != cachedBodyStamp) followPlacement(TransformLanes(*bodyTransform));
    }
    // The world placement from the body's transform, given in lanes by a
    // body that has just made it.
    void followPlacement(const TransformLanes& bodyPlacement);
    // Moves the world box with the body.
    void followBody();
    void translateLocal(const f32 offset[3]);
    void copyMassProperties(const Primitive& other);
    // Gives the query a hit on this primitive, with the body's friction;
    // true when the query took it.
    bool addRayHit(RayQuery& query, f32 distance, const Vector4& worldNormal, i32 triangleIndex = -1);

    u32 typeCode;
    CollisionBody* body;
    Aabb worldAabb;
    // Centre of the world box in the body's frame.
    Vector4 referencePoint;
    u32 id;
    u32 collisionGroups = 0;
    u8 phantom = 0;
    // Not owned; null: the body's friction and restitution everywhere.
    MaterialProvider* materialProvider = nullptr;
    Transform localTransform;
    Transform inverseLocalTransform;
    const Transform* bodyTransform;
    // Per unit mass, from computeMassProperties.
    Matrix3 inertia = kZeroMatrix3;
    Vector4 centreOfMass;
    f32 volume = 0.0f;
    f32 mass;
    bool massPropertiesValid = false;
    u32 cachedBodyStamp = 0xFFFFFFFFu;
    Transform worldTransform = kIdentityTransform;
    Transform inverseWorldTransform = kIdentityTransform;
    u32 userWord = 0;

protected:
    // What every clone takes from its source besides the shape: mass
    // properties, user word, phantom flag and collision groups.
    void copyCloneFields(const Primitive& source);
    // The reference point of a world point: in the body's frame, or the point
    // itself without a body.
    void setReferencePoint(const Vector4& worldPoint);
    // Whether the segment's box misses the world box.
    bool missesWorldAabb(const RaySegment& segment) const;
};
