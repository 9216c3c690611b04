// The contact cores: convex pairs by the distance iteration, planes by the
// deepest point, spheres and triangles by closest points.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "phbase/librarytest.h"
#include "phcollide/bruteforcegeometry.h"
#include "phcollide/contactcore.h"
#include "phcollide/convexfixtures.h"
#include "phcollide/planeprimitive.h"
#include "phcollide/sphereprimitive.h"
#include "phcollide/triangledistance.h"

namespace {

constexpr f32 kPi = 3.14159265f;

// The real part comes first and holds the cosine of half the angle. The axis is scaled by the sine
// at the length it is given, so a unit axis yields a unit quaternion. A turn of a quarter pi about
// z gives roughly (0.924, 0, 0, 0.383).
Quaternion axisAngle(const Vector4& axis, f32 angle) {
    const f32 s = std::sin(angle * 0.5f);
    return Quaternion(std::cos(angle * 0.5f), axis.x * s, axis.y * s, axis.z * s);
}

// Gives false for infinity as well as NaN. Only the first three components of the vectors are
// looked at, so whatever the fourth holds does not count.
bool isFiniteContact(const ContactPoint& c) {
    for (const Vector4* v : {&c.normal, &c.position, &c.pointA, &c.pointB})
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite((*v)[k])) return false;
    return std::isfinite(c.distance);
}

class ContactCoreTest : public LibraryTest {};

// The first box sits at the origin, so x is also the distance between the centres. A case that
// expects OVERLAP leaves positionX at 0, and the test does not read it.
struct BoxPairCase {
    const char* name;
    Quaternion rotationA, rotationB;
    f32 x;  // the second box's centre on the x axis
    f32 distance;
    f32 positionX;
};

TEST_F(ContactCoreTest, BoxPairs) {
    const f32 r2 = std::sqrt(2.0f);
    // All boxes have half extent 1. Unturned, their faces lie at x = 1 and x = 3 - 1 = 2, so the
    // gap is 1 and the middle 1.5. A box turned by a quarter pi reaches r2, about 1.414, along x:
    // against a face at 2 that leaves 0.586, with the middle at 1.707. Boxes that exactly touch,
    // with centres 2 apart, count as overlapping and not as 0 apart.
    const BoxPairCase cases[] = {
        {"parallel faces", kIdentityQuaternion, kIdentityQuaternion, 3.0f, 1.0f, 1.5f},
        {"edge to edge", axisAngle({0, 0, 1}, kPi / 4), axisAngle({0, 1, 0}, kPi / 4), 3.0f, 3.0f - 2.0f * r2, 1.5f},
        {"edge to face", axisAngle({0, 0, 1}, kPi / 4), kIdentityQuaternion, 3.0f, 2.0f - r2, 1.0f + r2 / 2.0f},
        {"touching", kIdentityQuaternion, kIdentityQuaternion, 2.0f, ContactCore::OVERLAP, 0},
        {"penetrating", kIdentityQuaternion, kIdentityQuaternion, 1.5f, ContactCore::OVERLAP, 0},
        {"one inside the other", kIdentityQuaternion, axisAngle({1, 1, 0}, 0.3f), 0.1f, ContactCore::OVERLAP, 0},
    };
    for (const BoxPairCase& c : cases) {
        auto a = makeBox(1.0f), b = makeBox(1.0f);
        a->place(placement(c.rotationA, {0, 0, 0}));
        b->place(placement(c.rotationB, {c.x, 0, 0}));
        PolygonHandle ha = a->handle(), hb = b->handle();
        ContactPoint contact;
        SimplexCache simplex;
        const f32 d = ContactCore::convexConvex(ha, hb, contact, simplex);
        EXPECT_NEAR(d, c.distance, 1e-5f) << c.name;
        // OVERLAP is negative and stands for no measured distance, so the contact's fields are
        // compared only for pairs that are apart.
        if (c.distance < 0.0f) continue;
        EXPECT_EQ(contact.valid, 1) << c.name;
        EXPECT_NEAR(contact.distance, c.distance, 1e-5f) << c.name;
        // The normal points from the second shape towards the first, here from positive x back to
        // the origin.
        EXPECT_NEAR(contact.normal.x, -1.0f, 1e-5f) << c.name;
        EXPECT_NEAR(contact.normal.y, 0.0f, 1e-5f) << c.name;
        EXPECT_NEAR(contact.normal.z, 0.0f, 1e-5f) << c.name;
        EXPECT_NEAR(contact.position.x, c.positionX, 1e-5f) << c.name;
    }
}

}  // namespace

namespace {

// The convex hull of a random cloud, placed at random.
std::unique_ptr<ConvexShape> randomHull(std::mt19937& rng, bool connected, const Vector4& centre) {
    // The faces index into this same cloud, so the whole cloud is handed over with them, including
    // points that may lie inside the hull. Such points cannot be the furthest in a direction and
    // so do not change a measured distance.
    const std::vector<Vector4> cloud = randomCloud(rng, 12, 1.0f);
    auto shape = std::make_unique<ConvexShape>(cloud, bruteForceHull(cloud), connected);
    shape->place(placement(randomRotation(rng), centre));
    return shape;
}

std::vector<Vector4> worldPoints(const ConvexShape& shape) {
    std::vector<Vector4> out;
    for (u32 i = 0; i < shape.store.getVertexCount(); ++i) out.push_back(shape.worldVertex(i));
    return out;
}

// A measured distance d with normal n and world witness points is the true
// distance of the hulls when the witnesses are d apart (so the distance is at
// most d) and the hulls are d apart along n (so it is at least d).
void expectCertified(f32 d, const ContactPoint& c, const Vector4& witnessA, const Vector4& witnessB,
                     const std::vector<Vector4>& a, const std::vector<Vector4>& b, int trial) {
    // An ASSERT in a helper returns from the helper alone, so the calling test goes on with its
    // next trial.
    ASSERT_TRUE(isFiniteContact(c)) << trial;
    EXPECT_NEAR(length(witnessA - witnessB), d, 2e-4f) << trial;
    EXPECT_NEAR(gapAlong(a, b, c.normal), d, 2e-4f) << trial;
    EXPECT_NEAR(length(c.normal), 1.0f, 1e-5f) << trial;
    // The contact position is the midpoint of the two witnesses, in world space like the normal.
    EXPECT_NEAR(length(c.position - (witnessA + witnessB) * 0.5f), 0.0f, 2e-4f) << trial;
}

// No sampled direction separates hulls the iteration found overlapping.
void expectNoSeparatingDirection(const std::vector<Vector4>& a, const std::vector<Vector4>& b, std::mt19937& rng,
                                 int trial) {
    // Three independent normal values, scaled to length 1, spread evenly over the sphere; uniform
    // values per axis would favour the corners of a cube.
    std::normal_distribution<f32> g(0.0f, 1.0f);
    for (int k = 0; k < 500; ++k) {
        Vector4 n(g(rng), g(rng), g(rng));
        n = n * (1.0f / length(n));
        // Hulls that barely touch can show a gap of rounding size along some direction, hence a
        // small positive limit instead of 0.
        ASSERT_LT(gapAlong(a, b, n), 1e-4f) << trial;
    }
}

TEST_F(ContactCoreTest, ConvexDistanceMatchesBruteForceOnRandomHulls) {
    // A fixed seed repeats the same hulls on each run with the same standard library, so the trial
    // number in a failure message finds the case again. Adding or removing a draw shifts the
    // trials after it.
    std::mt19937 rng(3);
    std::uniform_real_distribution<f32> offset(-3.0f, 3.0f);
    for (int trial = 0; trial < 300; ++trial) {
        const bool connected = trial % 2 == 0;  // hill climbing, or the scan over all vertices
        auto a = randomHull(rng, connected, {0, 0, 0});
        auto b = randomHull(rng, connected, {offset(rng), offset(rng), offset(rng)});
        PolygonHandle ha = a->handle(), hb = b->handle();
        ContactPoint contact;
        SimplexCache simplex;
        const f32 d = ContactCore::convexConvex(ha, hb, contact, simplex);
        if (d < 0.0f) {
            expectNoSeparatingDirection(worldPoints(*a), worldPoints(*b), rng, trial);
            continue;
        }
        Vector4 wA, wB;
        // The witness points come back in the frame of their own shape, while the normal and the
        // position are in world space. Both points must go through their shape's transform before
        // they can be compared.
        a->primitive.worldTransform.transformPoint(wA, contact.pointA);
        b->primitive.worldTransform.transformPoint(wB, contact.pointB);
        expectCertified(d, contact, wA, wB, worldPoints(*a), worldPoints(*b), trial);
    }
}

// A box resting on another, touching within rounding, turned a little and
// measured step after step with the simplex kept: every distance reported
// comes with a normal that separates the boxes. Rounding can end the
// iteration on a face of the simplex the origin lies just behind, with a
// tiny distance and a normal turned sideways; such a pair touches and is
// reported as overlapping.
TEST_F(ContactCoreTest, AReportedDistanceHasASeparatingNormal) {
    std::mt19937 rng(11);
    // The boxes have half extent 0.5 and centres about 1 apart, so the gap puts the facing sides
    // at most 0.00002 apart or into each other. The turn about y reaches 0.2 radian, and the tilt
    // of a step only 0.0002, which keeps the pair near contact.
    std::uniform_real_distribution<f32> gap(-2e-5f, 2e-5f), tilt(-0.02f, 0.02f), shift(-0.3f, 0.3f);
    int measured = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        auto a = makeBox(0.5f), b = makeBox(0.5f);
        // Declared outside the step loop so that each step starts from the simplex the last one
        // ended on, and inside the trial loop because its entries point to vertices of this
        // trial's boxes.
        SimplexCache simplex;
        const Vector4 at(shift(rng), 1.0f + gap(rng), shift(rng));
        const Quaternion turn = axisAngle({0, 1, 0}, 10.0f * tilt(rng));
        b->place(placement(kIdentityQuaternion, {0, 0, 0}));
        for (int step = 0; step < 3; ++step) {
            Quaternion rotation;
            turn.mul(rotation, axisAngle({1, 0, 0}, tilt(rng) * 0.01f));
            a->place(placement(rotation, at));
            PolygonHandle ha = a->handle(), hb = b->handle();
            ContactPoint contact;
            const f32 d = ContactCore::convexConvex(ha, hb, contact, simplex);
            if (d < 0.0f) continue;
            ++measured;
            // A sideways normal fails this by a wide margin: with the boxes shifted by 0.3 along x
            // and barely turned, the gap along x is about 0.3 - 1 = -0.7, far below d - 0.01.
            EXPECT_GT(gapAlong(worldPoints(*a), worldPoints(*b), contact.normal), d - 0.01f)
                << trial << " normal " << contact.normal.x << " " << contact.normal.y << " " << contact.normal.z;
        }
    }
    // Overlapping steps are skipped above, so without this the test would also pass if no step had
    // reported a distance.
    EXPECT_GT(measured, 0);
}

TEST_F(ContactCoreTest, TriangleAndPointDistancesMatchBruteForce) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<f32> offset(-2.5f, 2.5f), corner(-1.0f, 1.0f);
    for (int trial = 0; trial < 200; ++trial) {
        auto a = randomHull(rng, true, {0, 0, 0});
        const Vector4 shift(offset(rng), offset(rng), offset(rng));
        // The corners are given in world space and have no transform of their own. That is why
        // pointB of the triangle contact is used below as it stands, while pointA still has to
        // leave the hull's frame.
        const Vector4 triangle[3] = {shift + Vector4(corner(rng), corner(rng), corner(rng)),
                                     shift + Vector4(corner(rng), corner(rng), corner(rng)),
                                     shift + Vector4(corner(rng), corner(rng), corner(rng))};
        const std::vector<Vector4> corners(triangle, triangle + 3);
        PolygonHandle ha = a->handle();
        ContactPoint contact;
        SimplexCache simplex;
        const f32 d = ContactCore::convexTriangle(ha, triangle, contact, simplex);
        if (d >= 0.0f) {
            Vector4 wA;
            a->primitive.worldTransform.transformPoint(wA, contact.pointA);
            expectCertified(d, contact, wA, contact.pointB, worldPoints(*a), corners, trial);
        }

        PolygonHandle hb = a->handle();
        // The other simplex was filled with the triangle's corners, so the point query starts from
        // an empty one. Here the point is the first shape and the hull the second, which makes
        // pointB the one to transform.
        SimplexCache fresh;
        ContactPoint pointContact;
        const f32 dp = ContactCore::pointConvex(shift, hb, pointContact, fresh);
        if (dp >= 0.0f) {
            Vector4 wB;
            a->primitive.worldTransform.transformPoint(wB, pointContact.pointB);
            expectCertified(dp, pointContact, shift, wB, {shift}, worldPoints(*a), trial);
        }
    }
}

TEST_F(ContactCoreTest, CachedSimplexGivesTheSameDistance) {
    auto a = makeBox(1.0f), b = makeBox(1.0f);
    a->place(placement(axisAngle({0, 0, 1}, 0.2f), {0, 0, 0}));
    SimplexCache simplex;
    for (int step = 0; step < 20; ++step) {
        // The second box turns up to 0.95 radian while its centre moves from x = 3 to 2.62. At the
        // last step the boxes reach about 1.179 and 1.395 along x, 2.574 together, so they are
        // still apart and the warm and cold runs both have a distance to measure.
        b->place(placement(axisAngle({0, 1, 0}, 0.05f * step), {3.0f - 0.02f * step, 0.1f, 0}));
        PolygonHandle ha = a->handle(), hb = b->handle();
        ContactPoint warm, cold;
        SimplexCache fresh;
        const f32 dw = ContactCore::convexConvex(ha, hb, warm, simplex);
        const f32 dc = ContactCore::convexConvex(ha, hb, cold, fresh);
        EXPECT_NEAR(dw, dc, 1e-5f) << step;
    }
}

struct DegenerateCase {
    const char* name;
    std::vector<Vector4> points;
    Transform placeB;
};

// Coincident points, zero-length edges and NaN end the iteration and never
// put a NaN into the contact.
TEST_F(ContactCoreTest, DegenerateInputTerminatesWithoutNaN) {
    const f32 nan = std::nanf("");
    const f32 inf = INFINITY;
    Transform nanPlacement = placement(kIdentityQuaternion, {3, 0, 0});
    // One NaN entry is enough to spoil the world vertices computed from it, while the shape's own
    // points stay finite.
    nanPlacement.rotation[4] = nan;
    const DegenerateCase cases[] = {
        {"coincident points", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, placement(kIdentityQuaternion, {3, 0, 0})},
        {"coincident points on the other", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, placement(kIdentityQuaternion, {-0.5f, 0, 0})},
        {"segment", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, placement(kIdentityQuaternion, {3, 0, 0})},
        {"flat square", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, placement(kIdentityQuaternion, {0, 0, 2})},
        {"nan vertex", {{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, placement(kIdentityQuaternion, {3, 0, 0})},
        {"infinite vertex", {{inf, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, placement(kIdentityQuaternion, {3, 0, 0})},
        {"nan placement", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, nanPlacement},
        {"no vertices", {}, placement(kIdentityQuaternion, {3, 0, 0})},
    };
    for (const DegenerateCase& c : cases) {
        auto box = makeBox(1.0f);
        box->place(kIdentityTransform);
        // The single face names vertices 0, 1 and 2, so a shape with fewer than three points gets
        // no face at all.
        const std::vector<IndexTriangle> faces =
            c.points.size() >= 3 ? std::vector<IndexTriangle>{{{0, 1, 2}}} : std::vector<IndexTriangle>{};
        ConvexShape shape(c.points, faces, true);
        shape.place(c.placeB);
        PolygonHandle ha = box->handle(), hb = shape.handle();

        ContactPoint contact;
        SimplexCache simplex;
        const f32 d = ContactCore::convexConvex(ha, hb, contact, simplex);
        // Either outcome is accepted, a distance or an overlap; what counts is that the call
        // returns and gives no NaN.
        EXPECT_FALSE(std::isnan(d)) << c.name;
        EXPECT_TRUE(isFiniteContact(contact)) << c.name;

        Vector4 triangle[3];
        // The points are taken without placeB, so the NaN placement case tests an ordinary
        // triangle here. The check for an empty list also keeps the modulo from dividing by zero.
        for (int k = 0; k < 3; ++k) triangle[k] = c.points.empty() ? Vector4() : c.points[k % c.points.size()];
        ContactPoint triangleContact;
        SimplexCache fresh;
        EXPECT_FALSE(std::isnan(ContactCore::convexTriangle(ha, triangle, triangleContact, fresh))) << c.name;
        EXPECT_TRUE(isFiniteContact(triangleContact)) << c.name;

        ContactPoint sphereContact;
        u8 feature = 0;
        EXPECT_FALSE(std::isnan(ContactCore::sphereTriangle(triangle, {0, 3, 0}, 0.5f, sphereContact, feature, 10.0f)))
            << c.name;
        EXPECT_TRUE(isFiniteContact(sphereContact)) << c.name;
    }
}

TEST_F(ContactCoreTest, SphereAgainstTriangle) {
    // The triangle lies in the plane y = 0 and surrounds the origin, so a sphere above the origin
    // has its closest point inside the face. With radius 1, a height of 1.5 leaves 0.5. A gap
    // equal to maxDistance still fills the contact; beyond it the distance is returned but the
    // contact stays untouched.
    const Vector4 triangle[3] = {{-1, 0, -1}, {2, 0, -1}, {-1, 0, 2}};
    struct Case {
        const char* name;
        f32 height;
        f32 maxDistance;
        f32 expected;
        bool filled;
    } cases[] = {
        {"half a unit above", 1.5f, 0.5f, 0.5f, true},
        {"within the reach", 1.5f, 1.0f, 0.5f, true},
        {"beyond the reach", 1.5f, 0.4f, 0.5f, false},
        {"just touching", 1.000001f, 1.0f, ContactCore::OVERLAP, false},
        {"sunk", 0.5f, 1.0f, ContactCore::OVERLAP, false},
    };
    for (const Case& c : cases) {
        ContactPoint contact;
        // No case yields a distance of -7, so finding it changed afterwards shows that the contact
        // was written.
        contact.distance = -7.0f;
        u8 feature = 0;
        const f32 d = ContactCore::sphereTriangle(triangle, {0, c.height, 0}, 1.0f, contact, feature, c.maxDistance);
        EXPECT_NEAR(d, c.expected, 1e-5f) << c.name;
        EXPECT_EQ(contact.distance != -7.0f, c.filled) << c.name;
        if (!c.filled) continue;
        EXPECT_EQ(feature & FEATURE_KIND_MASK, FEATURE_KIND_FACE) << c.name;
        EXPECT_NEAR(contact.normal.y, 1.0f, 1e-6f) << c.name;
        EXPECT_NEAR(contact.pointA.y, c.height - 1.0f, 1e-6f) << c.name;
        EXPECT_NEAR(contact.pointB.y, 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(contact.position.y, (c.height - 1.0f) * 0.5f, 1e-6f) << c.name;
        // Unlike the convex and plane queries, which set valid to 1, the sphere query is expected
        // to leave it at 0.
        EXPECT_EQ(contact.valid, 0) << c.name;
    }
}

TEST_F(ContactCoreTest, PlaneAgainstShapes) {
    const f32 up[4] = {0, 1, 0, 0};
    PlanePrimitive ground(nullptr, up, 0.0f);
    struct Case {
        const char* name;
        f32 height;  // of the box's centre or the sphere's
        f32 expected;
    } cases[] = {
        {"resting exactly on the plane", 1.0f, 0.0f},
        {"above", 1.25f, 0.25f},
        {"below", 0.9f, ContactCore::OVERLAP},
    };
    for (const Case& c : cases) {
        auto box = makeBox(1.0f);
        box->place(placement(kIdentityQuaternion, {5, c.height, 0}));
        // Both plane queries must give the same result for the same box.
        for (bool climb : {false, true}) {
            PolygonHandle h = box->handle();
            ContactPoint contact;
            const f32 d = climb ? ContactCore::planeConvex(h, ground, contact) : ContactCore::planeGeometry(h, ground, contact);
            EXPECT_NEAR(d, c.expected, 1e-6f) << c.name;
            if (d < 0.0f) continue;
            EXPECT_EQ(contact.valid, 1) << c.name;
            EXPECT_NEAR(contact.normal.y, 1.0f, 1e-6f) << c.name;
            EXPECT_NEAR(contact.pointA.y, -1.0f, 1e-6f) << c.name;  // a bottom vertex, in the box's frame
            EXPECT_NEAR(contact.pointB.y, 0.0f, 1e-6f) << c.name;
            EXPECT_NEAR(contact.position.y, c.expected * 0.5f, 1e-6f) << c.name;
        }
        // Radius 1 equals the box's half extent, so the same heights and expected distances serve
        // for both shapes.
        SpherePrimitive sphere(nullptr, 1.0f, placement(kIdentityQuaternion, {0, c.height, 0}), 1.0f);
        // No body places this sphere, so its world transform is set by hand.
        sphere.worldTransform = sphere.localTransform;
        ImplicitHandle hs{&sphere, {}};
        ContactPoint contact;
        EXPECT_NEAR(ContactCore::planeImplicit(hs, ground, contact), c.expected, 1e-6f) << c.name;
    }
}

TEST_F(ContactCoreTest, ImplicitPairMatchesTheCentreDistance) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<f32> u(-4.0f, 4.0f);
    for (int trial = 0; trial < 100; ++trial) {
        const Vector4 ca(u(rng), u(rng), u(rng)), cb(u(rng), u(rng), u(rng));
        SpherePrimitive a(nullptr, 1.0f, placement(kIdentityQuaternion, ca), 1.0f);
        SpherePrimitive b(nullptr, 0.5f, placement(kIdentityQuaternion, cb), 1.0f);
        a.worldTransform = a.localTransform;
        b.worldTransform = b.localTransform;
        ImplicitHandle ha{&a, {}}, hb{&b, {}};
        ContactPoint contact;
        SimplexCache simplex;
        const f32 d = ContactCore::implicitImplicit(ha, hb, contact, simplex);
        // The radii are 1 and 0.5, so the surfaces are 1.5 closer than the centres. Gaps below
        // 0.001 must come back as OVERLAP.
        const f32 expected = length(ca - cb) - 1.5f;
        if (expected < 1e-3f) {
            EXPECT_EQ(d, ContactCore::OVERLAP) << trial;
            continue;
        }
        // The allowed error grows with the gap: 0.002 near contact, 0.01 at a gap of 4.
        EXPECT_NEAR(d, expected, 2e-3f * (1.0f + expected)) << trial;
        EXPECT_GT(dot(contact.normal, ca - cb), 0.0f) << trial;
    }
}

}  // namespace
