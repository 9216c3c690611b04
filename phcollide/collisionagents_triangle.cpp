// Agents whose one side, or both, is a set of triangles.
#include "phcollide/collisionagents.h"

namespace CollisionAgents {

// PLACEHOLDER (triangle-geometry agents, a later issue): until then these
// pairs find nothing.
void geometryGeometry(CollisionDetector&, Primitive*, Primitive*, AgentOutput&) {}
// PLACEHOLDER (triangle-geometry agents, a later issue)
void convexGeometry(CollisionDetector&, Primitive*, Primitive*, AgentOutput&) {}
// PLACEHOLDER (triangle-geometry agents, a later issue)
void sphereGeometry(CollisionDetector&, Primitive*, Primitive*, AgentOutput&) {}
// PLACEHOLDER (triangle-geometry agents, a later issue)
void convexHeightfieldTriangles(CollisionDetector&, Primitive*, Primitive*, AgentOutput&) {}

}  // namespace CollisionAgents
