#pragma once
// Small closed meshes for the geometry tests, outward wound.
#include "phcollide/trianglestore.h"

// The box [lo, hi]: 8 vertices (index bit 0 = x at hi, bit 1 = y, bit 2 = z)
// and 12 triangles.
inline void addBoxMesh(phTriangleStore& store, const Vector4& lo, const Vector4& hi) {
    f32 vertices[8][4];
    for (int i = 0; i < 8; ++i) {
        vertices[i][0] = (i & 1) ? hi.x : lo.x;
        vertices[i][1] = (i & 2) ? hi.y : lo.y;
        vertices[i][2] = (i & 4) ? hi.z : lo.z;
        vertices[i][3] = 0.0f;
    }
    const u16 base = static_cast<u16>(store.addVertices(&vertices[0][0], 8));
    IndexTriangle triangles[12] = {
        {{0, 4, 6}}, {{0, 6, 2}}, {{1, 3, 7}}, {{1, 7, 5}}, {{0, 1, 5}}, {{0, 5, 4}},
        {{2, 6, 7}}, {{2, 7, 3}}, {{0, 2, 3}}, {{0, 3, 1}}, {{4, 5, 7}}, {{4, 7, 6}},
    };
    for (IndexTriangle& t : triangles)
        for (u16& index : t.indices) index = static_cast<u16>(index + base);
    store.addTriangles(triangles, 12);
}

// The tetrahedron with corners at the origin and on the three unit axes.
inline void addCornerTetrahedron(phTriangleStore& store) {
    const f32 vertices[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    store.addVertices(&vertices[0][0], 4);
    const IndexTriangle triangles[4] = {{{0, 2, 1}}, {{0, 1, 3}}, {{0, 3, 2}}, {{1, 2, 3}}};
    store.addTriangles(triangles, 4);
}
