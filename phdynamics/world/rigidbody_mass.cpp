// Mass properties of a rigid body.
#include <cmath>

#include "phcollide/primitive.h"
#include "phdynamics/world/bodyfault.h"
#include "phdynamics/world/rigidbody.h"

namespace {

bool allFinite(const Matrix3& m) {
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if (!std::isfinite(m.at(r, c))) return false;
    return true;
}

f32 finiteOrZero(f32 v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

bool RigidBody::setMass(f32 m) {
    // The documented rule makes a body fixed for a mass that is not a
    // number and takes a negative one as it stands (a body that an impulse
    // pushes the wrong way); here both are refused like any other mass that
    // is not finite or below 0, the same as a primitive's.
    if (BodyFault::refuse(BodyFault::ofMass(m))) return false;
    if (mass == 0.0f || std::isnan(mass)) return true;
    const f32 ratio = m / mass;
    if (m == 0.0f) {
        // A fixed body: mass 0, no response to impulses.
        mass = 0.0f;
        inverseMass = 0.0f;
        flags = (flags | FLAG_FIXED) & ~FLAG_ACTIVE;
        inverseInertiaBody.setZero();
        for (Primitive* primitive : primitives) primitive->mass = 0.0f;
    } else {
        mass = m;
        inverseMass = 1.0f / m;
        for (Primitive* primitive : primitives) primitive->mass *= ratio;
        for (int c = 0; c < 3; ++c) inertiaBody.col[c] = inertiaPerUnitMass.col[c] * m;
        if (inertiaBody.trace() != 0.0f) updateInverseInertia(false);
    }
    updateWorldInverseInertia();
    return true;
}

void RigidBody::updateInverseInertia(bool fullInverse) {
    const Matrix3& t = inertiaBody;
    if (!fullInverse && (t.at(0, 0) == 0.0f || t.at(1, 1) == 0.0f || t.at(2, 2) == 0.0f)) {
        // No rotation about an axis without inertia.
        inverseInertiaBody.setDiagonal(finiteOrZero(1.0f / t.at(0, 0)), finiteOrZero(1.0f / t.at(1, 1)),
                                       finiteOrZero(1.0f / t.at(2, 2)));
        return;
    }
    t.getInverse(inverseInertiaBody);
    if (!allFinite(inverseInertiaBody)) {
        inertiaBody.setIdentity();
        inverseInertiaBody.setIdentity();
    }
}

void RigidBody::setInertiaTensor(const Matrix3& tensor) { storeInertiaTensor(tensor, false); }

void RigidBody::setInertiaTensorFullInverse(const Matrix3& tensor) { storeInertiaTensor(tensor, true); }

void RigidBody::storeInertiaTensor(const Matrix3& tensor, bool fullInverse) {
    if (mass == 0.0f) return;
    inertiaBody = tensor;
    updateInverseInertia(fullInverse);
    const f32 perUnit = 1.0f / mass;
    for (int c = 0; c < 3; ++c) inertiaPerUnitMass.col[c] = inertiaBody.col[c] * perUnit;
    updateTransform();
}

void RigidBody::updateMassProperties() {
    if (isFixed()) return;
    // First pass: mass, volume and centre, in body axes.
    f32 total = 0.0f, totalVolume = 0.0f;
    Vector4 weighted;
    for (Primitive* primitive : primitives) {
        Vector4 centre;
        Matrix3 inertia;
        f32 primitiveVolume;
        if (!primitive->getMassProperties(centre, inertia, primitiveVolume)) continue;
        primitive->localTransform.transformPointInPlace(centre);
        total += primitive->mass;
        totalVolume += primitiveVolume;
        weighted += centre * primitive->mass;
    }
    // Without any mass to sum the body keeps the mass data it has.
    if (!(total > 0.0f) || !std::isfinite(total)) return;
    mass = total;
    inverseMass = 1.0f / total;
    volume = totalVolume;
    const Vector4 centre = weighted * inverseMass;

    // Second pass: inertia about the new centre (parallel axes).
    Matrix3 sum = kZeroMatrix3;
    for (Primitive* primitive : primitives) {
        Vector4 c;
        Matrix3 inertia;
        f32 primitiveVolume;
        if (!primitive->getMassProperties(c, inertia, primitiveVolume)) continue;
        primitive->localTransform.transformPointInPlace(c);
        primitive->localTransform.rotateMatrix3InPlace(inertia);
        Matrix3 rt;
        primitive->localTransform.getRotation(rt);
        rt.transpose();
        inertia.mul(inertia, rt);
        const Vector4 d = c - centre;
        const f32 m = primitive->mass;
        const f32 d2 = lengthSquared(d);
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                sum.at(row, col) += inertia.at(row, col) + m * ((row == col ? d2 : 0.0f) - d[row] * d[col]);
    }

    // The centre of mass becomes the body's origin.
    const f32 shift[3] = {-centre.x, -centre.y, -centre.z};
    for (Primitive* primitive : primitives) primitive->translateLocal(shift);
    centreOfMassOffset += centre;
    setInertiaTensor(sum);
}

void RigidBody::shiftCentreOfMass(const f32 offset[3]) {
    f32 reference[3];
    Quaternion q;
    getPositionAndRotation(reference, q);
    const f32 shift[3] = {-offset[0], -offset[1], -offset[2]};
    for (Primitive* primitive : primitives) primitive->translateLocal(shift);
    centreOfMassOffset += Vector4::fromArray(offset);
    setPositionAndRotation(reference, q);
}
