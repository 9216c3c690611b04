// The triangle-geometry agents: a convex shape, a sphere or a triangle soup
// against triangle geometry or heightfield triangles, through every
// bounding-volume path, with the rules for penetrations, stored contacts,
// feature indices and crowded contacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "base/crand.h"
#include "phcollide/collisionagents.h"
#include "phcollide/detectorfixtures.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/materialprovider.h"
#include "phcollide/meshfixtures.h"
#include "phcollide/paircache.h"
#include "phcollide/trianglefixtures.h"

namespace {

// The bounding volume a triangle geometry is given.
enum class Volume { None, Mopp, Kdop, ObbTree };

// Remembers the feature index it is asked about.
class FeatureProbe : public MaterialProvider {
public:
    // Only the index is recorded. The two f32 references stay as the caller set them, so a probe
    // does not change the material values of the contacts it watches.
    void getMaterial(Primitive*, const Vector4&, i32 feature, f32&, f32&) override { features.push_back(feature); }
    std::vector<i32> features;
};

// The builders give each body one primitive, and the tests reach it through sphereOf whatever its
// shape, boxes and meshes included. A test builds two bodies, passes them to dispatch with a fresh
// Found, and reads the contacts, penetrations and phantoms collected there. Gaps are mostly set to
// 0.05 so that expected distances can be read off the positions.
class TriangleAgentTest : public AgentTest {
protected:
    // Each mesh is entered in meshes, so callers use the returned pointer without freeing it.
    phTriangleStore* newMesh() {
        meshes.push_back(phNew<phTriangleStore>(MEMCLASS_GEOMETRY));
        return meshes.back();
    }
    // The 4 x 4 m floor y = 0 around the origin: 32 triangles.
    phTriangleStore* floorMesh() {
        phTriangleStore* mesh = newMesh();
        // The corner (-2, -2) centres the grid on the origin. 4 x 4 cells of two triangles give
        // indices 0 to 31, the range that the contact tests hold featureB to.
        addHeightGrid(*mesh, 4, 4, 1.0f, -2.0f, -2.0f, flatGround);
        return mesh;
    }
    RigidBody* sphere(const Vector4& at) { return keep(newSphereBody(at, 0.5f)); }
    // The cube has side 1 and is centred on the body's origin, so an unrotated box at height 0.55
    // has its underside at 0.05.
    RigidBody* convexBox(const Vector4& at, const Quaternion& rotation = kIdentityQuaternion) {
        phTriangleStore* mesh = newMesh();
        addBoxMesh(*mesh, Vector4(-0.5f, -0.5f, -0.5f), Vector4(0.5f, 0.5f, 0.5f));
        PrimitiveDescriptor d;
        d.geometry = mesh;
        d.convex = true;
        d.mass = 1.0f;
        RigidBody* body = place(d, at);
        // place takes a position but no rotation, so the body is placed a second time with both.
        // The bounds are then recomputed, because those from the first placement would not fit a
        // tipped box.
        placeBody(*body, at, rotation);
        body->primitives[0]->updateAabb(kTolerance);
        return body;
    }
    // Triangle geometry holding exactly the given volume; the k-DOP and MOPP
    // queries of spheres need a fixed body, so those are fixed.
    RigidBody* triangles(phTriangleStore* mesh, Volume volume, const Vector4& at = Vector4()) {
        // The code has to be in the bounding-volume cache under this mesh before acquireMopp is
        // called further down.
        if (volume == Volume::Mopp) {
            EXPECT_TRUE(giveMopp(*mesh));
        }
        PrimitiveDescriptor d;
        d.geometry = mesh;
        d.mass = volume == Volume::Mopp || volume == Volume::Kdop ? 0.0f : 1.0f;
        RigidBody* body = keep(newBody());
        body->createPrimitive(d);
        placeBody(*body, at);
        GeometryPrimitive* g = geometryOf(body);
        // At most one of these runs, which is what lets a test choose the path. With Volume::None
        // the geometry holds no volume, and a sphere is then tested against all triangles.
        if (volume == Volume::Mopp) g->acquireMopp();
        if (volume == Volume::Kdop) g->acquireKdop();
        if (volume == Volume::ObbTree) g->acquireObbTree();
        return body;
    }
    // A closed box of triangles holding the given volumes.
    RigidBody* boxSoup(const Vector4& at, const std::vector<Volume>& volumes) {
        // The list must not be empty: the first volume goes through triangles(), which also
        // derives the mass from it. {ObbTree, Mopp} therefore gives a movable body that holds MOPP
        // code as well, while {Mopp} gives a fixed one.
        phTriangleStore* mesh = newMesh();
        addBoxMesh(*mesh, Vector4(-0.5f, -0.5f, -0.5f), Vector4(0.5f, 0.5f, 0.5f));
        RigidBody* body = triangles(mesh, volumes[0], at);
        for (size_t k = 1; k < volumes.size(); ++k) {
            if (volumes[k] == Volume::Mopp) {
                EXPECT_TRUE(giveMopp(*mesh));
                geometryOf(body)->acquireMopp();
            } else {
                // Any later entry that is not Mopp arrives here, so Kdop is the one other value
                // meant to follow the first.
                geometryOf(body)->acquireKdop();
            }
        }
        return body;
    }
    // The body sits at the origin without rotation, so heightfield coordinates and world
    // coordinates are the same in these tests.
    RigidBody* heightfield(HeightfieldShape* shape) {
        PrimitiveDescriptor d;
        d.type = PrimitiveDescriptor::HEIGHTFIELD;
        d.heightfield = shape;
        return place(d, Vector4());
    }
    static GeometryPrimitive* geometryOf(RigidBody* body) {
        // The cast is unchecked. It holds for bodies built from a triangle store, not for spheres
        // or heightfields.
        return static_cast<GeometryPrimitive*>(body->primitives[0]);
    }

    // Slope 0 makes this flat ground at y = 0, and tests place shapes near (5, 5), the middle of
    // its 10 x 10 area, well away from the border.
    SlopeHeightfield flatField{0.0f, Vector4(10, 5, 10)};
};

// The volume held by the ground selects the path, and every path must agree on order, distance and
// normal. The names in the table appear in failure messages, since all cases share the same
// assertions.
TEST_F(TriangleAgentTest, EveryPathGivesContacts) {
    struct Case {
        const char* path;
        bool isSphere;
        Volume volume;
    };
    const Case cases[] = {
        {"convex, MOPP", false, Volume::Mopp},       {"convex, k-DOP tree", false, Volume::Kdop},
        {"convex, OBB tree", false, Volume::ObbTree}, {"sphere, MOPP", true, Volume::Mopp},
        {"sphere, k-DOP tree", true, Volume::Kdop},   {"sphere, OBB tree", true, Volume::ObbTree},
        {"sphere, all triangles", true, Volume::None},
    };
    // 0.05 above the floor, over the inside of a triangle.
    const Vector4 at(0.3f, 0.55f, 0.2f);
    for (const Case& c : cases) {
        RigidBody* ground = triangles(floorMesh(), c.volume);
        RigidBody* shape = c.isSphere ? sphere(at) : convexBox(at);
        Found found;
        dispatch(shape, ground, found);
        EXPECT_TRUE(found.penetrations.isEmpty()) << c.path;
        ASSERT_FALSE(found.contacts.empty()) << c.path;
        // The sphere is nearest to one interior point, so neighbouring triangles must not add
        // contacts. The box's underside spans several triangles and may give more than one.
        if (c.isSphere) {
            EXPECT_EQ(found.contacts.size(), 1u) << c.path;
        }
        for (const ContactList& record : found.contacts) {
            // The shape is named first and the ground second on each path, so the normal points
            // up, from the ground towards the shape.
            EXPECT_EQ(record.first, sphereOf(shape)) << c.path;
            EXPECT_EQ(record.second, sphereOf(ground)) << c.path;
            EXPECT_NEAR(record.point.distance, 0.05f, 2e-3f) << c.path;
            EXPECT_NEAR(record.point.normal.y, 1.0f, 1e-4f) << c.path;
            EXPECT_GE(record.point.featureB, 0) << c.path;
            EXPECT_LT(record.point.featureB, 32) << c.path;
        }
    }
}

TEST_F(TriangleAgentTest, AConvexShapeMeetsHeightfieldTriangles) {
    RigidBody* ground = heightfield(&flatField);
    RigidBody* box = convexBox(Vector4(5, 0.55f, 5));
    Found found;
    dispatch(box, ground, found);
    ASSERT_FALSE(found.contacts.empty());
    for (const ContactList& record : found.contacts) {
        EXPECT_NEAR(record.point.distance, 0.05f, 2e-3f);
        EXPECT_NEAR(record.point.normal.y, 1.0f, 1e-4f);
        // Heightfield triangles are gathered per query and are not part of a stored mesh, so the
        // contact carries -1 where mesh triangles give an index.
        EXPECT_EQ(record.point.featureB, -1);
    }
    // The underside is now at 0.4 - 0.5 = -0.1, below the ground. A second Found keeps the
    // contacts of the first dispatch out of the result.
    moveBody(*box, Vector4(5, 0.4f, 5), kTolerance);
    Found sunk;
    dispatch(box, ground, sunk);
    EXPECT_EQ(sunk.penetrations.getSize(), 1);
}

TEST_F(TriangleAgentTest, AConvexShapeOverNoTriangleReportsNothingNotEvenStoredContacts) {
    ListedHeightfield field;
    field.addFlatTriangle(3, 7, 3, 7, 0.0f);
    RigidBody* ground = heightfield(&field);
    // Tipped onto one corner, which the pair stores.
    const f32 s = std::sin(0.3f);
    RigidBody* box = convexBox(Vector4(5, 0.86f, 5), Quaternion(std::cos(0.3f), s * 0.7071068f, 0, s * 0.7071068f));
    // Repeated dispatches of the same two bodies, without moving them, let the pair build up the
    // stored contacts examined below.
    for (int step = 0; step < 3; ++step) {
        Found found;
        dispatch(box, ground, found);
        EXPECT_FALSE(found.contacts.empty());
    }
    bool found = false;
    // The cache is searched by the key of the ordered pair, so the two primitives are put in order
    // first. The found flag has to be checked before the slot's contents mean anything.
    const ContactSlot& slot =
        detector->getContactCache().lookup(orderedPair(sphereOf(box), sphereOf(ground)).key(), found);
    ASSERT_TRUE(found);
    EXPECT_FALSE(slot.contacts.empty()) << "the pair keeps contacts from step to step";
    // The query now returns vertices but no triangles. The box has not moved, so its stored
    // contacts would still be within reach, and the empty result shows that they are not reported
    // without a triangle.
    field.triangles.clear();
    Found none;
    dispatch(box, ground, none);
    EXPECT_TRUE(none.contacts.empty() && none.penetrations.isEmpty());
}

// The triangles come in the listed order: the second one reaches into the
// box.
TEST_F(TriangleAgentTest, APenetratingTriangleEndsAConvexPair) {
    ListedHeightfield field;
    field.addFlatTriangle(4, 6, 4, 6, 0.0f);
    field.addFlatTriangle(4, 6, 4, 6, 0.2f);
    RigidBody* ground = heightfield(&field);
    RigidBody* box = convexBox(Vector4(5, 0.55f, 5));
    Found found;
    dispatch(box, ground, found);
    EXPECT_EQ(found.penetrations.getSize(), 1);
    for (const ContactList& record : found.contacts) EXPECT_NEAR(record.point.distance, 0.05f, 2e-3f);

    // For a phantom the same overlap goes to the phantom list, and the contact with the first
    // triangle is not reported either.
    box->setPhantom(true);
    Found ghost;
    dispatch(box, ground, ghost);
    EXPECT_TRUE(ghost.penetrations.isEmpty() && ghost.contacts.empty());
    EXPECT_EQ(ghost.phantoms.getSize(), 1);

    // The hook refuses every contact while the box is still a phantom, so this also shows that a
    // refused overlap does not enter the phantom list.
    detector->setContactFilterHook([](Primitive*, Primitive*, ContactPoint*) { return false; });
    Found refused;
    dispatch(box, ground, refused);
    EXPECT_TRUE(refused.penetrations.isEmpty() && refused.phantoms.isEmpty() && refused.contacts.empty());
}

// A pair let through overlapping (one the recovery could not take apart)
// without friction keeps no record of the triangle measured apart before the
// one that reaches into the box: its contacts are the ones measured across
// the overlap. With friction the record 5 cm apart stays, as documented.
TEST_F(TriangleAgentTest, AnOverlapLetThroughDropsFrictionlessRecordsMeasuredBeforeIt) {
    for (f32 friction : {0.0f, 0.5f}) {
        ListedHeightfield field;
        field.addFlatTriangle(4, 6, 4, 6, 0.0f);
        field.addFlatTriangle(4, 6, 4, 6, 0.2f);
        RigidBody* ground = heightfield(&field);
        RigidBody* box = convexBox(Vector4(5, 0.55f, 5));
        ground->friction = friction;
        box->friction = friction;
        const CollidablePair pair = orderedPair(sphereOf(box), sphereOf(ground));
        // The pair must be marked before dispatch. Each friction value gets new bodies, so neither
        // the mark nor stored contacts carry over from the previous round.
        detector->toleratePair(pair.first, pair.second);
        Found found;
        dispatch(box, ground, found);
        // Tolerating the pair does not hide the overlap: it is still counted as a penetration, and
        // contacts are produced besides.
        EXPECT_EQ(found.penetrations.getSize(), 1) << friction;
        const auto apart = std::count_if(found.contacts.begin(), found.contacts.end(),
                                         [](const ContactList& record) { return record.point.distance > 0.0f; });
        EXPECT_EQ(apart, friction > 0.0f ? 1 : 0) << friction;
        // At least one record must have a distance of zero or less, which is the contact measured
        // across the overlap.
        EXPECT_LT(static_cast<size_t>(apart), found.contacts.size()) << "the overlap is measured; friction " << friction;
    }
}

// Two triangles; the all-triangle order of two is always the second first.
TEST_F(TriangleAgentTest, ASphereKeepsItsEarlierRecordsWhenATriangleReachesIn) {
    phTriangleStore* mesh = newMesh();
    // Only the corner (1, 1) exceeds 1.5 and is raised to 0.6. Triangle 0 stays flat, and triangle
    // 1 climbs from the diagonal x + z = 0 as y = 0.3 * (x + z).
    addHeightGrid(*mesh, 1, 1, 2.0f, -1.0f, -1.0f, [](f32 x, f32 z) { return x + z > 1.5f ? 0.6f : 0.0f; });
    // Triangle 0 lies under the sphere's centre; triangle 1 rises through it.
    RigidBody* ground = triangles(mesh, Volume::None);
    // The ball is 0.05 above triangle 0. Its nearest point on triangle 1 is the middle of the
    // diagonal, about 0.896 from the centre and so 0.396 from the surface, which gives no second
    // contact.
    RigidBody* ball = sphere(Vector4(-0.5f, 0.55f, -0.5f));
    Found found;
    dispatch(ball, ground, found);
    EXPECT_EQ(found.penetrations.getSize(), 0);
    ASSERT_EQ(found.contacts.size(), 1u);

    // Under the new centre triangle 1 is at height 0.3 * 0.4 = 0.12. The distance to its plane is
    // 0.43 / 1.086 = 0.396, less than the radius 0.5, so the ball is about 0.1 deep.
    moveBody(*ball, Vector4(0.2f, 0.55f, 0.2f), kTolerance);
    Found reaching;
    dispatch(ball, ground, reaching);
    EXPECT_EQ(reaching.penetrations.getSize(), 1);
}

TEST_F(TriangleAgentTest, TheAllTriangleOrderDrawsOnTheSharedGeneratorButNotTheResult) {
    phTriangleStore* mesh = newMesh();
    addHeightGrid(*mesh, 4, 4, 1.0f, -2.0f, -2.0f, [](f32 x, f32 z) { return 0.1f * x * x + 0.05f * z; });
    RigidBody* ground = triangles(mesh, Volume::None);
    RigidBody* ball = sphere(Vector4(0.6f, 0.65f, 0.6f));
    // The draws are counted by comparing generator states. After seeding and dispatching, the next
    // number must equal the one that follows 31 plain draws from the same seed, 31 being one less
    // than the 32 triangles.
    auto contactsAfterSeed = [&](u32 seed) {
        Crt_Srand(seed);
        Found found;
        dispatch(ball, ground, found);
        const int next = Crt_Rand();
        Crt_Srand(seed);
        for (int k = 1; k < 32; ++k) Crt_Rand();
        EXPECT_EQ(next, Crt_Rand()) << "one draw for each triangle but the first";
        std::vector<i32> features;
        for (const ContactList& record : found.contacts) features.push_back(record.point.featureB);
        // The seed changes the order in which triangles are visited, so the indices are sorted to
        // compare the sets of triangles and not their order.
        std::sort(features.begin(), features.end());
        return features;
    };
    const std::vector<i32> first = contactsAfterSeed(1);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(contactsAfterSeed(12345), first);
}

// On the MOPP path the material lookup sees no triangle for the geometry;
// the triangle's index is written once the contact is accepted.
TEST_F(TriangleAgentTest, TheMoppPathNamesTheTriangleOnlyAfterTheMaterialLookup) {
    for (Volume volume : {Volume::Mopp, Volume::Kdop, Volume::ObbTree}) {
        RigidBody* ground = triangles(floorMesh(), volume);
        FeatureProbe probe;
        sphereOf(ground)->materialProvider = &probe;
        RigidBody* box = convexBox(Vector4(0.3f, 0.55f, 0.2f));
        Found found;
        dispatch(box, ground, found);
        // Without at least one lookup, the check on each recorded feature would pass with nothing
        // tested.
        ASSERT_FALSE(probe.features.empty());
        for (i32 feature : probe.features) EXPECT_EQ(feature >= 0, volume != Volume::Mopp);
        for (const ContactList& record : found.contacts) EXPECT_GE(record.point.featureB, 0);
        // The probe lives for one round of the loop while the body lasts longer, so the pointer is
        // cleared before the probe is destroyed.
        sphereOf(ground)->materialProvider = nullptr;
    }
}

// The table shows the choice of path. If both soups hold an OBB tree, those are used whatever else
// is held. If one holds an OBB tree and the other MOPP code or a k-DOP tree, the latter is named
// first. Without an OBB tree on either side, or with no volume on one, nothing is found. Triangle
// indices are missing where MOPP code is used.
TEST_F(TriangleAgentTest, TriangleSoupsMeetThroughTheirTreesOrNotAtAll) {
    struct Case {
        const char* kind;
        std::vector<Volume> lower;
        std::vector<Volume> upper;
        // Which side the records name first: 0 none found, 1 the lower, 2 the
        // upper.
        int first;
        bool featureIndices;
    };
    const Case cases[] = {
        {"two OBB trees", {Volume::ObbTree}, {Volume::ObbTree}, 2, true},
        {"OBB trees besides other volumes", {Volume::ObbTree, Volume::Mopp}, {Volume::ObbTree, Volume::Kdop}, 2, true},
        {"MOPP and OBB tree", {Volume::Mopp}, {Volume::ObbTree}, 1, false},
        {"OBB tree and MOPP", {Volume::ObbTree}, {Volume::Mopp}, 2, false},
        {"k-DOP tree and OBB tree", {Volume::Kdop}, {Volume::ObbTree}, 1, true},
        {"OBB tree and k-DOP tree", {Volume::ObbTree}, {Volume::Kdop}, 2, true},
        {"two MOPPs", {Volume::Mopp}, {Volume::Mopp}, 0, false},
        {"MOPP and k-DOP tree", {Volume::Mopp}, {Volume::Kdop}, 0, false},
        {"no volume", {Volume::None}, {Volume::ObbTree}, 0, false},
    };
    for (const Case& c : cases) {
        RigidBody* lower = boxSoup(Vector4(), c.lower);
        // The lower box ends at 0.5 and the upper begins at 1.05 - 0.5 = 0.55, which gives the gap
        // of 0.05.
        RigidBody* upper = boxSoup(Vector4(0, 1.05f, 0), c.upper);
        Found found;
        dispatch(lower, upper, found);
        EXPECT_TRUE(found.penetrations.isEmpty()) << c.kind;
        if (c.first == 0) {
            EXPECT_TRUE(found.contacts.empty()) << c.kind;
            continue;
        }
        ASSERT_FALSE(found.contacts.empty()) << c.kind;
        for (const ContactList& record : found.contacts) {
            EXPECT_EQ(record.first, sphereOf(c.first == 1 ? lower : upper)) << c.kind;
            EXPECT_NEAR(record.point.distance, 0.05f, 2e-3f) << c.kind;
            // Which soup is named first varies from case to case and the normal's sign may vary
            // with it, so only its size along y is checked.
            EXPECT_NEAR(std::fabs(record.point.normal.y), 1.0f, 1e-4f) << c.kind;
            EXPECT_EQ(record.point.featureA >= 0 && record.point.featureB >= 0, c.featureIndices) << c.kind;
        }
    }
}

// The upper box begins at 0.8 - 0.5 = 0.3, which is 0.2 below the top of the lower one. Unlike a
// convex box set as a phantom, a phantom soup is still reported as penetrating.
TEST_F(TriangleAgentTest, IntersectingSoupsArePenetratingEvenAsPhantoms) {
    for (bool phantom : {false, true}) {
        RigidBody* lower = boxSoup(Vector4(), {Volume::ObbTree});
        RigidBody* upper = boxSoup(Vector4(0.3f, 0.8f, 0.1f), {Volume::ObbTree});
        upper->setPhantom(phantom);
        Found found;
        dispatch(lower, upper, found);
        EXPECT_EQ(found.penetrations.getSize(), 1) << phantom;
        EXPECT_TRUE(found.phantoms.isEmpty()) << phantom;
    }
}

// Each soup contact is dropped when one already found lies within
// sqrt(0.001) tolerances of it, of whichever pair.
TEST_F(TriangleAgentTest, CrowdedSoupContactsAreDropped) {
    RigidBody* lower = boxSoup(Vector4(), {Volume::ObbTree});
    RigidBody* upper = boxSoup(Vector4(0, 1.05f, 0), {Volume::ObbTree});
    Found found;
    dispatch(lower, upper, found);
    const size_t first = found.contacts.size();
    ASSERT_GT(first, 0u);
    for (size_t i = 0; i < first; ++i)
        for (size_t j = i + 1; j < first; ++j)
            EXPECT_GE(lengthSquared(found.contacts[i].point.position - found.contacts[j].point.position),
                      0.001f * kTolerance * kTolerance);
    // The same Found is passed again on purpose. Each new contact meets its own copy from the
    // first dispatch, whereas an empty Found would accept them all once more.
    dispatch(lower, upper, found);
    EXPECT_EQ(found.contacts.size(), first) << "the same contacts again are all crowded out";
}

}  // namespace
