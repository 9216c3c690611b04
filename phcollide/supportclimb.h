#pragma once
// The hill climb over a primitive whose frame is made beforehand. Its usual
// path (one vertex projects farther than every other) is inline: the
// distance iteration searches twice a step, and the call cost a fifth of
// each search.
#include <bit>

#include "phbase/math/transformlanes.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/support.h"
#include "phcollide/trianglestore.h"
#include "phcollide/vertexconnectivity.h"

namespace Support {

// A geometry this small has all its projections made at once: the climb
// meets each vertex several times, as a neighbour of each vertex it passes.
inline constexpr u32 PROJECTED_AT_ONCE = phTriangleStore::BLOCKED_VERTICES;

// What the searches of one measurement share: the primitive's inverse world
// rotation, whether its connectivity fits its geometry and, for a climbable
// geometry of at most PROJECTED_AT_ONCE vertices, the geometry's blocks of
// four. Made from a fresh world placement.
struct PolygonFrame {
    explicit PolygonFrame(const PolygonHandle& handle)
        : toPrimitive(handle.primitive->inverseWorldTransform),
          count(handle.primitive->geometry->getVertexCount()),
          vertices(handle.primitive->geometry->getVertices()) {
        const VertexConnectivity* connectivity = handle.primitive->connectivity;
        climbs = connectivity && connectivity->getVertexCount() == count;
        // The geometry holds blocks while it has 1 to PROJECTED_AT_ONCE
        // vertices.
        if (!climbs || handle.primitive->geometry->getVertexBlockCount() == 0) return;
        blockCount = handle.primitive->geometry->getVertexBlockCount();
        blocks = handle.primitive->geometry->getVertexBlocks();
        inBlocks = (1u << count) - 1u;
        projects = handle.currentVertex >= 0 && static_cast<u32>(handle.currentVertex) < count;
    }

    TransformLanes toPrimitive;
    u32 count;
    // The geometry's vertices, held here so that a search's answer is one
    // load from the frame.
    const Vector4* vertices;
    bool climbs;
    u32 blockCount = 0;
    const PointBlock* blocks = nullptr;
    // Bit i set for each of the count vertices in the blocks.
    u32 inBlocks = 0;
    // Whether the searches project at once: the frame holds blocks and the
    // handle stands at one of the geometry's vertices. It holds for every
    // search of the measurement, as such a search leaves the handle standing
    // at a vertex and the scan without one leaves it as it is.
    bool projects = false;
};

// The projections of a small geometry's vertices along d (in its frame),
// four to a block as the frame holds them.
struct Projections {
    // The blocks, and the same floats one by one for the climb. A union
    // (GCC and Clang define reading the member not last written): copied
    // out with memcpy, the blocks no longer stayed in registers and the
    // search took a third more instructions.
    union {
        Lanes blocks[PROJECTED_AT_ONCE / 4];
        f32 of[PROJECTED_AT_ONCE];
    };
    u32 blockCount;

    Projections(const PolygonFrame& frame, Lanes d) : blockCount(frame.blockCount) {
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
i32 scanLoneFarthest(const f32* projections, u32 count);

// scanLoneFarthest by blocks: where every projection is a number, the lone
// farthest vertex is the only one whose projection equals the greatest.
inline i32 loneFarthest(const Projections& projections, const PolygonFrame& frame) {
    Lanes greatest = projections.blocks[0];
    LaneMask unordered = greatest != greatest;
    for (u32 b = 1; b < projections.blockCount; ++b) {
        const Lanes block = projections.blocks[b];
        greatest = greater(greatest, block);
        unordered |= block != block;
    }
    if (laneBits(unordered) != 0) return scanLoneFarthest(projections.of, frame.count);
    greatest = greatestLane(greatest);
    u32 equal = 0;
    for (u32 b = 0; b < projections.blockCount; ++b) equal |= laneBits(projections.blocks[b] == greatest) << (4 * b);
    equal &= frame.inBlocks;
    const bool single = equal != 0 && (equal & (equal - 1)) == 0;
    return single ? std::countr_zero(equal) : -1;
}

// The handle's search now stands at vertex, which it answers.
inline const Vector4* standAt(PolygonHandle& handle, const PolygonFrame& frame, u32 vertex) {
    handle.currentVertex = static_cast<i32>(vertex);
    return frame.vertices + vertex;
}

// The climb from the handle's vertex over the projections, for equals.
const Vector4* climbProjected(PolygonHandle& handle, const PolygonFrame& frame, const Projections& projections);
// The search where the frame holds no projections or the handle's vertex
// is not one of the geometry's: the climb projecting as it goes, or the scan.
const Vector4* climbUnprojected(PolygonHandle& handle, const PolygonFrame& frame, const Vector4& worldDirection);

// hillClimb(handle, worldDirection) with the frame of the handle's primitive
// made beforehand, from the handle as it stood before the measurement's
// first search.
inline const Vector4* hillClimb(PolygonHandle& handle, const PolygonFrame& frame, const Vector4& worldDirection) {
    if (!frame.projects) return climbUnprojected(handle, frame, worldDirection);
    // The direction in the primitive's frame, as its inverse world rotation
    // turns it.
    const Projections projections(frame, frame.toPrimitive.rotate(lanesOf(worldDirection)));
    const i32 lone = loneFarthest(projections, frame);
    // A vertex that projects farther than every other is where the climb
    // ends; among equals (or where a projection is not a number), the
    // climb's path decides.
    return lone >= 0 ? standAt(handle, frame, static_cast<u32>(lone)) : climbProjected(handle, frame, projections);
}

}  // namespace Support
