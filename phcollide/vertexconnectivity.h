#pragma once
// For each vertex of a polygon geometry, its neighbours along the triangle
// edges: what the hill-climbing support search walks.
#include <vector>

#include "base/types.h"
#include "phbase/object/physicsroot.h"

class phTriangleStore;

class VertexConnectivity : public PhysicsRoot {
public:
    // One list per vertex of the geometry; each neighbour is listed once, in
    // the order the triangles first name it.
    explicit VertexConnectivity(const phTriangleStore& geometry);

    u32 getVertexCount() const { return static_cast<u32>(m_neighbours.size()); }
    const std::vector<u16>& getNeighbours(u32 vertex) const { return m_neighbours[vertex]; }

private:
    std::vector<std::vector<u16>> m_neighbours;
};
