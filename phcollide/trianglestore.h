#pragma once
// The library's polygon container: four-float vertices and triangles of three
// 16-bit vertex indices, with the routines that work on point and triangle
// sets (bounding sphere, area-weighted covariance, point-inside test).
#include <atomic>

#include "base/types.h"
#include "phbase/math/matrix3.h"
#include "phbase/math/transformlanes.h"
#include "phbase/math/vector4.h"
#include "phbase/object/physicsobject.h"

struct IndexTriangle {
    u16 indices[3];
};

class phTriangleStore;

namespace PolygonDirections {
struct Set;
const Set& of(const phTriangleStore& geometry);
}  // namespace PolygonDirections

class phTriangleStore : public PhysicsObject {
public:
    // 16-bit indices name this many vertices; 0xFFFF is never a vertex.
    static constexpr u32 MAX_VERTICES = 0xFFFF;
    // A store of at most this many vertices also holds them four to a block
    // (see getVertexBlocks).
    static constexpr u32 BLOCKED_VERTICES = 16;
    // Triangle indices are i32.
    static constexpr u32 MAX_TRIANGLES = 0x7FFFFFFF;

    phTriangleStore() = default;
    // Tells the owners (the bounding-volume cache drops the store's data),
    // then frees the owned arrays.
    ~phTriangleStore() override;

    // Appends n vertices of four floats each; returns the index of the first,
    // or -1 (nothing added) when the array is not the store's own or the
    // vertices would not fit 16-bit indices.
    i32 addVertices(const f32* vertices, u32 n);
    // Appends n triangles; returns the index of the first, or -1 (nothing
    // added) when the array is not the store's own, the count would pass
    // MAX_TRIANGLES or a triangle names a vertex the store does not have.
    i32 addTriangles(const IndexTriangle* triangles, u32 n);

    u32 getVertexCount() const { return m_vertexCount; }
    const Vector4* getVertices() const { return m_vertices; }
    const Vector4& getVertex(u32 i) const { return m_vertices[i]; }
    // The vertices as pointBlock makes them from the array, blocks of four
    // from vertex 0 on, made again whenever vertices are added: a small
    // convex shape's support search projects them all at once, every time it
    // measures. None without vertices or with more than BLOCKED_VERTICES.
    u32 getVertexBlockCount() const { return m_vertexBlockCount; }
    const PointBlock* getVertexBlocks() const { return m_vertexBlocks; }
    u32 getTriangleCount() const { return m_triangleCount; }
    const IndexTriangle* getTriangles() const { return m_triangles; }
    const IndexTriangle& getTriangle(u32 i) const { return m_triangles[i]; }

    // A sphere around the points, the same for the same points. Returns 1
    // for the computed sphere, 0 when the sphere of the points' box was
    // smaller and taken instead.
    static u8 computeBoundingSphere(const Vector4* points, u32 count, Vector4& centreOut, f32& radiusOut);
    // The covariance of the triangles' surface scaled by its total area, and
    // the area-weighted mean; no area gives the identity and a zero mean.
    static void computeCovariance(const Vector4* vertices, const IndexTriangle* triangles, u32 count,
                                  Matrix3& covarianceOut, Vector4& meanOut);
    // Whether point lies inside the store's closed surface, judged by the
    // nearest triangles the line through point along direction crosses on
    // each side; tie answers when the two sides disagree.
    static u8 isPointInside(const phTriangleStore& store, const Vector4& point, const Vector4& direction, u8 tie);

private:
    friend const PolygonDirections::Set& PolygonDirections::of(const phTriangleStore& geometry);

    // Drops the polygon directions, found from the vertices and triangles.
    void forgetDirections();

    u32 m_vertexCount = 0;
    Vector4* m_vertices = nullptr;
    u32 m_ownsVertices = 1;
    u32 m_vertexBlockCount = 0;
    PointBlock m_vertexBlocks[BLOCKED_VERTICES / 4] = {};
    u32 m_triangleCount = 0;
    IndexTriangle* m_triangles = nullptr;
    u32 m_ownsTriangles = 1;
    // The polygon directions once found, owned by the store: kept with it, a
    // measure reaches them without a search.
    mutable std::atomic<const PolygonDirections::Set*> m_directions{nullptr};
};

namespace RayTriangle {

// Where the line origin + t direction meets the triangle: t, and u, v as the
// weights of p1 and p2. With cull, triangles seen from behind are missed.
bool intersect(f32& t, f32& u, f32& v, const Vector4& origin, const Vector4& direction, const Vector4& p0,
               const Vector4& p1, const Vector4& p2, bool cull);

}  // namespace RayTriangle
