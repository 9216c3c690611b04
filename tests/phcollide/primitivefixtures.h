/*
 * Supplies the primitive tests with a query that records its hits, helpers that make and place
 * bodies, and a heightfield simple enough to check by hand. SlopeHeightfield is a tilted plane, so
 * its heights, normals and distances follow directly from the slope.
 */
#pragma once
// Bodies, ray queries and a sloped heightfield for the primitive tests.
#include <vector>

#include "phbase/math/quaternion.h"
#include "phcollide/heightfieldshape.h"
#include "phcollide/rayquery.h"
#include "phdynamics/world/rigidbody.h"

// Keeps every hit it is given.
class RecordingQuery : public RayQuery {
public:
    struct Hit {
        f32 distance;
        Vector4 normal;
        Primitive* primitive;
        f32 friction;
        i32 triangleIndex;
    };

    RecordingQuery(const Vector4& from, const Vector4& to) {
        const f32 a[4] = {from.x, from.y, from.z, 0.0f};
        const f32 b[4] = {to.x, to.y, to.z, 0.0f};
        segment.set(a, b);
    }
    // Copies the fields, so the records do not depend on the RayHit after the call.
    bool addHit(const RayHit& hit) override {
        hits.push_back({hit.distance, hit.normal, hit.primitive, hit.friction, hit.triangleIndex});
        return false;
    }

    std::vector<Hit> hits;
};

// The caller has to delete the body.
inline RigidBody* newBody() { return phNew<RigidBody>(MEMCLASS_BODY); }

// Moves the body through its own setter, not by writing the transform, so that primitives notice
// the change.
inline void placeBody(RigidBody& body, const Vector4& position, const Quaternion& rotation = kIdentityQuaternion) {
    const f32 p[3] = {position.x, position.y, position.z};
    body.setPositionAndRotation(p, rotation);
}

inline Transform translation(f32 x, f32 y, f32 z) {
    Transform t = kIdentityTransform;
    t.translation[0] = x;
    t.translation[1] = y;
    t.translation[2] = z;
    return t;
}

// The surface y = slope x over [0, extent].
class SlopeHeightfield : public HeightfieldShape {
public:
    // The local box fits the surface only if size.y is slopeX * size.x.
    SlopeHeightfield(f32 slopeX, const Vector4& size) : slope(slopeX) { extent = size; }

    f32 height(f32 x, f32) override { return slope * x; }
    void heightAndNormal(f32 x, f32 z, Vector4& pointOut, Vector4& normalOut) override {
        pointOut.set(x, slope * x, z);
        // Perpendicular to the rise (1, slope, 0), since -slope + slope = 0, and pointing up.
        const Vector4 n(-slope, 1.0f, 0.0f);
        normalOut = n * (1.0f / length(n));
    }
    void* getShapeData() override { return nullptr; }
    void getLocalBox(f32 minOut[4], f32 maxOut[4]) override {
        for (int k = 0; k < 4; ++k) {
            minOut[k] = 0.0f;
            maxOut[k] = extent[k];
        }
    }
    void getBoundingSphere(f32 centreOut[4], f32& radiusOut) override {
        for (int k = 0; k < 4; ++k) centreOut[k] = extent[k] * 0.5f;
        radiusOut = length(extent) * 0.5f;
    }
    bool isPointInside(const f32*) override { return false; }
    bool measurePoints(const Vector4* points, u32 count, f32, f32* distancesOut, Vector4* normalsOut) override {
        bool below = false;
        for (u32 i = 0; i < count; ++i) {
            Vector4 surface;
            heightAndNormal(points[i].x, points[i].z, surface, normalsOut[i]);
            // Projecting the vertical gap on the normal gives the signed distance to the plane:
            // with slope 0.5, (2, 0, 0) is 1 under the surface and measures -0.894. All points are
            // measured, even after one is found below.
            distancesOut[i] = dot(points[i] - surface, normalsOut[i]);
            below = below || distancesOut[i] < 0.0f;
        }
        return below;
    }
    // Two triangles spanning the extent, whatever the box.
    void collectTriangles(const Aabb&, std::vector<Vector4>& verticesOut,
                          std::vector<IndexTriangle>& trianglesOut) override {
        // Bit 0 of i selects the far side in x, bit 1 the far side in z.
        for (int i = 0; i < 4; ++i) {
            const f32 x = (i & 1) ? extent.x : 0.0f;
            const f32 z = (i & 2) ? extent.z : 0.0f;
            verticesOut.emplace_back(x, height(x, z), z);
        }
        // Indices count from 0, so verticesOut has to be empty on entry. This winding makes both
        // normals point up.
        trianglesOut.push_back({{0, 2, 1}});
        trianglesOut.push_back({{1, 2, 3}});
    }

    f32 slope;
};
