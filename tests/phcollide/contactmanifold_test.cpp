// Stored contacts of a pair and the mesh-feature test of triangle contacts.
#include <gtest/gtest.h>

#include <cmath>

#include "phbase/librarytest.h"
#include "phcollide/contactcore.h"
#include "phcollide/contactmanifold.h"
#include "phcollide/convexfixtures.h"
#include "phcollide/planeprimitive.h"
#include "phcollide/triangledistance.h"

namespace {

class ContactManifoldTest : public LibraryTest {};

TEST_F(ContactManifoldTest, JoinRuleReadsTheConvergedSimplex) {
    const Vector4 p[4];
    struct Case {
        const char* name;
        std::vector<int> a, b;  // which of p each entry points to
        bool joins;
    } cases[] = {
        {"one point", {0}, {0}, false},
        {"edge on one side", {0, 1}, {0, 0}, true},
        {"the same pair twice", {0, 0}, {1, 1}, false},
        {"face of the first", {0, 1, 2}, {3, 3, 3}, true},
        {"face of the second", {0, 0, 0}, {1, 2, 3}, true},
        {"edge against edge", {0, 0, 1}, {2, 3, 3}, true},
        {"three different on one side", {0, 1, 2}, {0, 0, 1}, false},
        {"tetrahedron", {0, 1, 2, 3}, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SimplexCache simplex;
        simplex.size = static_cast<i32>(c.a.size());
        for (size_t i = 0; i < c.a.size(); ++i) {
            simplex.supportA[i] = &p[c.a[i]];
            simplex.supportB[i] = &p[c.b[i]];
        }
        EXPECT_EQ(ContactManifold::simplexJoins(simplex), c.joins) << c.name;
    }
}

// A box resting face down on another: each measurement finds one contact,
// and the pair keeps the measured ones while the boxes stay in touch. Laid
// square on the other, the box stands on the four corners of its face,
// which surround the measured and stored contacts: those are dropped (but
// not for corners that lie farther apart than they do). Turned an eighth of
// a turn, no corner touches, and the stored contacts are
// emitted beside the new one, refreshed where the boxes stand; they are
// dropped once the boxes part by more than the tolerance.
TEST_F(ContactManifoldTest, ConvexPairKeepsAndDropsStoredContacts) {
    const f32 tolerance = 0.1f;
    auto ground = makeBox(1.0f), box = makeBox(1.0f);
    ground->place(kIdentityTransform);
    const auto contactAt = [&](const Vector4& onGround) {
        ContactPoint c;
        Vector4 world = onGround + Vector4(0, 0.05f, 0);
        box->primitive.inverseWorldTransform.transformPoint(c.pointA, world);
        c.pointB = onGround;
        c.position.set(onGround.x, onGround.y, onGround.z);
        c.normal.set(0, 1, 0);
        c.distance = 0.05f;
        return c;
    };
    const auto measured = [&](const Vector4& onGround) {
        ContactListVector out(1);
        out[0].point = contactAt(onGround);
        return out;
    };
    SimplexCache faceOfBox;
    faceOfBox.size = 3;
    const Vector4 v[4];
    for (int i = 0; i < 3; ++i) {
        faceOfBox.supportA[i] = &v[i];
        faceOfBox.supportB[i] = &v[3];
    }

    box->place(placement(kIdentityQuaternion, {0, 2.05f, 0}));
    PolygonHandle ha = box->handle(), hb = ground->handle();
    std::vector<ContactPoint> stored = {contactAt({0.9f, 1.0f, 0.9f}), contactAt({0.91f, 1.0f, 0.91f})};
    ContactListVector square = measured({-0.9f, 1.0f, -0.9f});
    ContactManifold::updateConvex(ha, hb, faceOfBox, stored, square, tolerance);
    ASSERT_EQ(square.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(square[i].point.distance, 0.05f, 1e-5f) << i;
        EXPECT_NEAR(square[i].point.position.y, 1.025f, 1e-5f) << i;
        EXPECT_NEAR(std::fabs(square[i].point.position.x * square[i].point.position.z), 1.0f, 1e-5f) << i;
    }
    EXPECT_EQ(stored.size(), 3u);  // the new contact joined

    // Near a stored contact the new one stays out.
    ContactListVector nearOut = measured({0.9f, 1.0f, 0.95f});
    ContactManifold::updateConvex(ha, hb, faceOfBox, stored, nearOut, tolerance);
    EXPECT_EQ(stored.size(), 3u);

    // Turned 0.03 radian and 1 mm above, each box's corners lie 1.5 cm past
    // the edges of the other's face, measured by that: they do not stand
    // for the measured contact, which stays beside them.
    box->place(placement(Quaternion(std::cos(0.015f), 0, std::sin(0.015f), 0), {0, 2.001f, 0}));
    std::vector<ContactPoint> none;
    ContactListVector skewed = measured({0.0f, 1.0f, 0.0f});
    skewed[0].point.distance = 0.001f;
    ContactManifold::updateConvex(ha, hb, faceOfBox, none, skewed, tolerance);
    ASSERT_GT(skewed.size(), 1u);
    EXPECT_NEAR(skewed[0].point.position.x, 0.0f, 1e-6f);
    EXPECT_NEAR(skewed[0].point.position.z, 0.0f, 1e-6f);

    const f32 s = std::sin(0.3927f);
    box->place(placement(Quaternion(std::cos(0.3927f), 0, s, 0), {0, 2.05f, 0}));
    stored = {contactAt({0.9f, 1.0f, 0.0f}), contactAt({0.0f, 1.0f, 0.9f})};
    box->place(placement(Quaternion(std::cos(0.3927f), 0, s, 0), {0, 2.06f, 0}));  // 1 cm higher
    ContactListVector turned = measured({-0.9f, 1.0f, 0.0f});
    ContactManifold::updateConvex(ha, hb, faceOfBox, stored, turned, tolerance);
    ASSERT_EQ(turned.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_NEAR(turned[i].point.distance, 0.06f, 1e-5f) << i;
        EXPECT_NEAR(turned[i].point.position.y, 1.03f, 1e-5f) << i;
        EXPECT_NEAR(turned[i].point.position.x + turned[i].point.position.z, 0.9f, 1e-5f) << i;
    }
    EXPECT_EQ(stored.size(), 3u);

    box->place(placement(Quaternion(std::cos(0.3927f), 0, s, 0), {0, 2.15f, 0}));  // parted by more than the tolerance
    ContactListVector parted(1);
    ContactManifold::updateConvex(ha, hb, faceOfBox, stored, parted, tolerance);
    EXPECT_EQ(parted.size(), 1u);
    EXPECT_EQ(stored.size(), 1u);  // only the new contact
}

TEST_F(ContactManifoldTest, PlaneKeepsVerticesBelowTheTolerance) {
    const f32 up[4] = {0, 1, 0, 0};
    PlanePrimitive ground(nullptr, up, 0.0f);
    auto box = makeBox(1.0f);
    box->place(placement(kIdentityQuaternion, {0, 1.05f, 0}));
    std::vector<ContactPoint> stored;
    for (f32 x : {-1.0f, 1.0f}) {
        ContactPoint c;
        c.pointA.set(x, -1.0f, 1.0f);
        c.position.set(x, 0.0f, 1.0f);
        stored.push_back(c);
    }
    ContactListVector out(1);
    out[0].point.position.set(-1, 0, -1);
    PolygonHandle h = box->handle();
    ContactManifold::updatePlaneConvex(h, ground, stored, out, 0.1f);
    // The new contact, the two stored ones and the face's fourth corner.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(out[1].point.distance, 0.05f, 1e-6f);
    EXPECT_NEAR(out[1].point.position.y, 0.025f, 1e-6f);
    EXPECT_NEAR(out[3].point.distance, 0.05f, 1e-6f);
    EXPECT_NEAR(out[3].point.position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(out[3].point.position.z, -1.0f, 1e-6f);
    EXPECT_EQ(stored.size(), 3u);

    box->place(placement(kIdentityQuaternion, {0, 1.2f, 0}));
    ContactListVector later(1);
    ContactManifold::updatePlaneGeometry(box->primitive, ground, stored, later, 0.1f);
    EXPECT_EQ(later.size(), 1u);
    EXPECT_EQ(stored.size(), 1u);
}

// Flat ground of two triangles sharing the edge x = 1, and a sphere resting
// on the first near that edge: the second triangle's edge contact duplicates
// the first's face contact and is refused; at the ground's outer rim, where
// no neighbour lies, an edge contact stands.
TEST_F(ContactManifoldTest, FeatureTestRefusesInteriorEdges) {
    const Vector4 vertices[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {2, 0, 0}};
    const IndexTriangle triangles[2] = {{{0, 2, 1}}, {{1, 2, 3}}};
    const std::vector<const IndexTriangle*> both = {&triangles[0], &triangles[1]};

    auto contactWith = [&](const IndexTriangle& t, const Vector4& centre, u8& feature) {
        Vector4 corners[3];
        for (int k = 0; k < 3; ++k) corners[k] = vertices[t.indices[k]];
        ContactPoint c;
        feature = 0;
        EXPECT_GT(ContactCore::sphereTriangle(corners, centre, 0.5f, c, feature, 1.0f), 0.0f);
        return c;
    };
    u8 feature;
    const Vector4 nearEdge(0.9f, 0.55f, 0.3f);
    ContactPoint face = contactWith(triangles[0], nearEdge, feature);
    EXPECT_EQ(feature & FEATURE_KIND_MASK, FEATURE_KIND_FACE);
    EXPECT_TRUE(ContactCore::isFeatureValid(face, triangles[0], vertices, feature, both, kIdentityTransform));
    ContactPoint edge = contactWith(triangles[1], nearEdge, feature);
    EXPECT_EQ(feature & FEATURE_KIND_MASK, FEATURE_KIND_EDGE);
    EXPECT_FALSE(ContactCore::isFeatureValid(edge, triangles[1], vertices, feature, both, kIdentityTransform));

    const Vector4 pastRim(2.3f, 0.5f, 0.0f);  // beyond the outer vertex 3
    ContactPoint rim = contactWith(triangles[1], pastRim, feature);
    EXPECT_EQ(feature & FEATURE_KIND_MASK, FEATURE_KIND_VERTEX);
    EXPECT_TRUE(ContactCore::isFeatureValid(rim, triangles[1], vertices, feature, both, kIdentityTransform));

    // The index form reads MOPP hits and skips ids outside the triangle array.
    MoppHitEntry hitBuffer[3] = {{0, 0}, {1, 0}, {99, 0}};
    PhysicsArray<MoppHitEntry> hits(hitBuffer, 3);
    for (const MoppHitEntry& h : hitBuffer) hits.pushBack(h);
    ContactPoint again = contactWith(triangles[1], nearEdge, feature);
    EXPECT_FALSE(ContactCore::isFeatureValid(again, triangles[1], vertices, feature, hits, triangles, 2,
                                             kIdentityTransform));
}

}  // namespace
