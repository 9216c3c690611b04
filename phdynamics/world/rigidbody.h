#pragma once
// The simulated solid: centre-of-mass state, mass properties, material, the
// attached collision primitives, the previous-step state used to place the
// body within a step, and the reference states of the freeze test.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/math/matrix3.h"
#include "phbase/math/quaternion.h"
#include "phbase/math/transform.h"
#include "phbase/math/transformlanes.h"
#include "phbase/math/vector4.h"
#include "phbase/time/splitreal.h"
#include "phdynamics/world/entity.h"

class HeightfieldShape;
class Primitive;
class ShapeCallback;
class phTriangleStore;

// What a new collision primitive is made from.
struct PrimitiveDescriptor {
    enum : i32 { GEOMETRY = 0, SPHERE = 1, HEIGHTFIELD = 2, PLANE = 3, CALLBACK = 4 };

    // A plane's normal (x, y, z, w) and distance, for PLANE.
    struct PlaneShape {
        f32 normal[4];
        f32 distance;
    };

    i32 type = GEOMETRY;
    phTriangleStore* geometry = nullptr;      // GEOMETRY
    f32 radius = 0.0f;                        // SPHERE
    HeightfieldShape* heightfield = nullptr;  // HEIGHTFIELD
    ShapeCallback* callback = nullptr;        // CALLBACK
    const PlaneShape* plane = nullptr;        // PLANE
    // Placement relative to the body's centre-of-mass offset.
    Transform localTransform = kIdentityTransform;
    f32 mass = 0.0f;
    bool convex = false;
};

// Which freeze tests a check runs, and their limits.
struct FreezeThresholds {
    f32 positionA, rotationA, positionB, rotationB;
};

class RigidBody : public Entity {
public:
    // Floats per body in a system's state vector: position (3), rotation
    // x, y, z, w (4), linear momentum (3), angular velocity (3).
    static constexpr int STATE_SIZE = 13;

    RigidBody();
    ~RigidBody() override;

    void setActive(bool active, bool notify) override;
    void makeFixed() override;
    void setPinned(bool pinned) override;
    void collectPrimitives(PhysicsArray<Primitive*>& list) override;
    void interpolate(f32 t) override;
    // The rigid body that a collision body is: the only kind there is.
    static RigidBody* of(CollisionBody* body) { return static_cast<RigidBody*>(body); }

    // A copy with zero velocities, cleared accumulators, no owners, in no
    // system, and clones of every primitive.
    virtual RigidBody* clone() const;

    // Mass 0 makes the body fixed; a fixed body keeps mass 0. A mass that is
    // negative or not finite is refused: false, and nothing changes.
    bool setMass(f32 mass);
    // An axis whose diagonal entry is 0 gets no rotation; a tensor without a
    // finite inverse falls back to the identity.
    void setInertiaTensor(const Matrix3& tensor);
    // The same, always through the full inverse (the vehicle's axis set-up).
    void setInertiaTensorFullInverse(const Matrix3& tensor);
    void updateMassProperties() override;
    // Moves the centre of mass by offset in body axes; the body's pose (its
    // reference point and rotation) stays where it is.
    void shiftCentreOfMass(const f32 offset[3]);

    // The transform from position and rotation, and the world inverse
    // inertia; answers the transform in lanes for the primitives.
    TransformLanes updateTransform();
    // The primitives follow the body's placement, taken in lanes rather
    // than loaded back from the transform just stored.
    void updatePrimitiveTransforms(const TransformLanes& placement);
    void setTransform(const Transform& transform);
    // The pose of the reference point (the centre of mass less its offset).
    // A position that is not finite, or a rotation that is not finite or
    // zero, is refused: false, and the body stays where it is.
    bool setPositionAndRotation(const f32 position[3], const Quaternion& rotation);
    void getPositionAndRotation(f32 positionOut[3], Quaternion& rotationOut) const;

    void dampVelocities(f32 factor);

    void integrate(f32 dt);
    // previous-step state = current state.
    void saveState();
    // current state = previous-step state.
    void restoreState();

    // Whether the body has stayed still since the reference states were
    // taken. Without thresholds a held body never freezes and the defaults
    // apply. The time is not used.
    bool checkFreeze(SplitReal time, bool testA, bool testB, const FreezeThresholds* thresholds);

    // Makes, attaches and returns a primitive; null for an unknown type and
    // for a faulty descriptor (see BodyFault), which changes nothing.
    Primitive* createPrimitive(const PrimitiveDescriptor& descriptor);
    void setPhantom(bool phantom);
    void setCollisionGroups(u32 mask);
    // Moves every primitive's world box with the body.
    void updateBoundingVolumes();

    int getPrimitiveCount() const { return primitives.getSize(); }
    Primitive* getPrimitive(int index) const { return primitives[index]; }

    // The system state vector.
    void getState(f32* out) const;
    void setState(const f32* state);
    void getDerivative(f32* out) const;
    // No step of the game uses this; tests do.
    void applyDerivative(const f32* derivative);

    // The position, velocities, mass and inverse mass, world inverse
    // inertia, transform, restitution, friction and primitives are the
    // collision library's view.
    Quaternion rotation;
    Vector4 force;
    Vector4 torque;
    Matrix3 inverseInertiaBody = kZeroMatrix3;

    Vector4 previousPosition;
    Quaternion previousRotation;
    Vector4 previousLinearVelocity;
    Vector4 previousAngularVelocity;
    f32 lastStepLength = 0.0f;
    // Sum of the primitives' volumes.
    f32 volume = 0.0f;

    Matrix3 inertiaBody = kZeroMatrix3;
    Matrix3 inertiaPerUnitMass = kZeroMatrix3;

    struct FreezeReference {
        Vector4 position;
        Quaternion rotation;
        // The body was found back here at a test, but under way (see
        // checkFreeze); the next test measures from here again.
        bool stillOnce = false;
    };
    FreezeReference freezeA;
    FreezeReference freezeB;
    // -1.0 until computed from the primitives' boxes.
    f32 freezeRadiusSquared = -1.0f;

    Vector4 centreOfMassOffset;

private:
    void resetFreezeReferences();
    // Of the freeze test: whether the body is still turning, and whether its
    // contacts let it fall asleep where it stands.
    bool turns() const;
    bool contactsLetSleep() const;
    // The body-axes inverse of the inertia tensor.
    void updateInverseInertia(bool fullInverse);
    void storeInertiaTensor(const Matrix3& tensor, bool fullInverse);
    void updateWorldInverseInertia();
    void updateWorldInverseInertia(const TransformLanes& placement);
    void attachPrimitive(Primitive* primitive);
};
