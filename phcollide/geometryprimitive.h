#pragma once
// Polygon geometry, convex (type 1024) or general (type 4), with the
// bounding volumes the collision queries use.
#include "phcollide/primitive.h"

class KdopTreeHolder;
class MoppCode;
class Obb;
class ObbTreeHolder;
class VertexConnectivity;
class phTriangleStore;

class GeometryPrimitive : public Primitive {
public:
    GeometryPrimitive(CollisionBody* body, phTriangleStore* geometry, const Transform& local, f32 mass, u32 typeCode);
    // Gives back every bounding volume it holds.
    ~GeometryPrimitive() override;

    bool castRay(RayQuery& query) override;
    // setupBoundingVolumes.
    void updateAabb(f32 tolerance) override;
    // A movable body's box is the geometry's bounding sphere, a fixed body's
    // the box of its world vertices; then the bounding volumes are acquired.
    void setupBoundingVolumes(f32 tolerance);
    // The box of the world vertices.
    Aabb computeAabb();
    // By the crossings of the line from point along +x.
    bool isPointInside(const Vector4& point) override;
    Aabb& getBodyAabb(Aabb& out) override;
    // Also holds each bounding volume this primitive holds.
    Primitive* clone(CollisionBody* newBody) override;
    // The polyhedral mass properties for unit mass. A mesh whose centre is not
    // finite gets a zero centre and a fixed inertia (and volume 0 when that is
    // not finite either).
    bool computeMassProperties() override;

    Vector4& getWorldVertex(Vector4& out, u32 index);
    Vector4& getBodyVertex(Vector4& out, u32 index) const;
    // The placement that takes world points into the oriented box's frame
    // (the box's placement inverted, after the world placement inverted),
    // made again only when the world placement or the box changed. Needs
    // the box and a fresh world placement.
    const Transform& getWorldToObb();

    // Each takes the geometry's data of its kind from the bounding-volume
    // cache once, building it there when needed.
    void acquireMopp();
    void acquireKdop();
    void acquireObbTree();
    void acquireObb();
    void acquireConnectivity();

    phTriangleStore* geometry;
    MoppCode* mopp = nullptr;
    KdopTreeHolder* kdop = nullptr;
    ObbTreeHolder* obbTree = nullptr;
    Obb* obb = nullptr;
    VertexConnectivity* connectivity = nullptr;

private:
    Transform m_worldToObb = kIdentityTransform;
    // What m_worldToObb was made from.
    Transform m_worldToObbInverseWorld = kIdentityTransform;
    const Obb* m_worldToObbBox = nullptr;
};
