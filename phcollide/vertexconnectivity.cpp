/*
 * Collects each vertex's neighbours by visiting the triangles once and adding a corner's two
 * companions to its list, skipping those already there.
 */
#include "phcollide/vertexconnectivity.h"

#include <algorithm>

#include "phcollide/trianglestore.h"

namespace {

void addOnce(std::vector<u16>& list, u16 vertex) {
    if (std::find(list.begin(), list.end(), vertex) == list.end()) list.push_back(vertex);
}

}  // namespace

VertexConnectivity::VertexConnectivity(const phTriangleStore& geometry) : m_neighbours(geometry.getVertexCount()) {
    for (u32 t = 0; t < geometry.getTriangleCount(); ++t) {
        const u16* corner = geometry.getTriangle(t).indices;
        for (int k = 0; k < 3; ++k) {
            std::vector<u16>& list = m_neighbours[corner[k]];
            // The preceding corner goes in first: triangle (5, 7, 9) gives vertex 5 the neighbours
            // 9, then 7.
            addOnce(list, corner[(k + 2) % 3]);
            addOnce(list, corner[(k + 1) % 3]);
        }
    }
}
