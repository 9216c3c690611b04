#pragma once
// Convex polygon shapes for the contact tests: hulls found by brute force,
// placed directly in the world (no body).
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "phbase/math/quaternion.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/trianglestore.h"
#include "phcollide/support.h"
#include "phcollide/vertexconnectivity.h"

// The outward faces of the points' convex hull: every triple whose plane has
// all other points on one side. Points must be in general position.
inline std::vector<IndexTriangle> bruteForceHull(const std::vector<Vector4>& points) {
    std::vector<IndexTriangle> faces;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            for (size_t k = j + 1; k < n; ++k) {
                const Vector4 normal = cross(points[j] - points[i], points[k] - points[i]);
                int above = 0, below = 0;
                for (size_t m = 0; m < n; ++m) {
                    const f32 s = dot(points[m] - points[i], normal);
                    if (s > 1e-6f) ++above;
                    else if (s < -1e-6f) ++below;
                }
                if (above && below) continue;
                if (above) faces.push_back({{static_cast<u16>(i), static_cast<u16>(k), static_cast<u16>(j)}});
                else faces.push_back({{static_cast<u16>(i), static_cast<u16>(j), static_cast<u16>(k)}});
            }
    return faces;
}

inline Transform placement(const Quaternion& rotation, const Vector4& position) {
    Transform t = kIdentityTransform;
    t.setRotation(rotation);
    t.setTranslation(position);
    return t;
}

inline Quaternion randomRotation(std::mt19937& rng) {
    std::normal_distribution<f32> g(0.0f, 1.0f);
    Quaternion q(g(rng), g(rng), g(rng), g(rng));
    q.normalize();
    return q;
}

// A convex polygon primitive over its own store, with connectivity when
// asked for, placed in the world by place().
struct ConvexShape {
    ConvexShape(const std::vector<Vector4>& points, const std::vector<IndexTriangle>& triangles, bool connected)
        : primitive(nullptr, &store, kIdentityTransform, 1.0f, COLLIDABLE_CXGEOMETRIC) {
        std::vector<f32> flat;
        for (const Vector4& p : points) flat.insert(flat.end(), {p.x, p.y, p.z, 0.0f});
        store.addVertices(flat.data(), static_cast<u32>(points.size()));
        if (!triangles.empty()) store.addTriangles(triangles.data(), static_cast<u32>(triangles.size()));
        if (connected) {
            connectivity.emplace(store);
            primitive.connectivity = &*connectivity;
        }
    }
    ~ConvexShape() { primitive.connectivity = nullptr; }
    ConvexShape(const ConvexShape&) = delete;
    ConvexShape& operator=(const ConvexShape&) = delete;

    void place(const Transform& world) {
        primitive.worldTransform = world;
        world.getInverse(primitive.inverseWorldTransform);
    }
    PolygonHandle handle() {
        const i32 start = store.getTriangleCount() ? store.getTriangle(0).indices[0] : 0;
        return {&primitive, start};
    }
    Vector4 worldVertex(u32 i) const {
        Vector4 out;
        primitive.worldTransform.transformPoint(out, store.getVertex(i));
        return out;
    }

    phTriangleStore store;
    std::optional<VertexConnectivity> connectivity;
    GeometryPrimitive primitive;
};

// A box of the given half size centred on its origin: 8 vertices, 12 faces.
inline std::unique_ptr<ConvexShape> makeBox(f32 half) {
    std::vector<Vector4> corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back((i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half);
    const std::vector<IndexTriangle> faces = {
        {{0, 4, 6}}, {{0, 6, 2}}, {{1, 3, 7}}, {{1, 7, 5}}, {{0, 1, 5}}, {{0, 5, 4}},
        {{2, 6, 7}}, {{2, 7, 3}}, {{0, 2, 3}}, {{0, 3, 1}}, {{4, 5, 7}}, {{4, 7, 6}},
    };
    return std::make_unique<ConvexShape>(corners, faces, true);
}

inline std::vector<Vector4> randomCloud(std::mt19937& rng, int count, f32 radius) {
    std::uniform_real_distribution<f32> u(-radius, radius);
    std::vector<Vector4> points;
    for (int i = 0; i < count; ++i) points.emplace_back(u(rng), u(rng), u(rng));
    return points;
}
