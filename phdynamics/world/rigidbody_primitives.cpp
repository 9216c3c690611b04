// The primitives of a rigid body: the factory and cloning.
#include "phcollide/geometryprimitive.h"
#include "phcollide/heightfieldprimitive.h"
#include "phcollide/planeprimitive.h"
#include "phcollide/sphereprimitive.h"
#include "phcollide/userprimitive.h"
#include "phdynamics/world/bodyfault.h"
#include "phdynamics/world/rigidbody.h"

// From here the body owns the primitive. Mass properties are left to the caller.
void RigidBody::attachPrimitive(Primitive* primitive) {
    primitives.pushBack(primitive);
    primitive->attachToBody(this);
}

Primitive* RigidBody::createPrimitive(const PrimitiveDescriptor& d) {
    // Refusals come before anything is allocated or changed, so a null result leaves the body as
    // it was.
    if (BodyFault::refuse(BodyFault::ofPrimitive(d))) return nullptr;
    Primitive* primitive = nullptr;
    switch (d.type) {
    case PrimitiveDescriptor::GEOMETRY:
        primitive = phNew<GeometryPrimitive>(MEMCLASS_BODY, this, d.geometry, d.localTransform, d.mass,
                                             d.convex ? COLLIDABLE_CXGEOMETRIC : COLLIDABLE_GEOMETRIC);
        break;
    case PrimitiveDescriptor::SPHERE:
        primitive = phNew<SpherePrimitive>(MEMCLASS_BODY, this, d.radius, d.localTransform, d.mass);
        break;
    case PrimitiveDescriptor::HEIGHTFIELD:
        if (!d.heightfield) return nullptr;
        // Fixed before the new primitive joins the list, so setMass zeroes the mass of the earlier
        // primitives only. The plane case attaches first, so its primitive is covered as well.
        makeFixed();
        primitive = phNew<HeightfieldPrimitive>(MEMCLASS_BODY, this, d.heightfield, d.localTransform,
                                                static_cast<u8>(d.convex));
        attachPrimitive(primitive);
        return primitive;
    case PrimitiveDescriptor::PLANE:
        if (!d.plane) return nullptr;
        primitive = phNew<PlanePrimitive>(MEMCLASS_BODY, this, d.plane->normal, d.plane->distance);
        attachPrimitive(primitive);
        makeFixed();
        return primitive;
    case PrimitiveDescriptor::CALLBACK:
        if (!d.callback) return nullptr;
        primitive = phNew<UserPrimitive>(MEMCLASS_BODY, this, d.callback, d.localTransform, d.mass);
        break;
    default:
        return nullptr;
    }
    attachPrimitive(primitive);
    // One massless primitive fixes the whole body: after a sphere of mass 2, one of mass 0 brings
    // the body to 0. Adding mass 3 later does not free it, since updateMassProperties returns at
    // once for a fixed body.
    if (d.mass == 0.0f) makeFixed();
    else updateMassProperties();
    return primitive;
}

// Velocities, previous velocities and force accumulators are not copied, so the clone keeps what
// its constructor gave it.
RigidBody* RigidBody::clone() const {
    RigidBody* copy = phNew<RigidBody>(MEMCLASS_BODY);
    copy->copyEntityFields(*this);
    // The copy is in no system's lists until it is added to one.
    copy->system = nullptr;
    copy->position = position;
    copy->rotation = rotation;
    copy->inverseMass = inverseMass;
    copy->inverseInertiaBody = inverseInertiaBody;
    copy->transform = transform;
    copy->inverseInertiaWorld = inverseInertiaWorld;
    copy->previousPosition = previousPosition;
    copy->previousRotation = previousRotation;
    copy->lastStepLength = lastStepLength;
    copy->volume = volume;
    copy->mass = mass;
    copy->restitution = restitution;
    copy->friction = friction;
    copy->inertiaBody = inertiaBody;
    copy->inertiaPerUnitMass = inertiaPerUnitMass;
    // Replaces the FLT_MAX references set by the constructor, so the clone's freeze test carries
    // on from the same poses as the source's.
    copy->freezeA = freezeA;
    copy->freezeB = freezeB;
    copy->freezeRadiusSquared = freezeRadiusSquared;
    copy->transformVersion = transformVersion;
    copy->centreOfMassOffset = centreOfMassOffset;
    // Attached directly, not through createPrimitive, which would recompute the mass and shift the
    // centre of mass again on top of the copied offset. Each body gets its own primitives, as each
    // destructor deletes those in its list.
    for (Primitive* primitive : primitives) copy->attachPrimitive(primitive->clone(copy));
    return copy;
}
