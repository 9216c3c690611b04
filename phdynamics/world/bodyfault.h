#pragma once
// What makes a body, or what it is made from, impossible to simulate: the
// reason as one line of text, or null when it is sound. The body operations
// that take these values refuse a faulty one with a warning and change
// nothing, so that a bad value never becomes a body that falls through the
// world or flies off it.
#include "base/types.h"
#include "phbase/math/quaternion.h"
#include "phbase/math/vector4.h"

struct PrimitiveDescriptor;
class RigidBody;

namespace BodyFault {

// Above this a body turns more than three full turns in a step of 1/50 s,
// which no contact can follow; nothing the game simulates spins near it (its
// wheels are rays, not bodies).
constexpr f32 kMaxAngularSpeed = 1000.0f;
// Above this a body crosses a kilometre in a step of 1/10 s; nothing the
// game simulates comes near it.
constexpr f32 kMaxLinearSpeed = 10000.0f;

// A mass is sound when finite and not negative (0 makes the body fixed).
const char* ofMass(f32 mass);
// A pose is sound when every number is finite and the rotation is not zero.
const char* ofPose(const Vector4& position, const Quaternion& rotation);
const char* ofVelocities(const Vector4& linear, const Vector4& angular);
// A body about to be simulated: at least one collision primitive, then its
// pose and its velocities.
const char* ofBody(const RigidBody& body);
// The mass, the placement and the shape: a sphere's radius above 0, a
// plane's normal not zero, a geometry with vertices, all finite, and for a
// body with mass a geometry that does not lie on one line (a point or a
// line has no inertia to turn with).
const char* ofPrimitive(const PrimitiveDescriptor& descriptor);

// Writes the reason as a physics library warning; answers whether there
// was one.
bool refuse(const char* reason);

}  // namespace BodyFault
