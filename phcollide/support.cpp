#include "phcollide/support.h"

#include <bit>

#include "phbase/math/transformlanes.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/sphereprimitive.h"
#include "phcollide/trianglestore.h"
#include "phcollide/vertexconnectivity.h"

namespace {

// The direction in the primitive's frame: the inverse world rotation.
Vector4 toPrimitiveFrame(const GeometryPrimitive& primitive, const Vector4& direction) {
    Vector4 local;
    primitive.inverseWorldTransform.rotateVector(local, direction);
    return local;
}

}  // namespace

const Vector4* Support::scan(PolygonHandle& handle, const Vector4& worldDirection) {
    const phTriangleStore& geometry = *handle.primitive->geometry;
    const u32 count = geometry.getVertexCount();
    if (count == 0) return nullptr;
    const Vector4 d = toPrimitiveFrame(*handle.primitive, worldDirection);
    u32 best = count - 1;
    f32 bestProjection = dot(geometry.getVertex(best), d);
    for (u32 i = count - 1; i-- > 0;) {
        const f32 p = dot(geometry.getVertex(i), d);
        if (p > bestProjection) {
            bestProjection = p;
            best = i;
        }
    }
    return &geometry.getVertex(best);
}

namespace {

// Climbs from current while a neighbour projects strictly farther, the
// first of equal neighbours winning; projection(i) is vertex i's.
template <class Projection>
u32 climb(const VertexConnectivity& connectivity, u32 current, u32 count, Projection projection) {
    f32 bestProjection = projection(current);
    // Each step projects strictly farther, so no vertex is visited twice.
    for (u32 step = 0; step < count; ++step) {
        u32 next = current;
        for (u16 neighbour : connectivity.getNeighbours(current)) {
            const f32 p = projection(neighbour);
            if (p > bestProjection) {
                bestProjection = p;
                next = neighbour;
            }
        }
        if (next == current) break;
        current = next;
    }
    return current;
}

// The projections of a small geometry's vertices along d (in its frame),
// four to a block as the frame holds them.
struct Projections {
    // The blocks, and the same floats one by one for the climb. A union
    // (GCC and Clang define reading the member not last written): copied
    // out with memcpy, the blocks no longer stayed in registers and the
    // search took a third more instructions.
    union {
        Lanes blocks[Support::PROJECTED_AT_ONCE / 4];
        f32 of[Support::PROJECTED_AT_ONCE];
    };
    u32 blockCount;

    Projections(const Support::PolygonFrame& frame, Lanes d) : blockCount(frame.blockCount) {
        const Lanes dx = splatLane<0>(d), dy = splatLane<1>(d), dz = splatLane<2>(d);
        // The frame has at least one block (the caller checks).
        u32 b = 0;
        do blocks[b] = frame.blocks[b].x * dx + frame.blocks[b].y * dy + frame.blocks[b].z * dz;
        while (++b < blockCount);
    }
};

// The vertex whose projection is greater than every other's: the first of
// the greatest, when no other projection equals it or is unordered with it;
// -1 otherwise, for the climb's path to decide among equals. Scans in index
// order, as the climb's comparisons go.
i32 scanLoneFarthest(const f32* projections, u32 count) {
    u32 highest = 0;
    f32 best = projections[0];
    bool alone = true;
    for (u32 i = 1; i < count; ++i) {
        const f32 p = projections[i];
        if (p > best) {
            highest = i;
            best = p;
            alone = true;
        } else if (!(p < best)) {
            alone = false;
        }
    }
    return alone ? static_cast<i32>(highest) : -1;
}

// scanLoneFarthest by blocks: where every projection is a number, the lone
// farthest vertex is the only one whose projection equals the greatest.
i32 loneFarthest(const Projections& projections, u32 count) {
    Lanes greatest = projections.blocks[0];
    LaneMask unordered = greatest != greatest;
    for (u32 b = 1; b < projections.blockCount; ++b) {
        const Lanes block = projections.blocks[b];
        greatest = greater(greatest, block);
        unordered |= block != block;
    }
    if (laneBits(unordered) != 0) return scanLoneFarthest(projections.of, count);
    greatest = greatestLane(greatest);
    u32 equal = 0;
    for (u32 b = 0; b < projections.blockCount; ++b) equal |= laneBits(projections.blocks[b] == greatest) << (4 * b);
    equal &= (1u << count) - 1u;
    const bool single = equal != 0 && (equal & (equal - 1)) == 0;
    return single ? std::countr_zero(equal) : -1;
}

}  // namespace

Support::PolygonFrame::PolygonFrame(const PolygonHandle& handle)
    : toPrimitive(handle.primitive->inverseWorldTransform), count(handle.primitive->geometry->getVertexCount()) {
    const phTriangleStore& geometry = *handle.primitive->geometry;
    const VertexConnectivity* connectivity = handle.primitive->connectivity;
    climbs = connectivity && connectivity->getVertexCount() == count;
    if (!climbs || count == 0 || count > PROJECTED_AT_ONCE) return;
    const Vector4* vertices = geometry.getVertices();
    blockCount = (count + 3) / 4;
    for (u32 b = 0; b < blockCount; ++b) blocks[b] = pointBlock(vertices, count, 4 * b);
}

const Vector4* Support::hillClimb(PolygonHandle& handle, const Vector4& worldDirection) {
    return hillClimb(handle, PolygonFrame(handle), worldDirection);
}

const Vector4* Support::hillClimb(PolygonHandle& handle, const PolygonFrame& frame, const Vector4& worldDirection) {
    const u32 count = frame.count;
    if (!frame.climbs || handle.currentVertex < 0 || static_cast<u32>(handle.currentVertex) >= count)
        return scan(handle, worldDirection);
    const phTriangleStore& geometry = *handle.primitive->geometry;
    const VertexConnectivity* connectivity = handle.primitive->connectivity;
    const Vector4* vertices = geometry.getVertices();
    u32 current = static_cast<u32>(handle.currentVertex);
    if (frame.blockCount != 0) {
        // The direction in the primitive's frame, as toPrimitiveFrame has it.
        const Projections projections(frame, frame.toPrimitive.rotate(lanesOf(worldDirection)));
        const i32 lone = loneFarthest(projections, count);
        // A vertex that projects farther than every other is where the climb
        // ends; among equals (or where a projection is not a number), the
        // climb's path decides.
        current = lone >= 0 ? static_cast<u32>(lone)
                            : climb(*connectivity, current, count, [&projections](u32 i) { return projections.of[i]; });
    } else {
        const Vector4 d = toPrimitiveFrame(*handle.primitive, worldDirection);
        current = climb(*connectivity, current, count, [vertices, &d](u32 i) { return dot(vertices[i], d); });
    }
    handle.currentVertex = static_cast<i32>(current);
    return &geometry.getVertex(current);
}

const Vector4* Support::triangle(const Vector4 corners[3], const Vector4& direction) {
    int best = 2;
    f32 bestProjection = dot(corners[2], direction);
    for (int k = 1; k >= 0; --k) {
        const f32 p = dot(corners[k], direction);
        if (p > bestProjection) {
            bestProjection = p;
            best = k;
        }
    }
    return &corners[best];
}

const Vector4* Support::implicit(ImplicitHandle& handle, const Vector4& direction, const SimplexCache& simplex,
                                 bool sideA, i32 inUse) {
    const Vector4* const* used = sideA ? simplex.supportA : simplex.supportB;
    for (Vector4& slot : handle.points) {
        bool taken = false;
        for (i32 i = 0; i < inUse; ++i) taken = taken || used[i] == &slot;
        if (taken) continue;
        handle.primitive->getSupportPoint(slot, direction);
        return &slot;
    }
    return nullptr;  // unreachable: at most three entries are kept while a fourth is added
}

Vector4 Support::triangleCentroid(const Vector4 corners[3]) {
    const f32 third = 0.33333334f;
    return Vector4((corners[0].x + corners[1].x + corners[2].x) * third,
                   (corners[0].y + corners[1].y + corners[2].y) * third,
                   (corners[0].z + corners[1].z + corners[2].z) * third);
}
