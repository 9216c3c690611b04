#pragma once
// The collision tree: split nodes that divide triangles along an axis into
// two children with overlapping bounds, and leaves that name runs of the
// triangle map. The walks visit the leaves a line or a box reaches.
#include <cstddef>

#include "base/types.h"
#include "renderlib/src/plcore/bbox.h"
#include "renderlib/src/plcore/vector.h"

struct Stream;

enum : u8 {
    CollisionChildLeaf = 1,
    CollisionChildSplit = 2,
};

struct CollisionSplit {
    u16 axis;  // byte offset of x, y or z in a vector: 0, 4 or 8
    u8 leftKind;
    u8 rightKind;
    u16 leftIndex;
    u16 rightIndex;
    f32 leftBound;   // the largest coordinate of the left child's triangles
    f32 rightBound;  // the smallest of the right child's
};

struct CollisionLeaf {
    u16 count;
    u16 start;  // in the triangle map
};

struct CollisionTree {
    i32 numLeaves;
    CollisionSplit* splits;  // numLeaves - 1; null for a single leaf
    CollisionLeaf* leaves;
};

enum : u32 {
    CollisionDataInOneBlock = 0x1,  // the tree lies in this record's block
};

struct CollisionData {
    u32 flags;
    CollisionTree* tree;
    i32 numTriangles;
    u16* triangleMap;  // triangle indices in leaf order
};

constexpr i32 CollisionMaxTriangles = 0xFFFF;

// The tree over the triangles (three vertex indices each, stride apart in
// u16s); null when out of memory or there are too many triangles.
CollisionData* CollisionBuildData(const Vector3* vertices, i32 numVertices, const u16* triangles,
                                  std::size_t triangleStride, i32 numTriangles);
void CollisionDataDestroy(CollisionData* data);

// Leaf callbacks return 0 to stop the walk.
using CollisionLeafCallBack = i32 (*)(const CollisionData* data, const CollisionLeaf& leaf, void* context);
// The leaves the segment may reach, roughly from its start to its end.
i32 CollisionWalkLine(const CollisionData* data, const Vector3& start, const Vector3& end,
                      CollisionLeafCallBack callBack, void* context);
// The leaves the box may reach.
i32 CollisionWalkBox(const CollisionData* data, const BBox& box, CollisionLeafCallBack callBack, void* context);

// The stream extension of geometries and world sectors.
i32 CollisionStreamSize(const CollisionData* data);
Stream* CollisionStreamWrite(Stream* stream, const CollisionData* data);
// Checked against the chunk's length and the owner's triangle count; null
// when the data is short, damaged or out of memory.
CollisionData* CollisionStreamRead(Stream* stream, i32 length, i32 ownerTriangles);
