// Ray casts against planes, spheres and heightfields.
#include <gtest/gtest.h>

#include <cmath>

#include "phcollide/heightfieldprimitive.h"
#include "phcollide/planeprimitive.h"
#include "phcollide/primitivefixtures.h"
#include "phcollide/sphereprimitive.h"

namespace {

// Checks ray casting by sending segments with known answers at one primitive at a time. Most tests
// fill RayCase entries and pass them to expectHits, which records the cast in a RecordingQuery and
// compares hit count, distance, normal and the primitive's own data. The segment and the query's
// copying are tested on their own. Placement matters: spheres and heightfields are cast against
// the box stored by updateAabb, so that call has to follow placeBody and come before the cast.
struct ExpectedHit {
    f32 distance;
    Vector4 normal;
};

// Distances in hits run from the from point along the segment, in the order castRay records them.
// An empty list means the cast must return false.
struct RayCase {
    const char* name;
    Vector4 from, to;
    std::vector<ExpectedHit> hits;
};

void expectHits(Primitive& primitive, const RayCase& c) {
    RecordingQuery query(c.from, c.to);
    EXPECT_EQ(primitive.castRay(query), !c.hits.empty()) << c.name;
    // Fatal, because the loop below indexes query.hits by the expected count. It leaves only this
    // helper, so the caller goes on to its next case.
    ASSERT_EQ(query.hits.size(), c.hits.size()) << c.name;
    for (size_t i = 0; i < c.hits.size(); ++i) {
        const RecordingQuery::Hit& hit = query.hits[i];
        EXPECT_NEAR(hit.distance, c.hits[i].distance, 1e-5f) << c.name << " hit " << i;
        EXPECT_NEAR(hit.normal.x, c.hits[i].normal.x, 1e-5f) << c.name << " hit " << i;
        EXPECT_NEAR(hit.normal.y, c.hits[i].normal.y, 1e-5f) << c.name << " hit " << i;
        EXPECT_NEAR(hit.normal.z, c.hits[i].normal.z, 1e-5f) << c.name << " hit " << i;
        EXPECT_EQ(hit.primitive, &primitive) << c.name;
        EXPECT_EQ(hit.friction, primitive.body->friction) << c.name;
        EXPECT_EQ(hit.triangleIndex, -1) << c.name;
    }
}

TEST(RaySegment, SetFillsDirectionLengthAndBox) {
    RaySegment s;
    // The difference is (3, -4, 0), so the length is 5 and the direction (0.6, -0.8, 0).
    const f32 from[4] = {1, 5, -2, 0}, to[4] = {4, 1, -2, 0};
    s.set(from, to);
    EXPECT_FLOAT_EQ(s.length, 5.0f);
    EXPECT_FLOAT_EQ(s.direction.x, 0.6f);
    EXPECT_FLOAT_EQ(s.direction.y, -0.8f);
    // y falls from 5 to 1, so the box minimum comes from the end point and the maximum from the
    // start. z is equal at both ends and leaves the box flat there.
    EXPECT_EQ(s.boxMin.y, 1.0f);
    EXPECT_EQ(s.boxMax.y, 5.0f);
    EXPECT_EQ(s.boxMin.z, -2.0f);

    // A segment of no length must give a zero direction, not the NaN that dividing 0 by 0 would
    // give.
    s.set(from, from);
    EXPECT_EQ(s.length, 0.0f);
    EXPECT_EQ(s.direction.x, 0.0f);
    EXPECT_EQ(s.direction.y, 0.0f);
}

// A copy of a query that was cast takes its segment and its hits but
// neither flag: it can be cast again from the start.
TEST(RayQuery, ACopyKeepsSegmentAndHitsWithBothFlagsClear) {
    RecordingQuery query(Vector4(1, 2, 3), Vector4(1, -2, 3));
    query.castMode = RayQuery::CAST_SHORT;
    query.firstSegmentLength = 4.0f;
    query.stopAtFirstHit = 1;
    query.finished = 1;
    query.hits.push_back({1.5f, Vector4(0, 1, 0), nullptr, 0.5f, 7});
    const RecordingQuery copy(query);
    EXPECT_EQ(copy.segment.start.y, 2.0f);
    EXPECT_EQ(copy.segment.end.y, -2.0f);
    EXPECT_EQ(copy.segment.length, 4.0f);
    EXPECT_EQ(copy.segment.direction.y, -1.0f);
    EXPECT_EQ(copy.firstSegmentLength, 4.0f);
    EXPECT_EQ(copy.castMode, static_cast<u32>(RayQuery::CAST_SHORT));
    ASSERT_EQ(copy.hits.size(), 1u);
    EXPECT_EQ(copy.hits[0].triangleIndex, 7);
    EXPECT_EQ(copy.stopAtFirstHit, 0);
    EXPECT_EQ(copy.finished, 0);
}

TEST(PlaneRay, HitsFromBothSides) {
    RigidBody* body = newBody();
    body->friction = 0.7f;
    // The normal has length 2 on purpose: the hits expect x, y and z scaled to a unit vector,
    // while w must come through as 7, not 3.5.
    const f32 up[4] = {0, 2, 0, 7};
    PlanePrimitive plane(body, up, 0.0f);
    const Vector4 n(0, 1, 0);
    // The normal stays (0, 1, 0) from either side; it isn't turned towards the ray. Touching
    // counts at both ends, and a ray lying in the plane hits once at distance 0. The slanted ray
    // crosses halfway along its length of sqrt(128).
    const RayCase cases[] = {
        {"from above", Vector4(0, 5, 0), Vector4(0, -5, 0), {{5, n}}},
        {"from below", Vector4(0, -5, 0), Vector4(0, 5, 0), {{5, n}}},
        {"slanted", Vector4(0, 4, 0), Vector4(8, -4, 0), {{std::sqrt(128.0f) * 0.5f, n}}},
        {"ends on the plane", Vector4(0, 5, 0), Vector4(0, 0, 0), {{5, n}}},
        {"starts on the plane", Vector4(0, 0, 0), Vector4(0, 5, 0), {{0, n}}},
        {"lies in the plane", Vector4(-5, 0, 0), Vector4(5, 0, 0), {{0, n}}},
        {"stays above", Vector4(0, 5, 0), Vector4(3, 1, 0), {}},
        {"stays below", Vector4(0, -5, 0), Vector4(0, -1, 0), {}},
    };
    for (const RayCase& c : cases) expectHits(plane, c);

    // The hit carries the plane's whole normal, w included.
    RecordingQuery query(Vector4(0, 5, 0), Vector4(0, -5, 0));
    plane.castRay(query);
    ASSERT_EQ(query.hits.size(), 1u);
    EXPECT_EQ(query.hits[0].normal.w, 7.0f);
    delete body;
}

TEST(PlaneRay, FollowsItsBody) {
    RigidBody* body = newBody();
    const f32 up[4] = {0, 1, 0, 0};
    PlanePrimitive plane(body, up, 1.0f);
    placeBody(*body, Vector4(0, 3, 0));
    // The offset of 1 along the normal adds to the body's height of 3, so the plane lies at y = 4
    // and a ray from y = 10 meets it after 6.
    expectHits(plane, {"raised", Vector4(0, 10, 0), Vector4(0, -10, 0), {{6, Vector4(0, 1, 0)}}});
    // Half a turn about x: the plane faces down in the world.
    placeBody(*body, Vector4(0, 0, 0), Quaternion(0, 1, 0, 0));
    // The offset turns with the normal: the plane now lies at y = -1, 11 below the start.
    expectHits(plane, {"turned over", Vector4(0, 10, 0), Vector4(0, -10, 0), {{11, Vector4(0, -1, 0)}}});
    delete body;
}

TEST(SphereRay, EntryAndExitOnTheSegment) {
    RigidBody* body = newBody();
    SpherePrimitive sphere(body, 1.0f, kIdentityTransform, 1.0f);
    sphere.updateAabb(0.0f);
    const Vector4 left(-1, 0, 0), right(1, 0, 0);
    // Entry comes before exit, and a crossing beyond either end of the segment is dropped: from
    // the centre only the exit remains. At y = 0.6 half the chord is sqrt(1 - 0.36) = 0.8, which
    // puts the hits at 5 - 0.8 and 5 + 0.8.
    const RayCase cases[] = {
        {"through", Vector4(-5, 0, 0), Vector4(5, 0, 0), {{4, left}, {6, right}}},
        {"from the centre outward", Vector4(0, 0, 0), Vector4(5, 0, 0), {{1, right}}},
        {"ends inside", Vector4(-5, 0, 0), Vector4(0, 0, 0), {{4, left}}},
        {"ends before", Vector4(-5, 0, 0), Vector4(-2, 0, 0), {}},
        {"starts after", Vector4(2, 0, 0), Vector4(5, 0, 0), {}},
        {"passes beside", Vector4(-5, 0.5f, 1.2f), Vector4(5, 0.5f, 1.2f), {}},
        {"grazes", Vector4(-5, 0.6f, 0), Vector4(5, 0.6f, 0), {{4.2f, Vector4(-0.8f, 0.6f, 0)}, {5.8f, Vector4(0.8f, 0.6f, 0)}}},
    };
    for (const RayCase& c : cases) expectHits(sphere, c);
    delete body;
}

TEST(SphereRay, StaysPreciseFromFarAway) {
    RigidBody* body = newBody();
    SpherePrimitive sphere(body, 1.0f, kIdentityTransform, 1.0f);
    sphere.updateAabb(0.0f);
    // The squared distance to the start is about 1e10, where neighbouring floats lie 1024 apart. A
    // quadratic built on it would lose the radius of 1 entirely.
    RecordingQuery query(Vector4(-1e5f, 0.5f, 0), Vector4(10, 0.5f, 0));
    ASSERT_TRUE(sphere.castRay(query));
    ASSERT_EQ(query.hits.size(), 2u);
    const f32 half = std::sqrt(0.75f);
    // The distance can be no finer than the start's own rounding (1/128).
    EXPECT_NEAR(query.hits[0].distance, 1e5f - half, 0.01f);
    EXPECT_NEAR(query.hits[1].distance, 1e5f + half, 0.01f);
    // Normals are held to a far tighter tolerance than distances, so they can't be derived from
    // the start plus the rounded distance.
    EXPECT_NEAR(query.hits[0].normal.x, -half, 1e-5f);
    EXPECT_NEAR(query.hits[0].normal.y, 0.5f, 1e-5f);
    EXPECT_NEAR(query.hits[1].normal.x, half, 1e-5f);
    EXPECT_NEAR(query.hits[1].normal.y, 0.5f, 1e-5f);
    delete body;
}

TEST(SphereRay, UsesTheWorldPlacementAndBox) {
    RigidBody* body = newBody();
    SpherePrimitive sphere(body, 1.0f, translation(0, 2, 0), 1.0f);
    placeBody(*body, Vector4(10, 0, 0));
    // The box still lies where the sphere was made.
    expectHits(sphere, {"box not yet updated", Vector4(5, 2, 0), Vector4(15, 2, 0), {}});
    sphere.updateAabb(0.0f);
    // Body position and local offset add up to a centre at (10, 2, 0), so the ray from x = 5
    // enters after 4 and leaves after 6.
    expectHits(sphere, {"moved", Vector4(5, 2, 0), Vector4(15, 2, 0), {{4, Vector4(-1, 0, 0)}, {6, Vector4(1, 0, 0)}}});
    delete body;
}

TEST(HeightfieldRay, SteepAndFlatRays) {
    RigidBody* body = newBody();
    body->makeFixed();
    SlopeHeightfield shape(0.5f, Vector4(10, 5, 10));
    HeightfieldPrimitive field(body, &shape, kIdentityTransform, 0);
    field.updateAabb(0.0f);
    // The surface rises by 0.5 per unit of x, so its upward normal is (-0.5, 1, 0) scaled to unit
    // length. A hit from below reports this same normal.
    const Vector4 n = Vector4(-0.5f, 1, 0) * (1.0f / std::sqrt(1.25f));
    // At x = 2 the surface is at height 1, so a drop from 10 travels 9 and a climb from -1 travels
    // 2. The flat ray follows y = 4 - x / 2 and meets the surface y = x / 2 at x = 4, half of its
    // length of sqrt(80).
    const RayCase cases[] = {
        {"steep down", Vector4(2, 10, 3), Vector4(2, -1, 3), {{9, n}}},
        {"steep up from below", Vector4(2, -1, 3), Vector4(2, 4, 3), {{2, n}}},
        {"steep, too short", Vector4(2, 10, 3), Vector4(2, 5, 3), {}},
        {"steep, starts below and goes down", Vector4(2, 0, 3), Vector4(2, -1, 3), {}},
        {"flat, crossing", Vector4(0, 4, 5), Vector4(8, 0, 5), {{std::sqrt(80.0f) * 0.5f, n}}},
        {"flat, staying above", Vector4(0, 9, 5), Vector4(8, 8, 5), {}},
        {"outside the box", Vector4(20, 0, 5), Vector4(30, 10, 5), {}},
    };
    for (const RayCase& c : cases) expectHits(field, c);

    placeBody(*body, Vector4(10, 0, 0));
    field.updateAabb(0.0f);
    // World x = 12 is x = 2 in the moved field, so the distance is again 9.
    expectHits(field, {"body moved", Vector4(12, 10, 3), Vector4(12, -1, 3), {{9, n}}});
    delete body;
}

}  // namespace
