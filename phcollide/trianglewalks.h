#pragma once
// The bounding-volume walks that narrow triangle geometry to candidate
// triangles: an oriented box against an OBB tree, and two triangle
// geometries against each other (two OBB trees, MOPP code against an OBB
// tree, a k-DOP tree against an OBB tree). Triangles are named by reference
// into their geometry's triangle array, MOPP hits by index.
#include <vector>

#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/math/transform.h"
#include "phbase/math/vector4.h"
#include "phcollide/mopphitentry.h"
#include "phcollide/trianglestore.h"

class BvTreeNode;
class MoppCode;
class ObbTreeNode;

using TriangleRefList = std::vector<const IndexTriangle*>;

namespace CollisionAgents {

// The triangles of the tree under node that a box may touch. The box is
// centred on its frame's origin and aligned with its axes; transform places
// node's box in that frame.
void obbTreeBoxQuery(const Vector4& boxHalfExtents, const ObbTreeNode* node, const Transform& transform,
                     TriangleRefList& out, f32 tolerance);

// Candidate triangle pairs of two geometries, appended pairwise: entry i of
// the first list goes with entry i of the second.
//
// Two OBB trees; relative places the second root's box in the first root's.
void obbTreePairWalk(const ObbTreeNode* first, const ObbTreeNode* second, const Transform& relative,
                     TriangleRefList& outFirst, TriangleRefList& outSecond, f32 tolerance);
// MOPP code of the first geometry against the OBB tree of the second;
// transform places node's box in the first geometry's frame.
void moppObbTreeWalk(const MoppCode& code, const ObbTreeNode* node, const Transform& transform,
                     PhysicsArray<MoppHitEntry>& outHits, TriangleRefList& outSecond, f32 tolerance);
// The k-DOP tree of the first geometry against the OBB tree of the second;
// transform places the second geometry in the first's frame.
void kdopObbTreeWalk(const BvTreeNode* kdopNode, const ObbTreeNode* obbNode, const Transform& transform,
                     TriangleRefList& outFirst, TriangleRefList& outSecond, f32 tolerance);

}  // namespace CollisionAgents
