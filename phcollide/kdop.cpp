/*
 * Bounds shapes by seven intervals, one per fixed unit direction, and tests rays against such
 * bounds. The builders project points, or a centre with a half width, onto a shared direction
 * table that is filled during static initialisation and only read afterwards. Two bounds can be
 * compared slab by slab because both took their intervals from this table in the same order.
 */
#include "phcollide/kdop.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include "phcollide/obb.h"

namespace {

Vector4 g_kdopDirections[Kdop::DIRECTION_COUNT];

// Must stay below the table: objects in one file are initialised in order of definition, so
// filling it earlier could let the Vector4 constructors overwrite the values.
const bool g_directionsReady = (Kdop::initDirections(), true);

f32 project(const Vector4& d, f32 x, f32 y, f32 z) { return d.x * x + d.y * y + d.z * z; }

}  // namespace

void Kdop::initDirections() {
    static const int integerForms[DIRECTION_COUNT][3] = {
        {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {1, -1, 1}, {1, 1, -1}, {1, -1, -1},
    };
    for (int i = 0; i < DIRECTION_COUNT; ++i) {
        const int* v = integerForms[i];
        const int squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        const f32 length = static_cast<f32>(std::sqrt(static_cast<double>(squared)));
        Vector4 d(static_cast<f32>(v[0]), static_cast<f32>(v[1]), static_cast<f32>(v[2]));
        if (length != 0.0f) d.set(d.x / length, d.y / length, d.z / length);
        g_kdopDirections[i] = d;
    }
}

const Vector4* Kdop::getDirections() { return g_kdopDirections; }

void Kdop::setEmpty() {
    for (int i = 0; i < DIRECTION_COUNT; ++i) {
        min[i] = FLT_MAX;
        max[i] = -FLT_MAX;
    }
}

Kdop& Kdop::fromTriangle(Kdop& out, const f32* vertices, const u16 indices[3]) {
    out.setEmpty();
    for (int k = 0; k < 3; ++k) {
        const f32* p = vertices + 4 * indices[k];
        for (int i = 0; i < DIRECTION_COUNT; ++i) {
            const f32 s = project(g_kdopDirections[i], p[0], p[1], p[2]);
            if (s < out.min[i]) out.min[i] = s;
            if (s > out.max[i]) out.max[i] = s;
        }
    }
    return out;
}

Kdop& Kdop::fromSphere(Kdop& out, const f32 centre[4], f32 radius, f32 tolerance) {
    for (int i = 0; i < DIRECTION_COUNT; ++i) {
        const Vector4& d = g_kdopDirections[i];
        const f32 c = project(d, centre[0], centre[1], centre[2]);
        // The directions have unit length, so the factor is about 1 and the half width is radius
        // plus tolerance.
        const f32 h = lengthSquared(d) * (radius + tolerance);
        out.min[i] = c - h;
        out.max[i] = c + h;
        // A negative sum, such as radius 1 with tolerance -3, would turn the interval round; the
        // swap keeps min at or below max.
        if (out.min[i] > out.max[i]) std::swap(out.min[i], out.max[i]);
    }
    return out;
}

Kdop& Kdop::fromOrientedBox(Kdop& out, const Obb& box, const Transform& frame, f32 tolerance) {
    const f32 ex = box.halfExtents.x + tolerance;
    const f32 ey = box.halfExtents.y + tolerance;
    const f32 ez = box.halfExtents.z + tolerance;
    Transform m;
    frame.mul(m, box.transform);
    out.setEmpty();
    for (int k = 0; k < 8; ++k) {
        // The low three bits of k choose the signs: k = 5 gives (-ex, ey, -ez).
        Vector4 corner((k & 1) ? -ex : ex, (k & 2) ? -ey : ey, (k & 4) ? -ez : ez);
        m.transformPointInPlace(corner);
        for (int i = 0; i < DIRECTION_COUNT; ++i) {
            const f32 s = dot(g_kdopDirections[i], corner);
            if (s < out.min[i]) out.min[i] = s;
            if (s > out.max[i]) out.max[i] = s;
        }
    }
    return out;
}

bool Kdop::intersectsRay(const Kdop& kdop, const KdopRay& ray) {
    f32 tEnter = -FLT_MAX;
    f32 tExit = FLT_MAX;
    for (int i = 0; i < DIRECTION_COUNT; ++i) {
        const Vector4& d = g_kdopDirections[i];
        const f32 o = project(d, ray.origin[0], ray.origin[1], ray.origin[2]);
        const f32 q = project(d, ray.direction[0], ray.direction[1], ray.direction[2]);
        // Only an exactly parallel ray cannot cross the slab: one nearly
        // parallel may still enter it within its length. Dividing (rather than
        // multiplying by a huge inverse) keeps 0 / q at 0 and never gives NaN.
        if (q == 0.0f) {
            if (o < kdop.min[i] || o > kdop.max[i]) return false;
            continue;
        }
        f32 t1 = (kdop.min[i] - o) / q;
        f32 t2 = (kdop.max[i] - o) / q;
        // A ray running against the direction meets the max plane first; after the swap t1 is the
        // entry and t2 the exit.
        if (q < 0.0f) std::swap(t1, t2);
        if (t1 > ray.maxParameter || t2 < 0.0f) return false;
        if (t1 > tEnter) tEnter = t1;
        if (t2 < tExit) tExit = t2;
    }
    // The ray must be inside all slabs at once: spans 1 to 3 and 4 to 6 give entry 4 after exit 3,
    // a miss.
    return tEnter <= tExit;
}
