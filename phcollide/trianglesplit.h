#pragma once
// The split of a triangle list in two that both bounding-volume trees use:
// by the triangles' centroids against their mean on the axis of largest
// variance.
#include <vector>

#include "base/types.h"
#include "phbase/math/vector4.h"
#include "phcollide/trianglestore.h"

namespace TriangleSplit {

// Below this depth lists are split at the mean; deeper, where the centroids
// of many triangles coincide, they are halved by position so that the depth
// stays bounded.
inline constexpr int MEAN_SPLIT_DEPTH = 32;
// No tree built or read is deeper than this.
inline constexpr int MAX_TREE_DEPTH = 128;

// Splits list (two or more triangles) into first and second; neither ends
// empty.
void split(const Vector4* vertices, const std::vector<const IndexTriangle*>& list, int depth,
           std::vector<const IndexTriangle*>& first, std::vector<const IndexTriangle*>& second);

}  // namespace TriangleSplit
