#pragma once
// Reading the stream form the bounding-volume trees share: per node in
// pre-order a u32 header (bit 31: a first child follows, bit 30: a second
// child follows, bits 0-27: the triangle index of a leaf), the node's own
// volume, then the children's subtrees.
#include "base/types.h"
#include "phbase/stream/inputstream.h"
#include "phcollide/trianglesplit.h"
#include "phcollide/trianglestore.h"

namespace BvTreeStream {

inline constexpr u32 HAS_FIRST = 0x80000000u;
inline constexpr u32 HAS_SECOND = 0x40000000u;
inline constexpr u32 INDEX_MASK = 0x0FFFFFFFu;

// Reads one node and its subtree. readVolume(node, parent) reads the node's
// volume and answers whether the stream held it; a node without children
// takes the geometry's triangle the header names. Bad input clears ok; the
// nodes read so far stay linked for the caller to free.
template <class Node, class ReadVolume>
Node* readNode(const phTriangleStore& geometry, InputStream& stream, const Node* parent, int depth, bool& ok,
               ReadVolume readVolume) {
    if (depth > TriangleSplit::MAX_TREE_DEPTH) {
        ok = false;
        return nullptr;
    }
    const u32 header = static_cast<u32>(stream.readInt32());
    Node* node = phNew<Node>(MEMCLASS_BV_TREE);
    if (!readVolume(*node, parent) || !stream.getBuffer()->isGood()) {
        ok = false;
        return node;
    }
    if (header & HAS_FIRST) node->first = readNode(geometry, stream, node, depth + 1, ok, readVolume);
    if (ok && (header & HAS_SECOND)) node->second = readNode(geometry, stream, node, depth + 1, ok, readVolume);
    if (ok && !node->first && !node->second) {
        const u32 index = header & INDEX_MASK;
        if (index >= geometry.getTriangleCount()) ok = false;
        else node->triangle = &geometry.getTriangle(index);
    }
    return node;
}

}  // namespace BvTreeStream
