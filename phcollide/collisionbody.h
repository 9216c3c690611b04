#pragma once
// What the collision library sees of a body: its activity flags, its pose,
// the velocities and mass response that contacts change, its surface and its
// primitives.
// The dynamics' rigid body is the one kind of body; the collision library
// reaches the rest of it only through the virtual operations below.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/math/matrix3.h"
#include "phbase/math/transform.h"
#include "phbase/math/transformlanes.h"
#include "phbase/math/vector4.h"
#include "phbase/object/physicsobject.h"

class Primitive;

class CollisionBody : public PhysicsObject {
public:
    enum : u32 { FLAG_FIXED = 1, FLAG_ACTIVE = 2, FLAG_PINNED = 4 };
    // The shape tolerance of a body in no world.
    static constexpr f32 DEFAULT_SHAPE_TOLERANCE = 1.5f;

    // A fixed body is never woken; with notify the world's collision
    // detector is told.
    virtual void setActive(bool active, bool notify) = 0;
    virtual void collectPrimitives(PhysicsArray<Primitive*>& list) = 0;
    // Mass, centre of mass and inertia again from the primitives.
    virtual void updateMassProperties() = 0;
    // The shape tolerance of the body's world.
    virtual f32 getShapeTolerance() const = 0;

    bool isFixed() const { return (flags & FLAG_FIXED) != 0; }
    bool isActive() const { return (flags & FLAG_ACTIVE) != 0; }
    bool isPinned() const { return (flags & FLAG_PINNED) != 0; }
    // Fixed and pinned bodies take no contact impulse. The documented rule
    // gives one to every other body; here a sleeping body takes none either:
    // a contact that does not wake it holds the other body as a fixed body
    // would, and a velocity given to a body that is not moved threw it when
    // it woke.
    bool takesImpulses() const { return (flags & (FLAG_FIXED | FLAG_PINNED | FLAG_ACTIVE)) == FLAG_ACTIVE; }

    // Inline: the contact resolvers ask for it for every contact, many
    // times a step.
    void getPointVelocity(Vector4& out, const Vector4& point) const {
        const Vector4 v = linearVelocity + cross(angularVelocity, point - position);
        out.set(v.x, v.y, v.z);
    }
    void getPointResponseMatrix(Matrix3& out, const Vector4& point) const;
    // The same matrix as three columns of lanes, each x, y and z as
    // getPointResponseMatrix gives them (the fourth lane not meaningful).
    // Inline: the resolvers ask it of every contact's bodies each step.
    void getPointResponseLanes(Lanes point, Lanes columns[3]) const {
        // 1/m less [r]x I^-1 [r]x, r the lever arm and [r]x the matrix of
        // the cross product with it (as Matrix3::setCrossProduct makes it);
        // each column of the two products is formed as Matrix3::mul forms it.
        const Lanes r = point - lanesOf(position);
        const Lanes rx[3] = {Lanes{0.0f, r[2], -r[1], 0.0f}, Lanes{-r[2], 0.0f, r[0], 0.0f},
                             Lanes{r[1], -r[0], 0.0f, 0.0f}};
        Lanes turned[3];
        for (int c = 0; c < 3; ++c) turned[c] = transformLanes(rx, lanesOf(inverseInertiaWorld.col[c]));
        for (int c = 0; c < 3; ++c) {
            Lanes diagonal{};
            diagonal[c] = inverseMass;
            columns[c] = diagonal - transformLanes(turned, rx[c]);
        }
    }

    u32 flags = FLAG_ACTIVE;
    Vector4 position;  // centre of mass, world
    Vector4 linearVelocity;
    Vector4 angularVelocity;
    f32 mass = 1.0f;
    f32 inverseMass = 1.0f;
    Matrix3 inverseInertiaWorld = kZeroMatrix3;
    Transform transform = kIdentityTransform;
    // Goes up whenever the transform changes.
    u32 transformVersion = 0;
    f32 restitution = 0.2f;
    f32 friction = 0.5f;
    // Attached and owned by the body.
    PhysicsArray<Primitive*> primitives;
};
