// The sweep-and-prune broadphase against a brute-force check of every pair,
// and the cases where its comparisons are strict or its input is not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "phcollide/detectorfixtures.h"

namespace {

// A set drops repeats, so callers compare its size with the list's size to find a pair that was
// reported twice.
std::set<i64> keysOf(const CollidablePairList& pairs) {
    std::set<i64> keys;
    for (const CollidablePair& pair : pairs) keys.insert(pair.key());
    return keys;
}

// The bounds are inclusive, so [-1, 1] and [1, 3] overlap. The test is the negation of "both
// comparisons hold": a comparison with NaN is false, so a box with a NaN bound overlaps nothing.
// Rewriting it as a.min > b.max || a.max < b.min would turn that round.
bool boxesOverlap(const Aabb& a, const Aabb& b) {
    for (int k = 0; k < 3; ++k)
        if (!(a.min[k] <= b.max[k] && a.max[k] >= b.min[k])) return false;
    return true;
}

class BroadphaseTest : public DetectorTest {
protected:
    // Every pair the broadphase should report, checked pair by pair.
    std::set<i64> bruteForce(const std::vector<Primitive*>& all, const u32 groupMasks[32],
                             const std::set<i64>& excluded) const {
        std::set<i64> keys;
        for (size_t i = 0; i < all.size(); ++i) {
            for (size_t j = i + 1; j < all.size(); ++j) {
                Primitive* a = all[i];
                Primitive* b = all[j];
                if (a->body == b->body) continue;
                // At least one of the two must be active; pairs among resting and fixed bodies are
                // not reported.
                if (!a->body->isActive() && !b->body->isActive()) continue;
                if (!boxesOverlap(a->worldAabb, b->worldAabb)) continue;
                // Groups filter a pair only if both sides have some. A primitive with no group
                // meets everything.
                if (a->collisionGroups && b->collisionGroups) {
                    u32 allowed = 0;
                    // Collects the groups that any of a's groups may meet. Starting from a alone
                    // is enough because the tests fill the masks in both directions.
                    for (int g = 0; g < 32; ++g)
                        if (a->collisionGroups & (1u << g)) allowed |= groupMasks[g];
                    if (!(allowed & b->collisionGroups)) continue;
                }
                // orderedPair makes the key independent of which of the two comes first in the
                // list, so it can be compared with the detector's keys.
                const i64 key = orderedPair(a, b).key();
                if (!excluded.contains(key)) keys.insert(key);
            }
        }
        return keys;
    }

    // Spheres scattered in a 20 m cube: active, resting and fixed, every
    // seventh body with a second sphere, every third in one of four groups.
    std::vector<Primitive*> scatter(std::mt19937& random, int count) {
        std::uniform_real_distribution<f32> unit(0.0f, 1.0f);
        auto uniform = [&](f32 lo, f32 hi) { return lo + (hi - lo) * unit(random); };
        std::vector<Primitive*> all;
        for (int i = 0; i < count; ++i) {
            // Ten equally likely rolls: 0 to 5 give an active body, 6 and 7 a resting one, 8 and 9
            // a fixed one.
            const int roll = static_cast<int>(random() % 10);
            const BodyState state = roll < 6 ? BodyState::Active : roll < 8 ? BodyState::Inactive : BodyState::Fixed;
            RigidBody* body = newSphereBody(Vector4(uniform(0, 20), uniform(0, 20), uniform(0, 20)),
                                            uniform(0.2f, 1.5f), state);
            if (i % 7 == 0) {
                // A second sphere on the same body, overlapping the first.
                PrimitiveDescriptor d;
                d.type = PrimitiveDescriptor::SPHERE;
                d.radius = 0.5f;
                d.localTransform = translation(0.6f, 0, 0);
                body->createPrimitive(d);
            }
            // One bit of the lowest four, so group 1 to 4. The other bodies keep no group and are
            // not filtered.
            if (i % 3 == 0) body->setCollisionGroups(1u << (random() % 4));
            bodies.push_back(body);
            // Runs after the second sphere and the groups are set, so the detector and the
            // returned list get every primitive of the body in its final form.
            for (Primitive* p : body->primitives) {
                detector->addCollidable(p);
                all.push_back(p);
            }
        }
        return all;
    }

    // Writes the world box directly, so that its x bounds are exactly lo and hi, with no tolerance
    // or rounding from a move. The y and z ranges are the same for every box, which leaves x to
    // decide.
    void setBox(RigidBody* body, f32 lo, f32 hi) {
        Aabb& box = sphereOf(body)->worldAabb;
        box.min.set(lo, -1, -1);
        box.max.set(hi, 1, 1);
    }
};

TEST_F(BroadphaseTest, SweepEqualsBruteForceOnRandomMovingScenes) {
    // The fixed seed repeats the same sequence of draws on every run, so a failing step can be
    // found again.
    std::mt19937 random(1234);
    std::uniform_real_distribution<f32> unit(0.0f, 1.0f);
    auto uniform = [&](f32 lo, f32 hi) { return lo + (hi - lo) * unit(random); };

    const std::vector<Primitive*> all = scatter(random, 120);
    u32 masks[32] = {};
    // Groups are numbered from 1 but their bits from 0, hence the - 1. After the four pairs,
    // masks[0] is 3 (groups 1 and 2), masks[1] is 9 (1 and 4), masks[2] is 8 (4) and masks[3] is 6
    // (2 and 3).
    for (auto [a, b] : {std::pair{1, 1}, {1, 2}, {3, 4}, {2, 4}}) {
        detector->enableGroupCollisions(a, b);
        masks[a - 1] |= 1u << (b - 1);
        masks[b - 1] |= 1u << (a - 1);
    }
    std::set<i64> excluded;
    // The draws may hit one primitive twice, which is skipped, or repeat a pair, which the set
    // holds once. So at most 40 pairs are excluded.
    for (int k = 0; k < 40; ++k) {
        Primitive* a = all[random() % all.size()];
        Primitive* b = all[random() % all.size()];
        if (a == b) continue;
        detector->insertPairKey(a, b);
        excluded.insert(orderedPair(a, b).key());
    }

    size_t reported = 0;
    for (int step = 0; step < 60; ++step) {
        for (RigidBody* body : bodies) {
            // Resting and fixed bodies keep the boxes they had, so the sweep has to find pairs
            // between moving and unmoved intervals.
            if (!body->isActive()) continue;
            const Vector4 v(uniform(-0.3f, 0.3f), uniform(-0.3f, 0.3f), uniform(-0.3f, 0.3f));
            moveBody(*body, body->transform.getTranslation() + v, kTolerance);
        }
        // Now and then a body falls asleep or wakes up.
        RigidBody* changing = bodies[random() % bodies.size()];
        if (!changing->isFixed()) {
            if (changing->isActive()) {
                // The body changes state first and the detector is told afterwards, here and in
                // the waking branch. Without the call the detector would not hear of the change,
                // while bruteForce reads the new state from the body.
                changing->setActive(false, false);
                detector->onBodyDeactivated(changing);
                ContactListVector none;
                detector->wakeContactBodies(none);
            } else {
                changing->setActive(true, false);
                detector->onBodyActivated(changing);
            }
        }
        // Sweeps after all moves and the state change, so that it works on the same boxes and
        // states that bruteForce reads next.
        detector->fullBroadphase();
        const CollidablePairList& pairs = detector->getBroadphasePairs();
        const std::set<i64> swept = keysOf(pairs);
        EXPECT_EQ(swept.size(), static_cast<size_t>(pairs.getSize())) << "no pair twice, step " << step;
        EXPECT_EQ(swept, bruteForce(all, masks, excluded)) << "step " << step;
        // The stored order matters as well as the set: each pair must already be in the order that
        // orderedPair gives.
        for (const CollidablePair& pair : pairs) EXPECT_EQ(pair.key(), orderedPair(pair.first, pair.second).key());
        reported += swept.size();
    }
    // Two empty results would agree at every step, so the total over the 60 steps must show that
    // pairs did occur.
    EXPECT_GT(reported, 200u) << "the scenes should overlap often enough to mean something";
}

// The interpenetration recovery moves bodies after the step's sweep and
// queries them, pass after pass: their pairs are those a check of every pair
// finds, also with the bodies moved in earlier passes. The bodies move in y
// and z only, so that the intervals the step's sweep found along x still hold.
TEST_F(BroadphaseTest, QueriesPairTheBodiesTheyMovedAsABruteForceCheckDoes) {
    std::mt19937 random(4321);
    std::uniform_real_distribution<f32> shift(-0.6f, 0.6f);
    const std::vector<Primitive*> all = scatter(random, 120);
    u32 masks[32] = {};
    // Only groups 1 and 2 may meet here. Two primitives that are both in group 1, or any grouped
    // pair involving 3 or 4, must not be reported.
    detector->enableGroupCollisions(1, 2);
    masks[0] |= 2u;
    masks[1] |= 1u;
    std::vector<RigidBody*> active;
    for (RigidBody* body : bodies)
        if (body->isActive()) active.push_back(body);

    size_t reported = 0;
    for (int round = 0; round < 10; ++round) {
        // One sweep serves the three passes below; each pass moves bodies away from the state it
        // recorded.
        detector->fullBroadphase();
        for (int pass = 0; pass < 3; ++pass) {
            PhysicsArray<CollisionBody*> moved;
            std::set<const CollisionBody*> movedSet;
            for (int k = 0; k < 30; ++k) {
                RigidBody* body = active[random() % active.size()];
                // A body drawn again is skipped, so it is listed and moved once per pass, and a
                // pass moves at most 30 bodies.
                if (!movedSet.insert(body).second) continue;
                moved.pushBack(body);
                moveBody(*body, body->transform.getTranslation() + Vector4(0, shift(random), shift(random)),
                         kTolerance);
            }
            CollidablePairList penetrations, phantoms;
            ContactListVector contacts;
            detector->query(moved, penetrations, contacts, phantoms);
            // Uses the boxes as they are now, including moves from earlier passes of this round.
            // The exclusion set is empty because this test registers no pair keys.
            const std::set<i64> every = bruteForce(all, masks, {});
            std::set<i64> expected;
            // Keeps the pairs with at least one primitive of a moved body. A pair of two moved
            // ones is met from both sides, and the set holds it once.
            for (Primitive* p : all) {
                if (!movedSet.contains(p->body)) continue;
                for (Primitive* q : all)
                    if (q != p && every.contains(orderedPair(p, q).key())) expected.insert(orderedPair(p, q).key());
            }
            // The comparison uses the candidate pairs left in the detector, not the lists that
            // query filled, which are results of later stages.
            const CollidablePairList& pairs = detector->getBroadphasePairs();
            const std::set<i64> found = keysOf(pairs);
            EXPECT_EQ(found.size(), static_cast<size_t>(pairs.getSize())) << "no pair twice, round " << round;
            EXPECT_EQ(found, expected) << "round " << round << ", pass " << pass;
            reported += found.size();
        }
    }
    EXPECT_GT(reported, 30u) << "the moved bodies should meet others often enough to mean something";
}

TEST_F(BroadphaseTest, TouchingIntervalsPairOnlyBetweenActiveCollidables) {
    struct Case {
        BodyState other;
        bool paired;
    };
    const Case cases[] = {{BodyState::Active, true}, {BodyState::Inactive, false}, {BodyState::Fixed, false}};
    for (const Case& c : cases) {
        RigidBody* a = add(Vector4(0, 0, 0), 1.0f);
        RigidBody* b = add(Vector4(2, 0, 0), 1.0f, c.other);
        // Replaces the boxes that add produced: a ends and b begins at exactly x = 1, the one
        // value where strict and inclusive comparisons differ.
        setBox(a, -1.0f, 1.0f);
        setBox(b, 1.0f, 3.0f);
        detector->fullBroadphase();
        EXPECT_EQ(detector->getBroadphasePairs().getSize(), c.paired ? 1 : 0) << static_cast<int>(c.other);
        // Both bodies leave before the next case, or they would add pairs to its count.
        remove(a);
        remove(b);
    }
}

TEST_F(BroadphaseTest, BodiesWithoutFinitePositionsKeepTheSweepInBounds) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    std::vector<Primitive*> all;
    // With centres 0.37 apart and radius 1, even the fifth neighbour is only 1.85 away, so the
    // intervals overlap heavily and a misplaced NaN endpoint would disturb many pairs.
    for (int i = 0; i < 40; ++i) {
        RigidBody* body = add(Vector4(0.37f * static_cast<f32>(i), 0, 0), 1.0f,
                              i % 3 == 0 ? BodyState::Fixed : i % 3 == 1 ? BodyState::Inactive : BodyState::Active);
        all.push_back(sphereOf(body));
    }
    // Every third active body is lost in space, as a simulation gone wrong
    // would leave it (a body is refused such a position when placed).
    auto lose = [](RigidBody& body, const Vector4& position) {
        // Sets the position field itself, then refreshes the transforms and boxes by hand, in the
        // order in which each depends on the one before.
        body.position = position;
        body.updatePrimitiveTransforms(body.updateTransform());
        for (Primitive* p : body.primitives) p->updateAabb(kTolerance);
    };
    // Indices 2, 11, 20, 29 and 38 all leave remainder 2 when divided by 3, so each is an active
    // body. Body 5 below is active too and is lost on all three axes.
    for (int i = 2; i < 40; i += 9) lose(*bodies[i], Vector4(nan, 0, 0));
    lose(*bodies[5], Vector4(nan, nan, nan));
    detector->fullBroadphase();
    // No groups are set in this scene, so the masks stay zero and are not consulted.
    u32 masks[32] = {};
    EXPECT_EQ(keysOf(detector->getBroadphasePairs()), bruteForce(all, masks, {}));
}

}  // namespace
