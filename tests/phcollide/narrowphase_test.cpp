// The narrowphase dispatch: every pair kind reaches its agent by the sum of
// the type codes, with the shared rules for tolerance, penetration,
// phantoms, the contact filter and materials.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "phcollide/collisionagents.h"
#include "phcollide/detectorfixtures.h"
#include "phcollide/freshcontacts.h"
#include "phcollide/materialprovider.h"
#include "phcollide/meshfixtures.h"
#include "phcollide/paircache.h"
#include "phcollide/worldscenes.h"

namespace {

// A user-defined shape touching whatever it is asked about, 0.05 away.
class TouchingShape : public ShapeCallback {
public:
    void* getShapeData() override { return nullptr; }
    void getLocalBox(f32 minOut[4], f32 maxOut[4]) override {
        for (int k = 0; k < 4; ++k) minOut[k] = -0.5f, maxOut[k] = 0.5f;
    }
    void getBoundingSphere(f32 centreOut[4], f32& radiusOut) override {
        for (int k = 0; k < 4; ++k) centreOut[k] = 0.0f;
        radiusOut = 0.5f;
    }
    bool isPointInside(const f32*) override { return false; }
    void collide(Primitive* self, Primitive*, bool& penetratingOut, bool& touchingOut,
                 std::vector<ContactPoint>& contactsOut) override {
        penetratingOut = false;
        touchingOut = true;
        ContactPoint point;
        point.normal = Vector4(0, 1, 0);
        point.position = self->body->position;
        point.distance = 0.05f;
        contactsOut.push_back(point);
        contactsOut.push_back(point);  // a duplicate, merged into one
    }
};

// The friction of a surface painted on the collidable; restitution unknown.
class PaintedMaterial : public MaterialProvider {
public:
    void getMaterial(Primitive*, const Vector4&, i32, f32& frictionOut, f32&) override { frictionOut = 0.9f; }
};

class NarrowphaseTest : public AgentTest {
protected:
    RigidBody* sphere(const Vector4& at) { return keep(newSphereBody(at, 0.5f)); }
    RigidBody* box(const Vector4& at, bool convex) {
        phTriangleStore* mesh = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
        addBoxMesh(*mesh, Vector4(-0.5f, -0.5f, -0.5f), Vector4(0.5f, 0.5f, 0.5f));
        meshes.push_back(mesh);
        PrimitiveDescriptor d;
        d.type = PrimitiveDescriptor::GEOMETRY;
        d.geometry = mesh;
        d.convex = convex;
        d.mass = 1.0f;
        return place(d, at);
    }
    // The ground y = 0, as a plane or as a flat heightfield over [0, 10].
    RigidBody* plane() {
        PrimitiveDescriptor::PlaneShape shape{{0, 1, 0, 0}, 0.0f};
        PrimitiveDescriptor d;
        d.type = PrimitiveDescriptor::PLANE;
        d.plane = &shape;
        return place(d, Vector4());
    }
    RigidBody* heightfield(bool vertexAgent) {
        PrimitiveDescriptor d;
        d.type = PrimitiveDescriptor::HEIGHTFIELD;
        d.heightfield = &flat;
        d.convex = vertexAgent;
        return place(d, Vector4());
    }
    RigidBody* user(const Vector4& at) {
        PrimitiveDescriptor d;
        d.type = PrimitiveDescriptor::CALLBACK;
        d.callback = &touching;
        d.mass = 1.0f;
        return place(d, at);
    }
    SlopeHeightfield flat{0.0f, Vector4(10, 5, 10)};
    TouchingShape touching;
};

TEST_F(NarrowphaseTest, EveryPairKindReachesItsAgent) {
    // Each pair is 0.05 apart; the heightfield pairs stand over its middle.
    struct Case {
        const char* kind;
        std::function<RigidBody*()> a;
        std::function<RigidBody*()> b;
        // Which side the records name first: 0 = a, 1 = b.
        int firstSide;
        f32 normalY;
    };
    const Vector4 middle(5, 0.55f, 5);
    const Case cases[] = {
        {"CXIMPLICIT_CXIMPLICIT", [&] { return sphere(Vector4(0, 1.05f, 0)); }, [&] { return sphere(Vector4()); }, 0,
         1.0f},
        {"CXIMPLICIT_IMPLICIT", [&] { return sphere(Vector4(0, 0.55f, 0)); }, [&] { return plane(); }, 0, 1.0f},
        {"CXIMPLICIT_CXGEOMETRIC", [&] { return sphere(Vector4(0, 1.05f, 0)); }, [&] { return box(Vector4(), true); },
         0, 1.0f},
        {"HK_CONFIG_PRODUCT", [&] { return sphere(Vector4(2, 0.55f, 2)); }, [&] { return heightfield(false); }, 0,
         1.0f},
        {"IMPLICIT_GEOMETRIC", [&] { return plane(); }, [&] { return box(Vector4(0, 0.55f, 0), false); }, 0, -1.0f},
        {"CXGEOMETRIC_IMPLICIT", [&] { return box(Vector4(0, 0.55f, 0), true); }, [&] { return plane(); }, 0, 1.0f},
        {"CXGEOMETRIC_CXGEOMETRIC", [&] { return box(Vector4(0, 1.05f, 0), true); },
         [&] { return box(Vector4(), true); }, 0, 1.0f},
        {"HEIGHTFIELD_GEOMETRIC", [&] { return heightfield(true); }, [&] { return box(middle, false); }, 1, 1.0f},
        {"CXGEOMETRIC_HEIGHTFIELD", [&] { return box(middle, true); }, [&] { return heightfield(true); }, 0, 1.0f},
        {"UserDefined", [&] { return user(Vector4(0, 3, 0)); }, [&] { return sphere(Vector4()); }, 0, 1.0f},
    };
    for (const Case& c : cases) {
        // Made second, a comes first among equal type codes.
        RigidBody* b = c.b();
        RigidBody* a = c.a();
        ASSERT_EQ(orderedPair(sphereOf(a), sphereOf(b)).first, sphereOf(a)) << c.kind;
        Found found;
        dispatch(a, b, found);
        EXPECT_TRUE(found.penetrations.isEmpty()) << c.kind;
        ASSERT_FALSE(found.contacts.empty()) << c.kind;
        for (const ContactList& record : found.contacts) {
            EXPECT_EQ(record.first, sphereOf(c.firstSide == 0 ? a : b)) << c.kind;
            EXPECT_NEAR(record.point.distance, 0.05f, 2e-3f) << c.kind;
            EXPECT_NEAR(record.point.normal.y, c.normalY, 1e-4f) << c.kind;
            EXPECT_EQ(record.point.frictionA, record.first->body->friction) << c.kind;
        }
    }
}

TEST_F(NarrowphaseTest, PairsWithoutAnAgentFindNothing) {
    struct Case {
        const char* kind;
        std::function<RigidBody*()> a;
        std::function<RigidBody*()> b;
    };
    const Case cases[] = {
        {"two planes", [&] { return plane(); }, [&] { return plane(); }},
        {"plane and heightfield", [&] { return plane(); }, [&] { return heightfield(true); }},
        {"two heightfields", [&] { return heightfield(true); }, [&] { return heightfield(true); }},
        {"heightfield without its flag and geometry", [&] { return heightfield(false); },
         [&] { return box(Vector4(5, 0.55f, 5), false); }},
    };
    for (const Case& c : cases) {
        RigidBody* a = c.a();
        RigidBody* b = c.b();
        Found found;
        dispatch(a, b, found);
        EXPECT_TRUE(found.contacts.empty() && found.penetrations.isEmpty() && found.phantoms.isEmpty()) << c.kind;
    }
}

TEST_F(NarrowphaseTest, PenetrationsGoToThePenetratingOrThePhantomPairs) {
    RigidBody* a = sphere(Vector4(0, 0.9f, 0));
    RigidBody* b = box(Vector4(), true);
    Found found;
    dispatch(a, b, found);
    ASSERT_EQ(found.penetrations.getSize(), 1);
    EXPECT_TRUE(found.contacts.empty());

    a->setPhantom(true);
    Found ghost;
    dispatch(a, b, ghost);
    EXPECT_TRUE(ghost.penetrations.isEmpty());
    EXPECT_EQ(ghost.phantoms.getSize(), 1);
    moveBody(*a, Vector4(0, 1.05f, 0), kTolerance);
    Found near;
    dispatch(a, b, near);
    EXPECT_TRUE(near.contacts.empty() && near.phantoms.isEmpty()) << "a phantom never makes a contact";
}

TEST_F(NarrowphaseTest, TheToleranceBoundsContactsExactly) {
    CollisionDetector* wide = phNew<CollisionDetector>(MEMCLASS_COLLISION, 0.125f);
    struct Case {
        f32 gap;
        size_t contacts;
        i32 penetrations;
    };
    for (const Case& c : {Case{0.125f, 0, 0}, Case{0.0f, 1, 0}, Case{0.0625f, 1, 0}, Case{-0.0625f, 0, 1}}) {
        RigidBody* a = sphere(Vector4(0, 0, 0));
        RigidBody* b = sphere(Vector4(1.0f + c.gap, 0, 0));
        Found found;
        wide->narrowphaseDispatch(sphereOf(b), sphereOf(a), found.penetrations, found.phantoms, found.contacts);
        EXPECT_EQ(found.contacts.size(), c.contacts) << c.gap;
        EXPECT_EQ(found.penetrations.getSize(), c.penetrations) << c.gap;
    }
    delete wide;
}

// A sphere off a convex box's face, edge and corner, the box upright and
// turned: within the tolerance it touches, beyond it not.
TEST_F(NarrowphaseTest, ASphereOffAConvexBoxTouchesItWithinTheToleranceOnly) {
    struct Case {
        const char* where;
        Vector4 nearest;  // the box's point nearest to the sphere, upright
    };
    const f32 s = std::sin(0.3f), c = std::cos(0.3f);
    for (const Quaternion& turn : {kIdentityQuaternion, Quaternion(c, 0.6f * s, 0.0f, 0.8f * s)}) {
        for (const Case& k : {Case{"face", Vector4(0.5f, 0, 0)}, Case{"edge", Vector4(0.5f, 0.5f, 0)},
                              Case{"corner", Vector4(0.5f, 0.5f, 0.5f)}}) {
            for (f32 share : {0.9f, 1.1f}) {
                const Vector4 away = k.nearest * ((0.5f + share * kTolerance) / length(k.nearest));
                RigidBody* b = box(Vector4(), true);
                placeBody(*b, Vector4(), turn);
                b->primitives[0]->updateAabb(kTolerance);
                RigidBody* a = sphere(turn.rotate(k.nearest + away));
                Found found;
                dispatch(a, b, found);
                EXPECT_EQ(found.contacts.size(), share < 1.0f ? 1u : 0u) << k.where << " at " << share;
            }
        }
    }
}

TEST_F(NarrowphaseTest, TheContactFilterAndMaterialsDecideEveryContact) {
    RigidBody* b = sphere(Vector4());
    RigidBody* a = sphere(Vector4(0, 1.05f, 0));
    a->friction = 0.3f;
    a->restitution = 0.4f;
    PaintedMaterial paint;
    sphereOf(b)->materialProvider = &paint;
    Found found;
    dispatch(a, b, found);
    ASSERT_EQ(found.contacts.size(), 1u);
    EXPECT_EQ(found.contacts[0].point.frictionA, 0.3f);
    EXPECT_EQ(found.contacts[0].point.restitutionA, 0.4f);
    EXPECT_EQ(found.contacts[0].point.frictionB, 0.9f);
    EXPECT_EQ(found.contacts[0].point.restitutionB, b->restitution) << "-1 keeps the body's value";

    detector->setContactFilterHook([](Primitive*, Primitive*, ContactPoint*) { return false; });
    Found refused;
    dispatch(a, b, refused);
    moveBody(*a, Vector4(0, 0.5f, 0), kTolerance);
    dispatch(a, b, refused);
    EXPECT_TRUE(refused.contacts.empty() && refused.penetrations.isEmpty());
}

// Within a run of remembered queries a convex pair measured where it stood
// takes its last measurement again: every dispatch, whether the box moved,
// came back or stayed, finds to the bit what a detector outside a run finds.
TEST_F(NarrowphaseTest, AConvexPairFindsWithinARunOfQueriesWhatItFindsOutsideOne) {
    RigidBody* lower = box(Vector4(), true);
    RigidBody* upper = box(Vector4(0, 1.05f, 0), true);
    CollisionDetector* reference = phNew<CollisionDetector>(MEMCLASS_COLLISION, kTolerance);
    const CollidablePair pair = orderedPair(sphereOf(upper), sphereOf(lower));
    auto sameBits = [](const Vector4& x, const Vector4& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    const f32 s = std::sin(0.05f), c = std::cos(0.05f);
    struct Case {
        Vector4 at;
        Quaternion turn;
    };
    const Case cases[] = {
        {Vector4(0, 1.05f, 0), kIdentityQuaternion},   {Vector4(0, 1.05f, 0), kIdentityQuaternion},
        {Vector4(0, 1.07f, 0), kIdentityQuaternion},   {Vector4(0, 1.05f, 0), kIdentityQuaternion},
        {Vector4(0, 1.05f, 0), Quaternion(c, 0, 0, s)}, {Vector4(0, 1.05f, 0), Quaternion(c, 0, 0, s)},
        {Vector4(0.2f, 0.98f, 0), kIdentityQuaternion}, {Vector4(0.2f, 0.98f, 0), kIdentityQuaternion},
    };
    detector->rememberQueries(true);
    for (const Case& k : cases) {
        placeBody(*upper, k.at, k.turn);
        Found found, expected;
        detector->narrowphaseDispatch(pair.first, pair.second, found.penetrations, found.phantoms, found.contacts);
        reference->narrowphaseDispatch(pair.first, pair.second, expected.penetrations, expected.phantoms,
                                       expected.contacts);
        EXPECT_EQ(found.penetrations.getSize(), expected.penetrations.getSize()) << k.at.y;
        ASSERT_EQ(found.contacts.size(), expected.contacts.size()) << k.at.y;
        for (size_t i = 0; i < found.contacts.size(); ++i) {
            const ContactPoint& got = found.contacts[i].point;
            const ContactPoint& want = expected.contacts[i].point;
            EXPECT_TRUE(sameBits(got.position, want.position) && sameBits(got.normal, want.normal) &&
                        sameBits(got.pointA, want.pointA) && sameBits(got.pointB, want.pointB) &&
                        std::memcmp(&got.distance, &want.distance, sizeof(f32)) == 0)
                << k.at.y << " record " << i;
        }
    }
    detector->rememberQueries(false);
    delete reference;
}

TEST_F(NarrowphaseTest, MergedContactsReplaceCloseSimilarOnes) {
    ContactSlot slot;
    slot.toleranceSquared = 0.01f;
    ContactPoint first;
    first.normal = Vector4(1, 0, 0);
    CollisionAgents::mergeContact(slot, first);
    struct Case {
        Vector4 position;
        Vector4 normal;
        size_t stored;
    };
    const Case cases[] = {
        {Vector4(0.05f, 0, 0), Vector4(0.8f, 0.6f, 0), 2},          // dot exactly 0.8: appended
        {Vector4(0.05f, 0, 0), Vector4(0.9f, 0.43588989f, 0), 2},  // close and similar: replaces the first
        {Vector4(0.2f, 0, 0), Vector4(1, 0, 0), 3},                 // too far: appended
    };
    for (const Case& c : cases) {
        ContactPoint contact;
        contact.position = c.position;
        contact.normal = c.normal;
        CollisionAgents::mergeContact(slot, contact);
        EXPECT_EQ(slot.contacts.size(), c.stored);
    }
    EXPECT_EQ(slot.contacts[0].normal.x, 0.9f);
}

// Two unit boxes face to face, the second turned about the vertical by a
// few thousandths of a radian, its nearest corner a hair from the first
// box's face: the pair touches and does not penetrate, and its nearest
// contact lies as far apart as the corner does. (Between faces that nearly line up the
// distance iteration can end on a normal that does not part the shapes,
// and such pairs were found penetrating with their faces 0.1 mm apart.)
TEST_F(NarrowphaseTest, BoxesAHairApartFaceToFaceTouchWithoutPenetrating) {
    for (const f32 turn : {0.0005f, 0.002f, 0.005f, 0.02f})
        for (const f32 gap : {0.0001f, 0.0003f, 0.002f}) {
            WorldScene scene;
            RigidBody* a = scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(0, 0.5f, 0));
            // The turned box reaches 0.5 (cos + sin) along x from its centre.
            const f32 reach = 0.5f * (std::cos(turn) + std::sin(turn));
            RigidBody* b = scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(0.5f + gap + reach, 0.5002f, 0.001f),
                                        Quaternion(std::cos(0.5f * turn), 0, std::sin(0.5f * turn), 0));
            bool penetrating = true;
            ContactListVector contacts;
            scene.detector()->collideBodies(a, b, &penetrating, contacts);
            EXPECT_FALSE(penetrating) << "turn " << turn << " gap " << gap;
            f32 nearest = 1.0f;
            for (const ContactList& c : contacts) nearest = std::fmin(nearest, c.point.distance);
            EXPECT_NEAR(nearest, gap, 0.0001f) << "turn " << turn << " gap " << gap;
        }
}

}  // namespace

// Each contact holds what its initialisers give, whatever the stack held before.
TEST(FreshContactsTest, EveryContactStartsAsItsInitialisersLeaveIt) {
    auto isZero = [](const Vector4& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f && v.w == 0.0f; };
    {
        // Leaves non-zero bytes where the contacts will be built.
        volatile unsigned char dirt[3 * sizeof(ContactPoint) + 64];
        for (auto& byte : dirt) byte = 0xAB;
    }
    FreshContacts<3> fresh;
    for (int i = 0; i < 3; ++i) {
        const ContactPoint& point = fresh[i];
        EXPECT_EQ(&point, fresh.points() + i);
        EXPECT_TRUE(isZero(point.normal) && isZero(point.position) && isZero(point.pointA) && isZero(point.pointB));
        EXPECT_EQ(point.valid, 0);
        EXPECT_EQ(point.distance, 0.0f);
        EXPECT_EQ(point.frictionA + point.frictionB + point.restitutionA + point.restitutionB, 0.0f);
        EXPECT_EQ(point.featureA, -1);
        EXPECT_EQ(point.featureB, -1);
    }
}
