#pragma once
// The separating-axis test of two oriented boxes.
#include "base/types.h"
#include "phbase/math/transform.h"
#include "phbase/math/vector4.h"

namespace ObbOverlap {

// relative places box B in box A's frame; each box is centred on its frame's
// origin with the given half extents, both widened by tolerance. True when
// an axis separates them (touching boxes are not separated).
bool disjointRelative(const Transform& relative, const Vector4& halfA, const Vector4& halfB, f32 tolerance);
// The same for box A's frame seen from the world (worldToA) and box B placed
// in the world by placementB then boxB, composed in that order.
bool disjointPlaced(const Transform& worldToA, const Transform& placementB, const Transform& boxB,
                    const Vector4& halfA, const Vector4& halfB, f32 tolerance);
// The same for two boxes placed in one frame; relativeOut gets B in A's frame.
// No step of the game uses this; tests do.
bool disjoint(const Transform& a, const Transform& b, Transform& relativeOut, const Vector4& halfA,
              const Vector4& halfB, f32 tolerance);

}  // namespace ObbOverlap
