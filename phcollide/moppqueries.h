#pragma once
// The query machines that walk MOPP code: every triangle a box, a sphere or
// a thick segment may touch, whether any triangle may touch a box, and the
// nearest triangle a segment hits. All points are in the geometry's space.
// The machines trust nothing in the code: every read stays inside it, an
// instruction no machine runs ends its branch, and a walk visits no
// instruction more often than the code has bytes.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/math/transform.h"
#include "phbase/math/vector4.h"
#include "phcollide/mopphitentry.h"

class MoppCode;
class phTriangleStore;

// The long ray cast's result.
struct MoppRayHit {
    u32 primitiveId = 0;
    f32 fraction = 3.4028235e38f;
    Vector4 hitPoint;
    // The triangle's normal, not normalised.
    Vector4 normal;
};

namespace MoppObbQuery {
// transform places the box (rotation columns, then its centre).
void collect(const MoppCode& code, const Transform& transform, const Vector4& halfExtents, f32 tolerance,
             PhysicsArray<MoppHitEntry>& hits);
bool anyHit(const MoppCode& code, const Transform& transform, const Vector4& halfExtents, f32 tolerance);
}  // namespace MoppObbQuery

namespace MoppSphereQuery {
// sphere: centre x, y, z and radius.
void collect(const MoppCode& code, const f32 sphere[4], PhysicsArray<MoppHitEntry>& hits);
}  // namespace MoppSphereQuery

namespace MoppSegmentQuery {
void collect(const MoppCode& code, const Vector4& from, const Vector4& to, f32 radius,
             PhysicsArray<MoppHitEntry>& hits);
}  // namespace MoppSegmentQuery

namespace MoppRayQuery {
// The nearest triangle of geometry the segment crosses strictly; result is
// reset first. Leaves naming a triangle the geometry lacks are skipped.
bool castRay(const phTriangleStore& geometry, const MoppCode& code, const Vector4& from, const Vector4& to,
             MoppRayHit& result);
}  // namespace MoppRayQuery
