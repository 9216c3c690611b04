#pragma once
// Triangle geometry for the triangle-agent tests and benchmarks: height
// grids (flat, bumpy, a track's size), walls, MOPP code given to a geometry
// through its stored form, and a heightfield that answers with listed
// triangles.
#include <cmath>
#include <functional>
#include <vector>

#include "phbase/stream/inputstream.h"
#include "phbase/streamfixtures.h"
#include "phcollide/boundingvolumecache.h"
#include "phcollide/bvstreamwriter.h"
#include "phcollide/moppcode.h"
#include "phcollide/moppcompiler.h"
#include "phcollide/primitivefixtures.h"

// A grid of cellsX x cellsZ squares of the given size from corner (x0, z0),
// two upward-facing triangles each, at the heights of height(x, z).
inline void addHeightGrid(phTriangleStore& store, int cellsX, int cellsZ, f32 size, f32 x0, f32 z0,
                          const std::function<f32(f32, f32)>& height) {
    const int side = cellsX + 1;
    std::vector<f32> vertices;
    for (int j = 0; j <= cellsZ; ++j)
        for (int i = 0; i < side; ++i) {
            const f32 x = x0 + size * static_cast<f32>(i), z = z0 + size * static_cast<f32>(j);
            vertices.insert(vertices.end(), {x, height(x, z), z, 0.0f});
        }
    const u16 base = static_cast<u16>(store.addVertices(vertices.data(), static_cast<u32>(vertices.size() / 4)));
    std::vector<IndexTriangle> triangles;
    for (int j = 0; j < cellsZ; ++j)
        for (int i = 0; i < cellsX; ++i) {
            const u16 a = static_cast<u16>(base + j * side + i), b = static_cast<u16>(a + 1);
            const u16 c = static_cast<u16>(a + side), d = static_cast<u16>(c + 1);
            triangles.push_back({{a, c, b}});
            triangles.push_back({{b, c, d}});
        }
    store.addTriangles(triangles.data(), static_cast<u32>(triangles.size()));
}

inline f32 flatGround(f32, f32) { return 0.0f; }

// Gives the geometry MOPP code through the bounding-volume cache's stored
// form, as a track's precomputed data would.
inline bool giveMopp(phTriangleStore& geometry) {
    BvStreamWriter w;
    for (int k = 0; k < 3; ++k) w.u32(0);
    for (u8 present : {1, 0, 0, 0}) w.u8(present);
    w.mopp(*std::unique_ptr<MoppCode>(MoppCompiler().compile(geometry)));
    MemoryDevice device(0, 0, w.bytes);
    InputStream in(&device, false);
    return BoundingVolumeCache::instance()->readBVData(&geometry, in);
}

// A flat heightfield over [0, 10] whose triangle query answers with the
// listed triangles (heightfield frame), whatever the box.
class ListedHeightfield : public SlopeHeightfield {
public:
    ListedHeightfield() : SlopeHeightfield(0.0f, Vector4(10, 5, 10)) {}

    void collectTriangles(const Aabb&, std::vector<Vector4>& verticesOut,
                          std::vector<IndexTriangle>& trianglesOut) override {
        for (const Vector4& v : vertices) verticesOut.push_back(v);
        for (const IndexTriangle& t : triangles) trianglesOut.push_back(t);
    }

    // A triangle under the box [x0, x1] x [z0, z1] at height y, facing up.
    void addFlatTriangle(f32 x0, f32 x1, f32 z0, f32 z1, f32 y) {
        const u16 base = static_cast<u16>(vertices.size());
        vertices.emplace_back(x0, y, z0);
        vertices.emplace_back(x0, y, z1);
        vertices.emplace_back(x1, y, z0);
        triangles.push_back({{base, static_cast<u16>(base + 1), static_cast<u16>(base + 2)}});
    }

    std::vector<Vector4> vertices;
    std::vector<IndexTriangle> triangles;
};
