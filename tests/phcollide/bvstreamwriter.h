/*
 * Turns trees, boxes and MOPP code into the byte form that the cache reads back. The small methods
 * append single values to one string, and the larger ones are built from them, so the order of
 * calls is the layout. A tree is written parent first: header, bounds, then the first and the
 * second subtree where present.
 */
#pragma once
// Writes the stored bounding-volume forms, mirroring their readers, for
// round-trip tests: little-endian bytes into a string.
#include <string>

#include "base/endian.h"
#include "phbase/math/quaternion.h"
#include "phcollide/bvtreestream.h"
#include "phcollide/kdoptree.h"
#include "phcollide/moppcode.h"
#include "phcollide/obbtree.h"

struct BvStreamWriter {
    std::string bytes;

    void u32(u32 v) {
        char b[4];
        LE_WriteU32(b, v);
        bytes.append(b, 4);
    }
    void f32(f32 v) { u32(std::bit_cast<::u32>(v)); }
    void u8(::u8 v) { bytes.push_back(static_cast<char>(v)); }

    ::u32 header(const void* first, const void* second, const IndexTriangle* triangle, const phTriangleStore& g) {
        ::u32 h = triangle ? static_cast<::u32>(triangle - g.getTriangles()) : 0;
        // The flags share a word with the triangle's index in the store, so a leaf for triangle 5
        // is just 5. A node without a triangle has index 0.
        if (first) h |= BvTreeStream::HAS_FIRST;
        if (second) h |= BvTreeStream::HAS_SECOND;
        return h;
    }
    void kdopNode(const BvTreeNode* n, const phTriangleStore& g) {
        u32(header(n->first, n->second, n->triangle, g));
        // Inside this struct a plain f32 names the method, so the type needs the leading colons.
        for (::f32 v : n->kdop.min) f32(v);
        for (::f32 v : n->kdop.max) f32(v);
        if (n->first) kdopNode(n->first, g);
        if (n->second) kdopNode(n->second, g);
    }
    void obb(const Obb& box) {
        for (int k = 0; k < 3; ++k) f32(box.halfExtents[k]);
        Quaternion q;
        // The rotation goes out as a quaternion, w first, between the half extents and the
        // translation: ten floats for a box.
        q.setFromRotation(box.transform);
        for (::f32 v : {q.w, q.x, q.y, q.z}) f32(v);
        for (int k = 0; k < 3; ++k) f32(box.transform.translation[k]);
    }
    void obbNode(const ObbTreeNode* n, const phTriangleStore& g) {
        u32(header(n->first, n->second, n->triangle, g));
        obb(n->obb);
        if (n->first) obbNode(n->first, g);
        if (n->second) obbNode(n->second, g);
    }
    void mopp(const MoppCode& code) {
        const Vector4 origin = code.getOrigin();
        for (::f32 v : {origin.x, origin.y, origin.z, code.getScale()}) f32(v);
        u32(code.getCodeSize());
        bytes.append(reinterpret_cast<const char*>(code.getCode()), code.getCodeSize());
    }
};
