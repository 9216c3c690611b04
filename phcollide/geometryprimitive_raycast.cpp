// Ray casts against polygon geometry: through MOPP code (a long float walk
// or a short integer walk with exact tests), else through the k-DOP tree, the
// OBB tree or every triangle.
#include <cmath>
#include <vector>

#include "phbase/debugutil/timerscope.h"
#include "phcollide/collisionbody.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/kdoptree.h"
#include "phcollide/moppcode.h"
#include "phcollide/moppqueries.h"
#include "phcollide/obbtree.h"
#include "phcollide/rayquery.h"
#include "phcollide/trianglestore.h"

namespace {

// The query's segment in the primitive's space (its box is not used).
using LocalRay = RaySegment;

LocalRay localRay(const GeometryPrimitive& primitive, const RaySegment& segment) {
    LocalRay ray;
    primitive.inverseWorldTransform.transformPoint(ray.start, segment.start);
    primitive.inverseWorldTransform.transformPoint(ray.end, segment.end);
    primitive.inverseWorldTransform.rotateVector(ray.direction, segment.direction);
    ray.length = segment.length;
    return ray;
}

// The face normal the casts use: (V2 - V1) x (V0 - V1), which points to the
// side from which the corners run counter-clockwise.
Vector4 faceNormal(const phTriangleStore& g, const IndexTriangle& t) {
    const Vector4 &v0 = g.getVertex(t.indices[0]), &v1 = g.getVertex(t.indices[1]), &v2 = g.getVertex(t.indices[2]);
    return cross(v2 - v1, v0 - v1);
}

Vector4 unitOrSame(const Vector4& v) {
    const f32 len = length(v);
    return len != 0.0f ? v * (1.0f / len) : v;
}

namespace Triangle {

// The offset of the triangle's plane along the unit normal of
// (V0 - V1) x (V2 - V1) (the normal as it is at length 0): the face normal
// turned round. The indexed form, planeOffsetIndexed (indices, vertices),
// is folded into it: its one caller looks the corners up itself.
f32 planeOffset(const Vector4& v0, const Vector4& v1, const Vector4& v2) {
    return dot(unitOrSame(cross(v0 - v1, v2 - v1)), v0);
}

// Whether p lies inside the triangle, edges included: each edge seen from p
// turns the same way as the face normal n, within slack.
bool containsPoint(const Vector4& p, const phTriangleStore& g, const IndexTriangle& t, const Vector4& n, f32 slack) {
    for (int k = 0; k < 3; ++k) {
        const Vector4& a = g.getVertex(t.indices[k]);
        const Vector4& b = g.getVertex(t.indices[(k + 1) % 3]);
        if (!(dot(cross(a - p, b - p), n) >= slack)) return false;
    }
    return true;
}

}  // namespace Triangle

bool crossesPlane(f32 dS, f32 dE) { return (dS <= 0.0f && dE >= 0.0f) || (dS >= 0.0f && dE <= 0.0f); }

// The exact test of the tree paths and the all-triangle loops. snap puts
// end points within 1e-6 of the plane onto it.
bool hitsTriangle(const LocalRay& ray, const phTriangleStore& g, const IndexTriangle& t, bool snap, f32& distance,
                  Vector4& unitNormal) {
    unitNormal = unitOrSame(faceNormal(g, t));
    // Along the face normal, the other way round.
    const f32 offset = -Triangle::planeOffset(g.getVertex(t.indices[0]), g.getVertex(t.indices[1]),
                                              g.getVertex(t.indices[2]));
    f32 dS = dot(unitNormal, ray.start) - offset, dE = dot(unitNormal, ray.end) - offset;
    if (snap) {
        if (std::fabs(dS) < 1e-6f) dS = 0.0f;
        if (std::fabs(dE) < 1e-6f) dE = 0.0f;
    }
    if (!(std::fabs(dS - dE) >= 1e-6f) || !crossesPlane(dS, dE)) return false;
    distance = dS / (dS - dE) * ray.length;
    return Triangle::containsPoint(ray.pointAt(distance), g, t, unitNormal, 0.0f);
}

// One candidate list of the fallback paths: triangle indices, and whether
// they are reported (the tree paths) or -1 (the loops).
struct Candidates {
    std::vector<u32> indices;
    bool report;
    bool snap;
    bool convexLoop;
};

bool castCandidates(GeometryPrimitive& primitive, RayQuery& query, const Candidates& candidates) {
    const phTriangleStore& g = *primitive.geometry;
    LocalRay ray = localRay(primitive, query.segment);
    bool hit = false;
    for (u32 index : candidates.indices) {
        if (candidates.convexLoop && !(ray.length > 0.0f)) break;
        f32 distance;
        Vector4 normal;
        if (!hitsTriangle(ray, g, g.getTriangle(index), candidates.snap, distance, normal)) continue;
        hit = true;
        Vector4 worldNormal;
        primitive.worldTransform.rotateVector(worldNormal, normal);
        if (primitive.addRayHit(query, distance, worldNormal, candidates.report ? static_cast<i32>(index) : -1))
            ray = localRay(primitive, query.segment);
        if (query.stopAtFirstHit) return true;
    }
    return hit;
}

// The segment against a box centred on its frame's origin: first the
// segment's bounding box, then the slabs.
bool segmentMeetsBox(const Vector4& s, const Vector4& e, const Vector4& half) {
    for (int k = 0; k < 3; ++k)
        if (std::fmin(s[k], e[k]) > half[k] || std::fmax(s[k], e[k]) < -half[k]) return false;
    f32 enter = 0.0f, exit = 1.0f;
    for (int k = 0; k < 3; ++k) {
        const f32 d = e[k] - s[k];
        if (std::fabs(d) < 0.0001f) {
            if (s[k] < -half[k] || s[k] > half[k]) return false;
            continue;
        }
        const f32 inverse = 1.0f / d;
        f32 t1 = (-half[k] - s[k]) * inverse, t2 = (half[k] - s[k]) * inverse;
        if (t1 > t2) std::swap(t1, t2);
        enter = std::fmax(enter, t1);
        exit = std::fmin(exit, t2);
        if (enter > exit) return false;
    }
    return true;
}

}  // namespace

namespace OrientedBoxTree {

// Appends the leaf triangles whose boxes the segment meets; both children
// of a node are always walked.
bool castRay(const ObbTreeNode* node, const Vector4& start, const Vector4& end, const phTriangleStore& geometry,
             std::vector<u32>& candidates) {
    if (!node) return false;
    Transform inverse;
    node->obb.transform.getInverse(inverse);
    Vector4 s, e;
    inverse.transformPoint(s, start);
    inverse.transformPoint(e, end);
    if (!segmentMeetsBox(s, e, node->obb.halfExtents)) return false;
    if (!node->first && !node->second) {
        if (!node->triangle) return false;
        candidates.push_back(static_cast<u32>(node->triangle - geometry.getTriangles()));
        return true;
    }
    const bool first = castRay(node->first, start, end, geometry, candidates);
    const bool second = castRay(node->second, start, end, geometry, candidates);
    return first || second;
}

}  // namespace OrientedBoxTree

namespace {

bool longMoppCast(GeometryPrimitive& primitive, RayQuery& query, const LocalRay& ray) {
    static Monitor* s_timer = nullptr;
    TimerScope timer("/Timer/Functions/Mopp Long Raycast", &s_timer);
    MoppRayHit result;
    if (!MoppRayQuery::castRay(*primitive.geometry, *primitive.mopp, ray.start, ray.end, result)) return false;
    Vector4 worldNormal;
    primitive.worldTransform.rotateVector(worldNormal, unitOrSame(result.normal));
    primitive.addRayHit(query, result.fraction * query.segment.length, worldNormal, static_cast<i32>(result.primitiveId));
    return true;
}

bool shortMoppCast(GeometryPrimitive& primitive, RayQuery& query, const LocalRay& ray) {
    static Monitor* s_timer = nullptr;
    TimerScope timer("/Timer/Functions/Mopp Short Raycast", &s_timer);
    MoppHitEntry buffer[128];
    PhysicsArray<MoppHitEntry> candidates(buffer, 128);
    MoppSegmentQuery::collect(*primitive.mopp, ray.start, ray.end, 0.0f, candidates);
    const phTriangleStore& g = *primitive.geometry;
    const f32 castLength = query.segment.length;
    bool hit = false;
    for (const MoppHitEntry& candidate : candidates) {
        if (candidate.primitiveId >= g.getTriangleCount()) continue;
        const IndexTriangle& t = g.getTriangle(candidate.primitiveId);
        const Vector4 n = faceNormal(g, t);
        const f32 onPlane = dot(n, g.getVertex(t.indices[0]));
        const f32 dS = dot(n, ray.start) - onPlane, dE = dot(n, ray.end) - onPlane;
        if (!(std::fabs(dS - dE) >= 1e-6f) || !crossesPlane(dS, dE)) continue;
        const f32 along = dS / (dS - dE);
        const Vector4 p = ray.start * (1.0f - along) + ray.end * along;
        if (!Triangle::containsPoint(p, g, t, n, -0.0001f * dot(n, n))) continue;
        hit = true;
        Vector4 worldNormal;
        primitive.worldTransform.rotateVector(worldNormal, unitOrSame(n));
        primitive.addRayHit(query, along * castLength, worldNormal, static_cast<i32>(candidate.primitiveId));
    }
    return hit;
}

// Twice the shape tolerance of the body's world.
f32 longCastThreshold(const GeometryPrimitive& primitive) {
    return 2.0f * (primitive.body ? primitive.body->getShapeTolerance() : CollisionBody::DEFAULT_SHAPE_TOLERANCE);
}

}  // namespace

bool GeometryPrimitive::castRay(RayQuery& query) {
    updateWorldTransform();
    const LocalRay ray = localRay(*this, query.segment);
    if (mopp) {
        const bool longCast = query.castMode == RayQuery::CAST_LONG ||
                              (query.castMode == RayQuery::CAST_BY_LENGTH &&
                               longCastThreshold(*this) < query.firstSegmentLength);
        return longCast ? longMoppCast(*this, query, ray) : shortMoppCast(*this, query, ray);
    }
    const bool fixed = body && body->isFixed();
    const u32 count = geometry->getTriangleCount();
    Candidates candidates{{}, true, false, false};
    const bool useKdop = kdop && fixed && (typeCode == COLLIDABLE_GEOMETRIC || count >= 50);
    if (useKdop) {
        const KdopRay kdopRay{{ray.start.x, ray.start.y, ray.start.z}, ray.length, {ray.direction.x, ray.direction.y, ray.direction.z}};
        std::vector<const IndexTriangle*> found;
        if (!KdopTree::queryWith(kdopRay, found, kdop->root)) return false;
        for (const IndexTriangle* t : found) candidates.indices.push_back(static_cast<u32>(t - geometry->getTriangles()));
    } else if (typeCode == COLLIDABLE_GEOMETRIC && obbTree) {
        if (!OrientedBoxTree::castRay(obbTree->root, ray.start, ray.end, *geometry, candidates.indices)) return false;
    } else {
        candidates = Candidates{std::vector<u32>(count), false, true, typeCode == COLLIDABLE_CXGEOMETRIC};
        for (u32 i = 0; i < count; ++i) candidates.indices[i] = i;
    }
    return castCandidates(*this, query, candidates);
}
