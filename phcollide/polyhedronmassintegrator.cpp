/*
 * Reduces the volume integrals of a triangle mesh to sums over its faces' edges and makes volume,
 * centre of mass and inertia from them. computeMassProperties copies the vertices, moved to the
 * box centre, into an array of doubles, buildFace gives each triangle its plane, and
 * volumeIntegrals chooses a projection per face and adds up what faceIntegrals derives from
 * projectionIntegrals. Faces hold indices into the moved vertices, so both arrays are needed until
 * the sums are done. Too small a volume leads to boxMassProperties instead.
 */
#include "phcollide/polyhedronmassintegrator.h"

#include <cmath>

#include "phbase/memory/physicsmemory.h"
#include "phbase/system/errorreport.h"
#include "phcollide/trianglestore.h"

namespace {

const char kModulePath[] = "phcollide/polyhedronmassintegrator.cpp";

// A volume below this fraction of the cube of the box's largest extent counts
// as none.
constexpr double kSmallestVolumeFraction = 1e-6;

// The values index arrays and are stepped modulo 3, so they must stay 0, 1, 2 in cyclic order.
enum Axis { X = 0, Y = 1, Z = 2 };

// Points x of the plane satisfy normal . x + offset = 0, which faceIntegrals solves for the
// coordinate projected away.
struct Face {
    double normal[3];
    double offset;  // -(normal . first vertex)
    u32 vertexIndices[3];
    bool degenerate;
};

// Integrals over the volume: T0 of 1, T1 of x, y and z, T2 of their squares, TP of the products.
struct Integrals {
    double T0 = 0.0;
    double T1[3] = {};
    double T2[3] = {};
    double TP[3] = {};  // xy, yz, zx
};

// Integrals over the triangle's projection onto the AB plane. The letters name the integrand: Paab
// is that of a * a * b, and P1 is the signed area.
struct ProjectionIntegrals {
    double P1 = 0, Pa = 0, Pb = 0, Paa = 0, Pab = 0, Pbb = 0, Paaa = 0, Paab = 0, Pabb = 0, Pbbb = 0;
};

struct FaceIntegrals {
    double Fa, Fb, Fc, Faa, Fbb, Fcc, Faaa, Fbbb, Fccc, Faab, Fbbc, Fcca;
};

using Point = double[3];

// Green's theorem turns each area integral into a sum over the three directed edges, so the sign
// follows the winding in the AB plane. For (0,0), (1,0), (0,1) only the second edge adds to P1: db
// = 1 and C1 = 1, halved to the area 0.5.
ProjectionIntegrals projectionIntegrals(const Face& f, const Point* v, int A, int B) {
    ProjectionIntegrals p;
    for (int i = 0; i < 3; ++i) {
        const double* v0 = v[f.vertexIndices[i]];
        const double* v1 = v[f.vertexIndices[(i + 1) % 3]];
        const double a0 = v0[A], b0 = v0[B], a1 = v1[A], b1 = v1[B];
        const double da = a1 - a0, db = b1 - b0;
        const double a0_2 = a0 * a0, a0_3 = a0_2 * a0, a0_4 = a0_3 * a0;
        const double b0_2 = b0 * b0, b0_3 = b0_2 * b0, b0_4 = b0_3 * b0;
        const double a1_2 = a1 * a1, a1_3 = a1_2 * a1;
        const double b1_2 = b1 * b1, b1_3 = b1_2 * b1;

        const double C1 = a1 + a0;
        const double Ca = a1 * C1 + a0_2, Caa = a1 * Ca + a0_3, Caaa = a1 * Caa + a0_4;
        const double Cb = b1 * (b1 + b0) + b0_2, Cbb = b1 * Cb + b0_3, Cbbb = b1 * Cbb + b0_4;
        // In the mixed terms the C factor goes with the edge's end and the K factor with its
        // start; each is the other with the two ends swapped.
        const double Cab = 3 * a1_2 + 2 * a1 * a0 + a0_2, Kab = a1_2 + 2 * a1 * a0 + 3 * a0_2;
        const double Caab = a0 * Cab + 4 * a1_3, Kaab = a1 * Kab + 4 * a0_3;
        const double Cabb = 4 * b1_3 + 3 * b1_2 * b0 + 2 * b1 * b0_2 + b0_3;
        const double Kabb = b1_3 + 2 * b1_2 * b0 + 3 * b1 * b0_2 + 4 * b0_3;

        p.P1 += db * C1;
        p.Pa += db * Ca;
        p.Paa += db * Caa;
        p.Paaa += db * Caaa;
        p.Pb += da * Cb;
        p.Pbb += da * Cbb;
        p.Pbbb += da * Cbbb;
        p.Pab += db * (b1 * Cab + b0 * Kab);
        p.Paab += db * (b1 * Caab + b0 * Kaab);
        p.Pabb += da * (a1 * Cabb + a0 * Kabb);
    }
    p.P1 /= 2.0;
    p.Pa /= 6.0;
    p.Paa /= 12.0;
    p.Paaa /= 20.0;
    // Sums taken along da need a negative divisor, since the boundary integral over a has the
    // opposite sign to the one over b.
    p.Pb /= -6.0;
    p.Pbb /= -12.0;
    p.Pbbb /= -20.0;
    p.Pab /= 24.0;
    p.Paab /= 60.0;
    p.Pabb /= -60.0;
    return p;
}

// Lifts the projected integrals onto the face, replacing c by -(na * a + nb * b + w) / n[C]. A
// negative n[C] also reverses the projected winding, so the two signs cancel and the area comes
// out positive.
FaceIntegrals faceIntegrals(const Face& f, const Point* v, int A, int B, int C) {
    const ProjectionIntegrals p = projectionIntegrals(f, v, A, B);
    const double* n = f.normal;
    const double w = f.offset;
    const double k1 = 1.0 / n[C], k2 = k1 * k1, k3 = k2 * k1, k4 = k3 * k1;
    const double na = n[A], nb = n[B];

    FaceIntegrals r;
    r.Fa = k1 * p.Pa;
    r.Fb = k1 * p.Pb;
    r.Fc = -k2 * (na * p.Pa + nb * p.Pb + w * p.P1);
    r.Faa = k1 * p.Paa;
    r.Fbb = k1 * p.Pbb;
    r.Fcc = k3 * (na * na * p.Paa + 2 * na * nb * p.Pab + nb * nb * p.Pbb +
                  w * (2 * (na * p.Pa + nb * p.Pb) + w * p.P1));
    r.Faaa = k1 * p.Paaa;
    r.Fbbb = k1 * p.Pbbb;
    r.Fccc = -k4 * (na * na * na * p.Paaa + 3 * na * na * nb * p.Paab + 3 * na * nb * nb * p.Pabb +
                    nb * nb * nb * p.Pbbb + 3 * w * (na * na * p.Paa + 2 * na * nb * p.Pab + nb * nb * p.Pbb) +
                    w * w * (3 * (na * p.Pa + nb * p.Pb) + w * p.P1));
    r.Faab = k1 * p.Paab;
    r.Fbbc = -k2 * (na * p.Pabb + nb * p.Pbbb + w * p.Pbb);
    r.Fcca = k3 * (na * na * p.Paaa + 2 * na * nb * p.Paab + nb * nb * p.Pabb +
                   w * (2 * (na * p.Paa + nb * p.Pab) + w * p.Pa));
    return r;
}

// By the divergence theorem each volume integral becomes a flux through the faces; this needs a
// closed mesh with consistent winding.
Integrals volumeIntegrals(const Face* faces, u32 faceCount, const Point* v) {
    Integrals t;
    for (u32 i = 0; i < faceCount; ++i) {
        const Face& f = faces[i];
        if (f.degenerate) continue;
        const double nx = std::fabs(f.normal[X]), ny = std::fabs(f.normal[Y]), nz = std::fabs(f.normal[Z]);
        // Projecting along the largest normal component keeps the division by n[C] bounded: in a
        // unit normal it is at least about 0.577.
        const int C = (nx > ny && nx > nz) ? X : (ny > nz ? Y : Z);
        // A, B, C stay in cyclic order, for example Z, X, Y when C is Y; swapping A and B would
        // flip the sign of the projected integrals.
        const int A = (C + 1) % 3;
        const int B = (A + 1) % 3;
        const FaceIntegrals fi = faceIntegrals(f, v, A, B, C);
        const double* n = f.normal;

        // T0 is the flux of (x, 0, 0), so it needs the face integral of whichever letter stands
        // for x.
        t.T0 += n[X] * (A == X ? fi.Fa : (B == X ? fi.Fb : fi.Fc));
        t.T1[A] += n[A] * fi.Faa;
        t.T1[B] += n[B] * fi.Fbb;
        t.T1[C] += n[C] * fi.Fcc;
        t.T2[A] += n[A] * fi.Faaa;
        t.T2[B] += n[B] * fi.Fbbb;
        t.T2[C] += n[C] * fi.Fccc;
        // Each product pairs an axis with the next one: with A = X, Faab integrates x * x * y and
        // feeds xy.
        t.TP[A] += n[A] * fi.Faab;
        t.TP[B] += n[B] * fi.Fbbc;
        t.TP[C] += n[C] * fi.Fcca;
    }
    // The divisors come from the antiderivatives: x is the derivative of x * x / 2, and x * x that
    // of x * x * x / 3.
    for (int k = 0; k < 3; ++k) {
        t.T1[k] *= 0.5;
        t.T2[k] /= 3.0;
        t.TP[k] *= 0.5;
    }
    return t;
}

// face.normal = unit (Q - P) x (R - Q); degenerate when that has length 0.
void buildFace(Face& face, const IndexTriangle& triangle, const Point* v) {
    for (int k = 0; k < 3; ++k) face.vertexIndices[k] = triangle.indices[k];
    const double* p = v[face.vertexIndices[0]];
    const double* q = v[face.vertexIndices[1]];
    const double* r = v[face.vertexIndices[2]];
    const double e1[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double e2[3] = {r[0] - q[0], r[1] - q[1], r[2] - q[2]};
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Normalising a zero normal would give NaN, which would spread through the sums and cost the
    // whole mesh its result.
    face.degenerate = len == 0.0;
    if (face.degenerate) {
        face.offset = 0.0;
        for (double& c : face.normal) c = 0.0;
        return;
    }
    for (int k = 0; k < 3; ++k) face.normal[k] = n[k] / len;
    face.offset = -(face.normal[0] * p[0] + face.normal[1] * p[1] + face.normal[2] * p[2]);
}

// The solid box [lo, hi] of the given mass.
void boxMassProperties(const Vector4& lo, const Vector4& hi, f32 mass, Vector4& centreOut, Matrix3& inertiaOut,
                       f32& volumeOut) {
    const Vector4 e = hi - lo;
    volumeOut = e.x * e.y * e.z;
    const Vector4 centre = (lo + hi) * 0.5f;
    centreOut.set(centre.x, centre.y, centre.z);
    const f32 k = mass / 12.0f;
    // A mass of 12 in a box of 1 x 2 x 3 gives k = 1 and the diagonal 13, 10, 5.
    inertiaOut.setDiagonal(k * (e.y * e.y + e.z * e.z), k * (e.z * e.z + e.x * e.x), k * (e.x * e.x + e.y * e.y));
}

}  // namespace

void PolyhedronMassIntegrator::computeMassProperties(const phTriangleStore& geometry, f32 mass, Vector4& centreOut,
                                                     Matrix3& inertiaOut, f32& volumeOut) {
    const u32 vertexCount = geometry.getVertexCount();
    const u32 faceCount = geometry.getTriangleCount();

    Vector4 lo, hi;
    if (vertexCount > 0) {
        lo = hi = geometry.getVertex(0);
        for (u32 i = 1; i < vertexCount; ++i)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::fmin(lo[k], geometry.getVertex(i)[k]);
                hi[k] = std::fmax(hi[k], geometry.getVertex(i)[k]);
            }
    }
    // The integrals use up to fourth powers of the coordinates; far from the origin these would
    // swamp the small differences that make up the result.
    const Vector4 shift = (lo + hi) * -0.5f;

    // The extra element keeps the request above zero bytes for an empty mesh. The sized
    // deallocation below has to repeat the same count and memory class.
    Point* shifted = static_cast<Point*>(PhysicsMemory::allocate(sizeof(Point) * (vertexCount + 1), MEMCLASS_WORLD));
    for (u32 i = 0; i < vertexCount; ++i)
        for (int k = 0; k < 3; ++k) shifted[i][k] = static_cast<double>(geometry.getVertex(i)[k] + shift[k]);
    Face* faces = static_cast<Face*>(PhysicsMemory::allocate(sizeof(Face) * (faceCount + 1), MEMCLASS_WORLD));
    for (u32 i = 0; i < faceCount; ++i) buildFace(faces[i], geometry.getTriangle(i), shifted);

    const Integrals t = volumeIntegrals(faces, faceCount, shifted);
    PhysicsMemory::deallocateSized(faces, sizeof(Face) * (faceCount + 1), MEMCLASS_WORLD);
    PhysicsMemory::deallocateSized(shifted, sizeof(Point) * (vertexCount + 1), MEMCLASS_WORLD);

    const Vector4 extent = hi - lo;
    const double largest = std::fmax(extent.x, std::fmax(extent.y, extent.z));
    // The negated comparison also sends a NaN volume to the box. With a largest extent of 2 the
    // limit is 8e-6.
    if (!(std::fabs(t.T0) > kSmallestVolumeFraction * largest * largest * largest)) {
        ErrorReport::reportWarning("Warning", "Mesh without volume: mass properties of its box used", kModulePath,
                                   __LINE__);
        boxMassProperties(lo, hi, mass, centreOut, inertiaOut, volumeOut);
        return;
    }

    const double m = mass;
    // Inward winding makes all the integrals negative; the signs cancel in the centre and the
    // inertia, while volumeOut keeps the minus.
    const double density = m / t.T0;
    const double g[3] = {t.T1[X] / t.T0, t.T1[Y] / t.T0, t.T1[Z] / t.T0};
    // The parallel axis theorem moves the moments from the origin of the shifted mesh to the
    // centre of mass.
    const double ixx = density * (t.T2[Y] + t.T2[Z]) - m * (g[Y] * g[Y] + g[Z] * g[Z]);
    const double iyy = density * (t.T2[Z] + t.T2[X]) - m * (g[Z] * g[Z] + g[X] * g[X]);
    const double izz = density * (t.T2[X] + t.T2[Y]) - m * (g[X] * g[X] + g[Y] * g[Y]);
    // Products of inertia enter the tensor negated, so here the shift to the centre of mass is
    // added.
    const double ixy = -density * t.TP[X] + m * g[X] * g[Y];
    const double iyz = -density * t.TP[Y] + m * g[Y] * g[Z];
    const double izx = -density * t.TP[Z] + m * g[Z] * g[X];

    volumeOut = static_cast<f32>(t.T0);
    // Subtracting the shift takes the centre back to the mesh's own coordinates; the inertia does
    // not depend on it.
    centreOut.set(static_cast<f32>(g[X]) - shift.x, static_cast<f32>(g[Y]) - shift.y, static_cast<f32>(g[Z]) - shift.z);
    inertiaOut.col[0].set(static_cast<f32>(ixx), static_cast<f32>(ixy), static_cast<f32>(izx));
    inertiaOut.col[1].set(static_cast<f32>(ixy), static_cast<f32>(iyy), static_cast<f32>(iyz));
    inertiaOut.col[2].set(static_cast<f32>(izx), static_cast<f32>(iyz), static_cast<f32>(izz));
}
