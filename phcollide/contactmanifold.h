#pragma once
// The small set of contacts a pair keeps from step to step. After an agent
// has appended a pair's new contact to the output list, the update refreshes
// the pair's stored contacts with the current placements, drops those that
// drifted apart, emits the others as further records of the same pair and
// decides whether the new contact is stored too.
//
// The documented update adds no record but the stored contacts. A convex
// shape lying on a face touches along all of it, where the stored contacts
// gain one point a step: for its first steps a box set down flat stood on
// one corner, so it rocked, slid on as if without friction and toppled the
// boxes stacked on it. Here, against a plane or another convex shape, every
// vertex of a convex shape that lies within the tolerance of the other (or
// inside it) is therefore a record of the pair as well, found afresh each
// step and not stored. Between two convex shapes the measured and stored
// contacts that those vertices surround (seen along the normal) are left
// out: a box lying on a face stands on its corners alone.
#include <vector>

#include "base/types.h"
#include "phcollide/contactlist.h"
#include "phcollide/simplexsolver.h"
#include "phcollide/support.h"

class GeometryPrimitive;
class PlanePrimitive;

namespace ContactManifold {

// Two convex polygon primitives. The new contact joins when the simplex the
// distance iteration ended with shows a face or an edge of one shape in
// contact (see the join rule in the source); a stored contact closer than
// four tolerances to the new one also keeps it out.
void updateConvex(const PolygonHandle& a, const PolygonHandle& b, const SimplexCache& simplex,
                  std::vector<ContactPoint>& stored, ContactListVector& out, f32 tolerance);
// A plane against polygon geometry (the plane is the record's first side)
// and a convex polygon primitive against a plane: stored contacts are kept
// while their point on the polygon lies less than tolerance above the plane;
// the new contact is always eligible.
void updatePlaneGeometry(GeometryPrimitive& geometry, PlanePrimitive& plane, std::vector<ContactPoint>& stored,
                         ContactListVector& out, f32 tolerance);
void updatePlaneConvex(const PolygonHandle& handle, PlanePrimitive& plane, std::vector<ContactPoint>& stored,
                       ContactListVector& out, f32 tolerance);

// Whether the simplex of a converged convex measurement lets its contact
// join the stored ones.
bool simplexJoins(const SimplexCache& simplex);

}  // namespace ContactManifold
