#pragma once
// A height grid of side x side cells, two triangles a cell, counter-clockwise
// seen from above: the ground of a track.
#include <vector>

#include "phcollide/trianglestore.h"

template <class Height>
void addGridTerrain(phTriangleStore& store, int side, f32 cell, Height height) {
    std::vector<f32> vertices;
    for (int z = 0; z <= side; ++z)
        for (int x = 0; x <= side; ++x) vertices.insert(vertices.end(), {x * cell, height(x, z), z * cell, 0.0f});
    std::vector<IndexTriangle> triangles;
    const int row = side + 1;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            const u16 a = static_cast<u16>(z * row + x), b = static_cast<u16>(a + 1), c = static_cast<u16>(a + row),
                      d = static_cast<u16>(c + 1);
            triangles.push_back({{a, c, b}});
            triangles.push_back({{b, c, d}});
        }
    store.addVertices(vertices.data(), static_cast<u32>(row * row));
    store.addTriangles(triangles.data(), static_cast<u32>(triangles.size()));
}
