#include "phcollide/trianglestore.h"

#include <cstring>

#include "base/crand.h"
#include "phbase/memory/physicsmemory.h"
#include "phcollide/polygondirections.h"

// Triangles (IndexTriangle, three 16-bit indices, 6 bytes) live in the
// store's one array, allocated and freed whole below. The documented layer
// frees such records through a deleter of their own (Triangle16::deleteArray,
// an element count before an array, memory class 18); here no code frees a
// triangle by itself, so there is nothing for such a deleter to do.

namespace {

const bool g_randomSeeded = (Crt_Srand(367), true);

template <class T>
T* allocateArray(u32 count) {
    return static_cast<T*>(PhysicsMemory::allocate(sizeof(T) * count, MEMCLASS_GEOMETRY));
}

template <class T>
void freeArray(T* array, u32 count) {
    if (array) PhysicsMemory::deallocateSized(array, sizeof(T) * count, MEMCLASS_GEOMETRY);
}

}  // namespace

void phTriangleStore::forgetDirections() { delete m_directions.exchange(nullptr, std::memory_order_acq_rel); }

phTriangleStore::~phTriangleStore() {
    notifyOwners(PHYSICS_EVENT_REMOVED);
    if (m_ownsVertices) freeArray(m_vertices, m_vertexCount);
    if (m_ownsTriangles) freeArray(m_triangles, m_triangleCount);
    forgetDirections();
}

i32 phTriangleStore::addVertices(const f32* vertices, u32 n) {
    if (!m_ownsVertices || n > MAX_VERTICES - m_vertexCount) return -1;
    if (n == 0) return static_cast<i32>(m_vertexCount);
    const u32 total = m_vertexCount + n;
    Vector4* grown = allocateArray<Vector4>(total);
    if (m_vertexCount) std::memcpy(grown, m_vertices, sizeof(Vector4) * m_vertexCount);
    std::memcpy(static_cast<void*>(grown + m_vertexCount), vertices, sizeof(Vector4) * n);
    freeArray(m_vertices, m_vertexCount);
    m_vertices = grown;
    m_vertexCount = total;
    forgetDirections();
    m_vertexBlockCount = total <= BLOCKED_VERTICES ? (total + 3) / 4 : 0;
    for (u32 b = 0; b < m_vertexBlockCount; ++b) m_vertexBlocks[b] = pointBlock(m_vertices, total, 4 * b);
    return static_cast<i32>(total - n);
}

i32 phTriangleStore::addTriangles(const IndexTriangle* triangles, u32 n) {
    if (!m_ownsTriangles || n > MAX_TRIANGLES - m_triangleCount) return -1;
    for (u32 i = 0; i < n; ++i)
        for (u16 index : triangles[i].indices)
            if (index >= m_vertexCount) return -1;
    if (n == 0) return static_cast<i32>(m_triangleCount);
    const u32 total = m_triangleCount + n;
    IndexTriangle* grown = allocateArray<IndexTriangle>(total);
    if (m_triangleCount) std::memcpy(grown, m_triangles, sizeof(IndexTriangle) * m_triangleCount);
    std::memcpy(grown + m_triangleCount, triangles, sizeof(IndexTriangle) * n);
    freeArray(m_triangles, m_triangleCount);
    m_triangles = grown;
    m_triangleCount = total;
    forgetDirections();
    return static_cast<i32>(total - n);
}
