#include "phcollide/penetrationdepth.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "phbase/math/transformlanes.h"
#include "phcollide/contactcore.h"
#include "phcollide/contactfill.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/planeprimitive.h"
#include "phcollide/polygondirections.h"
#include "phcollide/primitive.h"
#include "phcollide/sphereprimitive.h"
#include "phcollide/trianglestore.h"

namespace {

using ContactFill::normalisedOrZero;
using PenetrationDepth::MAX_POINTS;

// How far apart two unit directions taken as one may point: the sine of
// the angle whose cosine is the 0.9999 that makes two directions one.
constexpr f32 kSameDirectionSpread = 0.0142f;

// A bounded convex shape in world coordinates: points with a radius around
// them (a sphere is one point), its face normals and its edge directions,
// each direction once; and a ball inside it.
struct ConvexSide {
    std::vector<Vector4> points;
    // The points four to a block.
    std::vector<PointBlock> blocks;
    f32 radius = 0.0f;
    std::vector<Vector4> normals;
    std::vector<Vector4> edges;
    // The edge directions four to a block.
    std::vector<PointBlock> edgeBlocks;
    // The ball: the shape reaches at least inner past centre along every
    // direction. reach is how far the points lie from centre at most.
    Vector4 centre;
    f32 inner = 0.0f;
    f32 reach = 0.0f;

    // Empty, keeping the storage: the sides are reused from measure to
    // measure.
    void clear() {
        points.clear();
        blocks.clear();
        radius = 0.0f;
        normals.clear();
        edges.clear();
        edgeBlocks.clear();
    }
    // Made once the points are in place.
    void makeBlocks() {
        for (size_t i = 0; i < points.size(); i += 4) blocks.push_back(pointBlock(points.data(), points.size(), i));
        for (size_t i = 0; i < edges.size(); i += 4) edgeBlocks.push_back(pointBlock(edges.data(), edges.size(), i));
    }
    void interval(const Vector4& axis, f32& low, f32& high) const {
        // Four projections at a time, each lane as dot() makes it. A
        // projection that is not a number is passed over, as in scanInterval.
        const Lanes ax = splat(axis.x), ay = splat(axis.y), az = splat(axis.z);
        Lanes lows = splat(FLT_MAX), highs = splat(-FLT_MAX);
        for (const PointBlock& block : blocks) {
            const Lanes s = block.x * ax + block.y * ay + block.z * az;
            lows = s < lows ? s : lows;
            highs = s > highs ? s : highs;
        }
        low = -greatestLane(-lows)[0];
        high = greatestLane(highs)[0];
        // Equal numbers have the same bits but for a zero's sign, which the
        // lanes would not choose as the scan does.
        if (low == 0.0f || high == 0.0f) scanInterval(axis, low, high);
        low -= radius;
        high += radius;
    }
    // The least and greatest projection, the first of equal ones.
    void scanInterval(const Vector4& axis, f32& low, f32& high) const {
        low = FLT_MAX;
        high = -FLT_MAX;
        for (const Vector4& p : points) {
            const f32 s = dot(p, axis);
            low = s < low ? s : low;
            high = s > high ? s : high;
        }
    }
    // The ball of a closed convex surface: each face normal, either way
    // round, stands for a face within kSameDirectionSpread of it, and the
    // shape reaches past centre along each as far as its farthest point.
    void findBall() {
        centre = kZeroVector;
        for (const Vector4& p : points) centre += p;
        centre = centre * (1.0f / static_cast<f32>(points.size()));
        reach = 0.0f;
        for (const Vector4& p : points) reach = std::fmax(reach, lengthSquared(p - centre));
        reach = std::sqrt(reach);
        if (radius > 0.0f || normals.empty()) {
            inner = radius;
            return;
        }
        inner = FLT_MAX;
        for (const Vector4& n : normals) {
            f32 low, high;
            interval(n, low, high);
            const f32 at = dot(centre, n);
            inner = std::fmin(inner, std::fmin(high - at, at - low));
        }
        inner = std::fmax(0.0f, inner - kSameDirectionSpread * reach);
    }
    // The point of the shape farthest along -axis.
    Vector4 deepest(const Vector4& axis) const {
        Vector4 best = points[0];
        for (const Vector4& p : points)
            if (dot(p, axis) < dot(best, axis)) best = p;
        return best - axis * radius;
    }
};

// A solid bounded by one face: a plane's inside or the space behind a
// triangle of a mesh.
struct HalfSpace {
    Vector4 normal;
    f32 offset;
};

bool convexSide(Primitive* primitive, ConvexSide& side) {
    primitive->updateWorldTransform();
    if (primitive->typeCode == COLLIDABLE_CXIMPLICIT) {
        side.points.push_back(primitive->worldTransform.getTranslation());
        side.radius = static_cast<SpherePrimitive*>(primitive)->radius;
        side.makeBlocks();
        side.findBall();
        return true;
    }
    if (primitive->typeCode != COLLIDABLE_CXGEOMETRIC) return false;
    GeometryPrimitive* geometry = static_cast<GeometryPrimitive*>(primitive);
    const phTriangleStore* store = geometry->geometry;
    const u32 count = store->getVertexCount();
    if (count == 0) return false;
    side.points.resize(count);
    const TransformLanes world(geometry->worldTransform);
    for (u32 i = 0; i < count; ++i) side.points[i] = world.place(store->getVertex(i));
    const PolygonDirections::Set& directions = PolygonDirections::of(*store);
    for (const IndexTriangle& tri : directions.faces) {
        const Vector4& p0 = side.points[tri.indices[0]];
        side.normals.push_back(normalisedOrZero(cross(side.points[tri.indices[1]] - p0, side.points[tri.indices[2]] - p0)));
    }
    for (const PolygonDirections::Edge& edge : directions.edges)
        side.edges.push_back(normalisedOrZero(side.points[edge.to] - side.points[edge.from]));
    side.makeBlocks();
    side.findBall();
    return true;
}

// A polygon shape's side, kept for the rest of the detection pass: a body
// meets several others, and its side depends on nothing but its geometry
// and where it stands.
struct CachedSide {
    const Primitive* primitive = nullptr;
    const phTriangleStore* store = nullptr;
    u32 pass = 0;
    Transform placement;
    bool convex = false;
    ConvexSide side;
};

constexpr int kCachedSideBits = 7;
constexpr size_t kCachedSides = size_t{1} << kCachedSideBits;
thread_local u32 t_pass = 1;
thread_local CachedSide t_sides[kCachedSides];

// Primitives lie a fixed size apart in memory: the address is mixed so that
// they spread over the whole cache.
size_t slotOf(const Primitive* primitive) {
    const std::uint64_t mixed = reinterpret_cast<std::uintptr_t>(primitive) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(mixed >> (64 - kCachedSideBits));
}

bool samePlacement(const Transform& a, const Transform& b) { return std::memcmp(&a, &b, sizeof(Transform)) == 0; }

// The side of primitive, or null when it has none; scratch holds it when
// the cache does not (round shapes are quicker made than looked up), or
// when its cache entry holds busy, the other side of the same measure.
const ConvexSide* sideOf(Primitive* primitive, ConvexSide& scratch, const ConvexSide* busy) {
    primitive->updateWorldTransform();
    if (primitive->typeCode == COLLIDABLE_CXGEOMETRIC) {
        const phTriangleStore* store = static_cast<GeometryPrimitive*>(primitive)->geometry;
        CachedSide& entry = t_sides[slotOf(primitive)];
        if (&entry.side != busy) {
            if (entry.primitive != primitive || entry.store != store || entry.pass != t_pass ||
                !samePlacement(entry.placement, primitive->worldTransform)) {
                entry.side.clear();
                entry.convex = convexSide(primitive, entry.side);
                entry.primitive = primitive;
                entry.store = store;
                entry.pass = t_pass;
                entry.placement = primitive->worldTransform;
            }
            return entry.convex ? &entry.side : nullptr;
        }
    }
    scratch.clear();
    return convexSide(primitive, scratch) ? &scratch : nullptr;
}

bool halfSpace(Primitive* primitive, const Vector4* triangle, HalfSpace& space) {
    if (triangle) {
        space.normal = normalisedOrZero(cross(triangle[1] - triangle[0], triangle[2] - triangle[0]));
        space.offset = dot(space.normal, triangle[0]);
        return lengthSquared(space.normal) > 0.5f;
    }
    if (primitive->typeCode != COLLIDABLE_IMPLICIT) return false;
    PlanePrimitive* plane = static_cast<PlanePrimitive*>(primitive);
    plane->updateWorldTransform();
    plane->worldTransform.rotateVector(space.normal, plane->normal);
    space.offset = plane->distance + dot(space.normal, plane->worldTransform.getTranslation());
    return true;
}

// Contacts for the points of side that lie below level along normal, the
// deepest first: a face resting in the other shape gets a contact at each
// of its corners, so that the push lifts it without tipping it.
int deepPoints(const ConvexSide& side, const Vector4& normal, f32 level, ContactPoint out[MAX_POINTS]) {
    int count = 0;
    auto add = [&](const Vector4& p, f32 depth) {
        int at = count < MAX_POINTS ? count++ : MAX_POINTS;
        while (at > 0 && -out[at - 1].distance < depth) {
            if (at < MAX_POINTS) out[at] = out[at - 1];
            --at;
        }
        if (at == MAX_POINTS) return;
        ContactFill::write(out[at], normal, p + normal * (0.5f * depth), p, p + normal * depth, -depth);
    };
    if (side.radius > 0.0f) {
        const Vector4 p = side.deepest(normal);
        const f32 depth = level - dot(p, normal);
        if (depth > 0.0f) add(p, depth);
        return count;
    }
    // Four depths at a time, each lane as level - dot(p, normal) makes it:
    // the deep points of a block come from its compare mask, in index order.
    const Lanes nx = splat(normal.x), ny = splat(normal.y), nz = splat(normal.z);
    const size_t pointCount = side.points.size();
    for (size_t b = 0; b < side.blocks.size(); ++b) {
        const PointBlock& block = side.blocks[b];
        const Lanes depths = splat(level) - (block.x * nx + block.y * ny + block.z * nz);
        const size_t real = pointCount - 4 * b;  // the lanes past the last point are left out
        u32 deep = laneBits(depths > splat(0.0f)) & (real < 4 ? (1u << real) - 1u : 15u);
        for (; deep != 0; deep &= deep - 1) {
            const int lane = std::countr_zero(deep);
            add(side.points[4 * b + static_cast<size_t>(lane)], depths[lane]);
        }
    }
    return count;
}

// The axes across edge and each of the four edges of block, one vector per
// coordinate, each lane as normalisedOrZero(cross(edge, other)) makes it:
// four square roots and divisions at once.
PointBlock crossAxes(const Vector4& edge, const PointBlock& block) {
    const Lanes ex = splat(edge.x), ey = splat(edge.y), ez = splat(edge.z);
    const Lanes x = ey * block.z - ez * block.y;
    const Lanes y = ez * block.x - ex * block.z;
    const Lanes z = ex * block.y - ey * block.x;
    const Lanes len = sqrtLanes(x * x + y * y + z * z);
    const LaneMask nonZero = len != splat(0.0f);
    const Lanes scale = splat(1.0f) / len;
    return {pickLanes(nonZero, x * scale, x), pickLanes(nonZero, y * scale, y), pickLanes(nonZero, z * scale, z)};
}

// Separating-axis test over the axes of both shapes: the axis of least
// overlap, with a's direction along it, and how far b reaches along it.
bool leastOverlap(const ConvexSide& a, const ConvexSide& b, Vector4& direction, f32& level) {
    f32 best = FLT_MAX;
    // The balls inside the shapes overlap by at least this along an axis
    // (less its projection of the centres' offset), so neither can the
    // shapes: an axis where that is not below the least overlap so far can
    // neither part them nor overlap less, and its intervals are not made.
    // The margin covers the rounding of the intervals.
    const Vector4 offset = a.centre - b.centre;
    const f32 balls = a.inner + b.inner;
    const f32 margin = 1e-5f * (1.0f + length(a.centre) + a.reach + a.radius + length(b.centre) + b.reach + b.radius);
    // False when the shapes are apart along the axis.
    auto overlaps = [&](const Vector4& axis) {
        if (balls - std::fabs(dot(offset, axis)) - margin >= best) return true;
        f32 lowA, highA, lowB, highB;
        a.interval(axis, lowA, highA);
        b.interval(axis, lowB, highB);
        const f32 up = highB - lowA;
        const f32 down = highA - lowB;
        if (!(up > 0.0f) || !(down > 0.0f)) return false;
        if (up < best) best = up, direction = axis, level = highB;
        if (down < best) best = down, direction = -axis, level = -lowB;
        return true;
    };
    for (const ConvexSide* side : {&a, &b})
        for (const Vector4& axis : side->normals)
            if (!overlaps(axis)) return false;
    // Across an edge of each: two boxes crossing edge on edge overlap by
    // little along that axis and by much along every face normal, and a
    // pair measured on the face normals alone was thrown apart at 1 m/s by
    // a depth of 15 cm when it barely touched.
    for (const Vector4& ea : a.edges)
        for (size_t block = 0; block < b.edgeBlocks.size(); ++block) {
            const PointBlock axes = crossAxes(ea, b.edgeBlocks[block]);
            const size_t real = b.edges.size() - 4 * block;  // the lanes past the last edge are left out
            u32 usable = laneBits(axes.x * axes.x + axes.y * axes.y + axes.z * axes.z > splat(0.5f)) &
                         (real < 4 ? (1u << real) - 1u : 15u);
            for (; usable != 0; usable &= usable - 1) {
                const int lane = std::countr_zero(usable);
                if (!overlaps(Vector4(axes.x[lane], axes.y[lane], axes.z[lane]))) return false;
            }
        }
    // Round shapes add the line from their centre to the other's nearest point.
    for (const ConvexSide* round : {&a, &b}) {
        if (round->radius <= 0.0f) continue;
        const ConvexSide& other = round == &a ? b : a;
        const Vector4& centre = round->points[0];
        Vector4 nearest = other.points[0];
        for (const Vector4& p : other.points)
            if (lengthSquared(p - centre) < lengthSquared(nearest - centre)) nearest = p;
        const Vector4 axis = normalisedOrZero(centre - nearest);
        if (lengthSquared(axis) > 0.5f && !overlaps(axis)) return false;
    }
    return best != FLT_MAX;
}

// The axis of both shapes' axes along which they lie farthest apart, with
// a's direction along it (pointing from b towards a), and that gap; false
// when no axis parts them.
bool widestGap(const ConvexSide& a, const ConvexSide& b, Vector4& direction, f32& gap) {
    gap = 0.0f;
    auto measure = [&](const Vector4& axis) {
        f32 lowA, highA, lowB, highB;
        a.interval(axis, lowA, highA);
        b.interval(axis, lowB, highB);
        if (lowA - highB > gap) gap = lowA - highB, direction = axis;
        if (lowB - highA > gap) gap = lowB - highA, direction = -axis;
    };
    for (const ConvexSide* side : {&a, &b})
        for (const Vector4& axis : side->normals) measure(axis);
    for (const Vector4& ea : a.edges)
        for (const Vector4& eb : b.edges) {
            const Vector4 axis = normalisedOrZero(cross(ea, eb));
            if (lengthSquared(axis) > 0.5f) measure(axis);
        }
    return gap > 0.0f;
}

}  // namespace

namespace PenetrationDepth {

f32 separation(Primitive* a, Primitive* b, ContactPoint& out) {
    thread_local ConvexSide scratchA, scratchB;
    if (a->typeCode != COLLIDABLE_CXGEOMETRIC || b->typeCode != COLLIDABLE_CXGEOMETRIC) return ContactCore::OVERLAP;
    const ConvexSide* sideA = sideOf(a, scratchA, nullptr);
    const ConvexSide* sideB = sideA ? sideOf(b, scratchB, sideA) : nullptr;
    Vector4 normal;
    f32 gap = 0.0f;
    if (!sideB || !widestGap(*sideA, *sideB, normal, gap)) return ContactCore::OVERLAP;
    // The witness points: a's point nearest b along the axis, and that point
    // moved across the gap; each in its primitive's frame.
    const Vector4 onA = sideA->deepest(normal);
    const Vector4 onB = onA - normal * gap;
    Vector4 localA, localB;
    a->inverseWorldTransform.transformPoint(localA, onA);
    b->inverseWorldTransform.transformPoint(localB, onB);
    if (!ContactFill::isFinite(localA) || !ContactFill::isFinite(localB)) return ContactCore::NOT_MEASURED;
    return ContactFill::write(out, normal, onA - normal * (0.5f * gap), localA, localB, gap);
}

int measure(Primitive* a, Primitive* b, ContactPoint points[MAX_POINTS], const Vector4* triangle) {
    thread_local ConvexSide scratchA, scratchB;
    HalfSpace space;
    if (const ConvexSide* foundA = sideOf(a, scratchA, nullptr)) {
        const ConvexSide& sideA = *foundA;
        if (halfSpace(b, triangle, space)) {
            // Mesh windings differ: a triangle faces the shape's centre.
            Vector4 centre;
            for (const Vector4& p : sideA.points) centre += p;
            centre = centre * (1.0f / static_cast<f32>(sideA.points.size()));
            if (triangle && dot(space.normal, centre) < space.offset) {
                space.normal = -space.normal;
                space.offset = -space.offset;
            }
            return deepPoints(sideA, space.normal, space.offset, points);
        }
        Vector4 direction;
        f32 level = 0.0f;
        const ConvexSide* sideB = sideOf(b, scratchB, foundA);
        if (!sideB || !leastOverlap(sideA, *sideB, direction, level)) return 0;
        return deepPoints(sideA, direction, level, points);
    }
    // A plane first: b leaves it, and the normals turn round.
    if (triangle || !halfSpace(a, nullptr, space)) return 0;
    const ConvexSide* sideB = sideOf(b, scratchB, nullptr);
    if (!sideB) return 0;
    const int count = deepPoints(*sideB, space.normal, space.offset, points);
    for (int i = 0; i < count; ++i) {
        points[i].normal = -points[i].normal;
        std::swap(points[i].pointA, points[i].pointB);
    }
    return count;
}

void beginPass() { ++t_pass; }

}  // namespace PenetrationDepth
