#pragma once
// The hill climb over a primitive whose frame is made beforehand. Its usual
// path (one vertex projects farther than every other) is inline: the
// distance iteration searches twice a step, and the call cost a fifth of
// each search.
#include <bit>

#include "phcollide/support.h"

namespace Support {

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
