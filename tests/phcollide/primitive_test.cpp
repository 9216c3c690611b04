// World placement, boxes, point tests, mass properties and clones of the
// collidable primitives.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

#include "phbase/system/basesystem.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/heightfieldprimitive.h"
#include "phcollide/meshfixtures.h"
#include "phcollide/planeprimitive.h"
#include "phcollide/primitivefixtures.h"
#include "phcollide/sphereprimitive.h"

namespace {

// Unbounded sides are passed as FLT_MAX. Neighbouring f32 values are so far apart there that the
// tolerance no longer matters and the side has to match exactly.
void expectBox(const Aabb& box, const Vector4& lo, const Vector4& hi, const std::string& name, f32 tol = 1e-5f) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(box.min[k], lo[k], tol) << name << " min " << k;
        EXPECT_NEAR(box.max[k], hi[k], tol) << name << " max " << k;
    }
}

// Gives each test a movable body at its initial placement, a unit cube with one corner at the
// origin and a slope. Primitives refer to the cube and the slope without owning them, so several
// can share one.
class PrimitiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        BaseSystem::init();
        body = newBody();
        addBoxMesh(cube, Vector4(0, 0, 0), Vector4(1, 1, 1));
    }
    // The body is made after BaseSystem::init and has to be gone before quit.
    void TearDown() override {
        delete body;
        BaseSystem::quit();
    }

    RigidBody* body = nullptr;
    phTriangleStore cube;
    // The surface rises to 0.5 * 10 = 5 at the far end in x, which is the height given in the
    // extent.
    SlopeHeightfield slope{0.5f, Vector4(10, 5, 20)};
};

// A primitive caches its world placement together with the body's transformVersion. The expected
// numbers are the body's x plus the local x, for example 10 + 1 = 11.
TEST_F(PrimitiveTest, WorldTransformIsRecomputedOnlyWhenTheBodyStampChanges) {
    SpherePrimitive sphere(body, 1.0f, translation(1, 0, 0), 1.0f);
    placeBody(*body, Vector4(10, 0, 0));
    sphere.updateWorldTransform();
    EXPECT_EQ(sphere.worldTransform.translation[0], 11.0f);
    EXPECT_EQ(sphere.inverseWorldTransform.translation[0], -11.0f);

    // Changed behind the stamp's back: the cached placement stays.
    body->transform.translation[0] = 50.0f;
    sphere.updateWorldTransform();
    EXPECT_EQ(sphere.worldTransform.translation[0], 11.0f);

    // Code that writes body->transform directly has to raise the stamp itself; only now does the
    // 50 written above count, giving 50 + 1.
    ++body->transformVersion;
    sphere.updateWorldTransform();
    EXPECT_EQ(sphere.worldTransform.translation[0], 51.0f);

    // A new local placement takes effect without the body moving.
    sphere.setLocalTransform(translation(2, 0, 0));
    // The stamp has not changed since the last update, so setLocalTransform must itself make the
    // cached placement stale: 50 + 2 = 52.
    sphere.updateWorldTransform();
    EXPECT_EQ(sphere.worldTransform.translation[0], 52.0f);
}

// A plane bounds the half-space behind it, so its box has one finite side at most, and only if the
// normal lies along an axis. That side is 0.05 beyond the surface.
TEST_F(PrimitiveTest, PlaneBoxesAreBoundedOnlyAlongAxisNormals) {
    const f32 M = FLT_MAX;
    // The distance counts along the normal after it is brought to unit length: normal (0, 0, -3)
    // with distance 2 puts the surface at z = -2, not -2 / 3, and the box begins at -2.05. A
    // raised body adds its position along the normal: 4 + 1 + 0.05 = 5.05 for x, 3 + 1 + 0.05 =
    // 4.05 for y.
    struct Case {
        const char* name;
        f32 normal[4];
        f32 distance;
        Vector4 position;
        Vector4 lo, hi;
    };
    const Case cases[] = {
        {"up", {0, 1, 0, 0}, 0, Vector4(), Vector4(-M, -M, -M), Vector4(M, 0.05f, M)},
        {"slanted", {0.6f, 0.8f, 0, 0}, 0, Vector4(), Vector4(-M, -M, -M), Vector4(M, M, M)},
        {"down, unnormalised", {0, 0, -3, 0}, 2, Vector4(), Vector4(-M, -M, -2.05f), Vector4(M, M, M)},
        {"x on a raised body", {1, 0, 0, 0}, 1, Vector4(4, 3, 0), Vector4(-M, -M, -M), Vector4(5.05f, M, M)},
        {"up on a raised body", {0, 1, 0, 0}, 1, Vector4(4, 3, 0), Vector4(-M, -M, -M), Vector4(M, 4.05f, M)},
    };
    for (const Case& c : cases) {
        placeBody(*body, c.position);
        // The constructor itself sets the world box from the body's placement at that moment, as
        // no updateAabb follows; hence the body is placed first.
        PlanePrimitive plane(body, c.normal, c.distance);
        expectBox(plane.worldAabb, c.lo, c.hi, c.name);
    }
}

TEST_F(PrimitiveTest, PlaneBodyBoxAndInsideTest) {
    const f32 M = FLT_MAX;
    struct Case {
        f32 normal[4];
        Vector4 lo, hi;
    };
    // The surface is 2 from the body's origin along the normal, and the same 0.05 is added. The
    // normal (0, 1, 1) lies along no axis and leaves all sides open.
    const Case cases[] = {
        {{1, 0, 0, 0}, Vector4(-M, -M, -M), Vector4(2.05f, M, M)},
        {{0, -1, 0, 0}, Vector4(-M, -2.05f, -M), Vector4(M, M, M)},
        {{0, 0, 1, 0}, Vector4(-M, -M, -M), Vector4(M, M, 2.05f)},
        {{0, 1, 1, 0}, Vector4(-M, -M, -M), Vector4(M, M, M)},
    };
    for (const Case& c : cases) {
        PlanePrimitive plane(body, c.normal, 2.0f);
        Aabb box;
        expectBox(plane.getBodyAabb(box), c.lo, c.hi, "body box");
    }
    const f32 up[4] = {0, 1, 0, 0};
    PlanePrimitive plane(body, up, 2.0f);
    // Inside means strictly behind the surface: 1.9 is, 2.0 lies on it and is not. A NaN
    // coordinate has to count as outside, which a test of the form "not in front" would get wrong,
    // as comparisons with NaN are false.
    EXPECT_TRUE(plane.isPointInside(Vector4(5, 1.9f, -3)));
    EXPECT_FALSE(plane.isPointInside(Vector4(5, 2.0f, -3)));
    EXPECT_FALSE(plane.isPointInside(Vector4(0, std::nanf(""), 0)));
}

TEST_F(PrimitiveTest, SphereBoxPointsAndSupport) {
    SpherePrimitive sphere(body, 2.0f, translation(0, 1, 0), 1.0f);
    // Before the first update the box lies about the world origin and does not yet show the local
    // offset of 1 in y.
    expectBox(sphere.worldAabb, Vector4(-2, -2, -2), Vector4(2, 2, 2), "new sphere");
    placeBody(*body, Vector4(1, 2, 3));
    // Half of the margin goes on each side: the centre is at (1, 2 + 1, 3) and the reach is 2 +
    // 0.05, so x runs from -1.05 to 3.05.
    sphere.updateAabb(0.1f);
    expectBox(sphere.worldAabb, Vector4(-1.05f, 0.95f, 0.95f), Vector4(3.05f, 5.05f, 5.05f), "placed sphere");
    EXPECT_NEAR(sphere.referencePoint.y, 1.0f, 1e-6f);
    Aabb box;
    // The body box has neither the margin nor the body's position: centre (0, 1, 0), radius 2.
    expectBox(sphere.getBodyAabb(box), Vector4(-2, -1, -2), Vector4(2, 3, 2), "body box");

    // Points are given in body space, although the body has moved to (1, 2, 3): (0, 2.9, 0) is 1.9
    // from the centre (0, 1, 0).
    EXPECT_TRUE(sphere.isPointInside(Vector4(0, 2.9f, 0)));
    EXPECT_FALSE(sphere.isPointInside(Vector4(0, 3.0f, 0)));  // on the surface
    EXPECT_FALSE(sphere.isPointInside(Vector4(2, 1, 0)));

    Vector4 support;
    // Directions and support points are in world space, and the direction need not have unit
    // length: from the centre (1, 3, 3) the sphere reaches 2 along -z, to z = 1.
    sphere.getSupportPoint(support, Vector4(0, 0, -5));
    EXPECT_NEAR(support.x, 1.0f, 1e-6f);
    EXPECT_NEAR(support.y, 3.0f, 1e-6f);
    EXPECT_NEAR(support.z, 1.0f, 1e-6f);
    // A direction of zero length cannot be normalised; z has to stay at the centre's 3 and not
    // become NaN.
    sphere.getSupportPoint(support, Vector4(0, 0, 0));
    EXPECT_NEAR(support.z, 3.0f, 1e-6f);
}

TEST_F(PrimitiveTest, GeometryBoxIsTheBoundingSphereWhenMovableAndTheVertexBoxWhenFixed) {
    GeometryPrimitive movable(body, &cube, translation(0, 0, 1), 1.0f, COLLIDABLE_CXGEOMETRIC);
    placeBody(*body, Vector4(10, 0, 0));
    movable.updateAabb(0.2f);
    // Half the diagonal of the unit cube, 0.866, plus half the margin of 0.2. A box round the
    // bounding sphere stays valid however the body turns, at the price of being larger than the
    // cube.
    const f32 reach = std::sqrt(3.0f) * 0.5f + 0.1f;
    expectBox(movable.worldAabb, Vector4(10.5f - reach, 0.5f - reach, 1.5f - reach),
              Vector4(10.5f + reach, 0.5f + reach, 1.5f + reach), "movable");
    EXPECT_NEAR(movable.referencePoint.z, 1.5f, 1e-6f);

    RigidBody* ground = newBody();
    ground->makeFixed();
    placeBody(*ground, Vector4(0, -1, 0));
    GeometryPrimitive fixed(ground, &cube, translation(2, 0, 0), 0.0f, COLLIDABLE_GEOMETRIC);
    fixed.updateAabb(0.2f);
    // The cube spans 2 to 3 in x and, with the body at y = -1, -1 to 0 in y; half the margin, 0.1,
    // is added on each side.
    expectBox(fixed.worldAabb, Vector4(1.9f, -1.1f, -0.1f), Vector4(3.1f, 0.1f, 1.1f), "fixed");
    EXPECT_NEAR(fixed.referencePoint.x, 2.5f, 1e-6f);
    // The reference point is kept in body space, so the body's -1 in y does not show.
    EXPECT_NEAR(fixed.referencePoint.y, 0.5f, 1e-6f);

    Aabb box;
    expectBox(fixed.getBodyAabb(box), Vector4(2, 0, 0), Vector4(3, 1, 1), "body box");
    Vector4 v;
    // Vertex 7 has x = 1 and y = 1 in the mesh. The local placement makes x 3; only the world
    // vertex also gets the body's -1 in y.
    fixed.getWorldVertex(v, 7);
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(v.y, 0.0f);
    fixed.getBodyVertex(v, 7);
    EXPECT_EQ(v.y, 1.0f);

    EXPECT_TRUE(fixed.isPointInside(Vector4(2.5f, 0.5f, 0.5f)));
    // This point is inside the mesh in the mesh's own coordinates, but the point is taken in body
    // space, where the cube begins at x = 2.
    EXPECT_FALSE(fixed.isPointInside(Vector4(0.5f, 0.5f, 0.5f)));
    EXPECT_FALSE(fixed.isPointInside(Vector4(2.5f, 1.5f, 0.5f)));
    delete ground;
}

TEST_F(PrimitiveTest, HeightfieldBoxIsItsExtentInTheWorld) {
    body->makeFixed();
    HeightfieldPrimitive field(body, &slope, translation(1, 0, 0), 1);
    placeBody(*body, Vector4(5, 0, 0));
    field.updateAabb(0.2f);
    // The body's 5 and the local 1 put the field at x = 6, and its extent of 10, 5, 20 gets 0.1 on
    // each side.
    expectBox(field.worldAabb, Vector4(5.9f, -0.1f, -0.1f), Vector4(16.1f, 5.1f, 20.1f), "heightfield");
    // The middle of the body box in x: (1 + 11) / 2.
    EXPECT_NEAR(field.referencePoint.x, 6.0f, 1e-5f);
    Aabb box;
    expectBox(field.getBodyAabb(box), Vector4(1, 0, 0), Vector4(11, 5, 20), "body box");
    EXPECT_FALSE(field.isPointInside(Vector4(2, -1, 2)));
}

TEST_F(PrimitiveTest, WorldBoxesFollowTheirBodies) {
    struct Case {
        const char* name;
        std::function<Primitive*(RigidBody*)> make;
        bool moves;
    };
    const f32 up[4] = {0, 1, 0, 0};
    const Case cases[] = {
        {"plane", [&](RigidBody* b) { return phNew<PlanePrimitive>(MEMCLASS_BODY, b, up, 0.0f); }, false},
        {"sphere", [](RigidBody* b) { return phNew<SpherePrimitive>(MEMCLASS_BODY, b, 1.0f, translation(1, 0, 0), 1.0f); },
         true},
        {"geometry",
         [&](RigidBody* b) {
             return phNew<GeometryPrimitive>(MEMCLASS_BODY, b, &cube, translation(0, 2, 0), 1.0f, COLLIDABLE_GEOMETRIC);
         },
         true},
        {"heightfield",
         [&](RigidBody* b) { return phNew<HeightfieldPrimitive>(MEMCLASS_BODY, b, &slope, kIdentityTransform, 0); },
         true},
    };
    const f32 h = 0.70710678f;
    for (const Case& c : cases) {
        RigidBody* owner = newBody();
        Primitive* p = c.make(owner);
        // followBody moves the box and relies on the reference point, so both have to be set by a
        // full update first.
        p->updateAabb(0.1f);
        const Aabb before = p->worldAabb;
        // A quarter turn about y and a move: the box keeps its size and its
        // centre goes where the body takes the reference point.
        placeBody(*owner, Vector4(3, -2, 7), Quaternion(h, 0, h, 0));
        p->followBody();
        if (!c.moves) {
            // A plane's box stays as it was built, even though its body has moved.
            expectBox(p->worldAabb, before.min, before.max, c.name);
        } else {
            Vector4 centre;
            owner->transform.transformPoint(centre, p->referencePoint);
            // The half size is taken from the box before the turn. For the slope this keeps 10 by
            // 20 in x and z, though a quarter turn swaps the two; the box is carried along, not
            // fitted again.
            const Vector4 half = (before.max - before.min) * 0.5f;
            expectBox(p->worldAabb, centre - half, centre + half, c.name, 1e-4f);
            // Makes sure that the box has moved at all.
            EXPECT_NE(p->worldAabb.min.x, before.min.x) << c.name;
        }
        delete p;
        delete owner;
    }
}

TEST_F(PrimitiveTest, MassProperties) {
    // Expected values: a sphere has 4 / 3 * pi * r^3 = 33.51 for radius 2 and 0.4 * m * r * r =
    // 0.4 * 3 * 4 = 4.8; the cube of mass 2 has 2 / 6. An infinite vertex still has to yield
    // finite numbers. Planes and heightfields have no mass properties and return false.
    struct Case {
        const char* name;
        std::function<Primitive*()> make;
        bool has;
        f32 volume;
        f32 inertiaDiagonal;  // scaled by the primitive's mass
        Vector4 centre;
    };
    const f32 up[4] = {0, 1, 0, 0};
    const f32 inf = INFINITY;
    phTriangleStore broken;
    const f32 v[3][4] = {{0, 0, 0, 0}, {inf, 0, 0, 0}, {0, 1, 1, 0}};
    broken.addVertices(&v[0][0], 3);
    const IndexTriangle t[1] = {{{0, 1, 2}}};
    broken.addTriangles(t, 1);
    const Case cases[] = {
        {"sphere radius 2", [&] { return phNew<SpherePrimitive>(MEMCLASS_BODY, body, 2.0f, kIdentityTransform, 3.0f); },
         true, 33.51032f, 3 * 1.6f, Vector4()},
        {"point sphere", [&] { return phNew<SpherePrimitive>(MEMCLASS_BODY, body, 0.0f, kIdentityTransform, 3.0f); },
         true, 0.0f, 0.0f, Vector4()},
        {"unit cube", [&] { return phNew<GeometryPrimitive>(MEMCLASS_BODY, body, &cube, kIdentityTransform, 2.0f, 1024u); },
         true, 1.0f, 2.0f / 6, Vector4(0.5f, 0.5f, 0.5f)},
        {"geometry with an infinite vertex",
         [&] { return phNew<GeometryPrimitive>(MEMCLASS_BODY, body, &broken, kIdentityTransform, 1.0f, 4u); }, true,
         0.0f, 5.3333335f, Vector4()},
        {"plane", [&] { return phNew<PlanePrimitive>(MEMCLASS_BODY, body, up, 0.0f); }, false, 0, 0, Vector4()},
        {"heightfield", [&] { return phNew<HeightfieldPrimitive>(MEMCLASS_BODY, body, &slope, kIdentityTransform, 0); },
         false, 0, 0, Vector4()},
    };
    for (const Case& c : cases) {
        Primitive* p = c.make();
        // Start values that no case expects as its result, to show that the outputs stay untouched
        // when the call returns false.
        Vector4 centre(9, 9, 9);
        Matrix3 inertia = kIdentityMatrix3;
        f32 volume = -1.0f;
        // Keeps warnings about the broken mesh out of the test's output; the text is not examined.
        testing::internal::CaptureStderr();
        const bool has = p->getMassProperties(centre, inertia, volume);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(has, c.has) << c.name;
        EXPECT_EQ(p->massPropertiesValid, c.has) << c.name;
        if (!has) {
            EXPECT_EQ(centre.x, 9.0f) << c.name;
            EXPECT_EQ(volume, -1.0f) << c.name;
            EXPECT_EQ(inertia.at(1, 1), 1.0f) << c.name;
        } else {
            EXPECT_NEAR(volume, c.volume, 1e-4f) << c.name;
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(centre[k], c.centre[k], 1e-5f) << c.name;
                EXPECT_NEAR(inertia.at(k, k), c.inertiaDiagonal, 1e-5f) << c.name;
                EXPECT_NEAR(inertia.at(k, (k + 1) % 3), 0.0f, 1e-5f) << c.name;
            }
        }
        delete p;
    }
}

TEST_F(PrimitiveTest, ClonesKeepShapePlacementMassAndFlags) {
    // The fourth component is not part of the direction, but a clone has to carry it over too.
    const f32 up[4] = {0, 1, 0, 5};
    struct Case {
        const char* name;
        std::function<Primitive*()> make;
        std::function<void(Primitive&, Primitive&)> sameShape;
    };
    const Case cases[] = {
        {"plane", [&] { return phNew<PlanePrimitive>(MEMCLASS_BODY, body, up, 2.0f); },
         [](Primitive& a, Primitive& b) {
             auto& pa = static_cast<PlanePrimitive&>(a);
             auto& pb = static_cast<PlanePrimitive&>(b);
             EXPECT_EQ(pa.normal.y, pb.normal.y);
             EXPECT_EQ(pa.normal.w, pb.normal.w);
             EXPECT_EQ(pa.distance, pb.distance);
         }},
        {"sphere", [&] { return phNew<SpherePrimitive>(MEMCLASS_BODY, body, 1.5f, translation(1, 2, 3), 4.0f); },
         [](Primitive& a, Primitive& b) {
             EXPECT_EQ(static_cast<SpherePrimitive&>(a).radius, static_cast<SpherePrimitive&>(b).radius);
         }},
        {"geometry", [&] { return phNew<GeometryPrimitive>(MEMCLASS_BODY, body, &cube, translation(1, 2, 3), 4.0f, 1024u); },
         [](Primitive& a, Primitive& b) {
             // The pointers are compared, not the contents: a clone shares the geometry of its
             // source. The same goes for the heightfield below.
             EXPECT_EQ(static_cast<GeometryPrimitive&>(a).geometry, static_cast<GeometryPrimitive&>(b).geometry);
         }},
        {"heightfield",
         [&] { return phNew<HeightfieldPrimitive>(MEMCLASS_BODY, body, &slope, translation(1, 2, 3), 1); },
         [](Primitive& a, Primitive& b) {
             auto& ha = static_cast<HeightfieldPrimitive&>(a);
             auto& hb = static_cast<HeightfieldPrimitive&>(b);
             EXPECT_EQ(ha.heightfield, hb.heightfield);
             EXPECT_EQ(ha.flag, hb.flag);
         }},
    };
    RigidBody* other = newBody();
    for (const Case& c : cases) {
        Primitive* source = c.make();
        // These are set after construction, so a clone that only repeats the constructor call
        // would not have them.
        source->userWord = 77;
        source->phantom = 1;
        source->collisionGroups = 0x30;
        Vector4 centre;
        Matrix3 inertia;
        f32 volume;
        // Called before cloning, so that the source already holds its computed volume and valid
        // flag and the clone has to take them over.
        const bool hasMass = source->getMassProperties(centre, inertia, volume);
        Primitive* copy = source->clone(other);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(copy->body, other);
        EXPECT_EQ(copy->typeCode, source->typeCode);
        // Everything else is copied, but each primitive needs an id of its own.
        EXPECT_NE(copy->id, source->id);
        EXPECT_EQ(copy->mass, source->mass);
        EXPECT_EQ(copy->localTransform.translation[2], source->localTransform.translation[2]);
        EXPECT_EQ(copy->userWord, 77u);
        EXPECT_EQ(copy->phantom, 1);
        EXPECT_EQ(copy->collisionGroups, 0x30u);
        EXPECT_EQ(copy->massPropertiesValid, hasMass);
        EXPECT_EQ(copy->volume, source->volume);
        EXPECT_EQ(copy->getAllocationSize(), source->getAllocationSize());
        EXPECT_EQ(copy->getMemoryClass(), MEMCLASS_BODY);
        c.sameShape(*source, *copy);
        delete copy;
        delete source;
    }
    delete other;
}

}  // namespace
