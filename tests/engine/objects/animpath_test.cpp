/*
 * Runs objects that follow a scene route as physics bodies and checks how they steer, stop, see
 * and change detail with distance. A test usually calls AnimPath_Init, after compiling the sample
 * configuration if it wants one, then loads the cart or builds objects from description text, and
 * advances them with Step or with direct AnimPath_Update calls. The objects share global settings:
 * targets, target bodies, groups and a cycle that ends once the live objects have had their
 * update. Flags set as pending take effect at the end of a cycle, so the number and order of
 * updates matter.
 */
#include "engine/objects/animpath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/blockpool.h"
#include "engine/objects/collisionevents.h"
#include "engine/objects/framenode.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "engine/scene/scene.h"
#include "engine/scene/sceneobjects.h"
#include "object_fixture.h"
#include "tools/cfbc/compile.h"

namespace fs = std::filesystem;

namespace {

constexpr f32 kPi = 3.14159265f;

// Registered as a constructor so that a plain ball can have its contacts reported. An object
// without a body is left alone.
void Watch(GameObject* object, ObjectParams*) {
    if (object->body) Physics_WatchContacts(Object_GetPhysicsWorld(), object->body);
}

// Valid only for objects built with AnimPath_Constructor, whose user data is this state.
AnimPathState* StateOf(GameObject* object) { return static_cast<AnimPathState*>(Object_GetUserData(object)); }

Vector3d PositionOf(GameObject* object) {
    Vector3d p;
    Object_GetTransform(object, &p, nullptr, nullptr);
    return p;
}

// The sample level "Levels\Route": a cart on the route "CarRoute.lws", which
// starts at the cart's node (-8, 0, 0) and goes round a rounded rectangle
// out to (8, 0, 16) at five units a second.
class AnimPathTest : public ObjectTest {
protected:
    // Callbacks are registered before anything is loaded, since descriptions refer to them by
    // name. AnimPath_Init is left to each test: it reads the configuration, which a test may want
    // to compile first.
    void SetUp() override {
        ObjectTest::SetUp();
        AnimPath_RegisterCallbacks();
        Callback_Register("Watched_Constructor", Watch);
        Object_InstallCollisionListeners();
        CopyLevel("Route", {"Cart"});
        fs::copy_file(fs::path(ORX_SOURCE_DIR) / "data/Levels/Route/CarRoute.lws", "Data/Levels/Route/CarRoute.lws");
        AddFloor();
    }
    // The pools are released while the settings still exist, so that the destructors can sign
    // their objects off; the two counts then have to be 0. A test that has already shut down has
    // null settings and skips the check.
    void TearDown() override {
        Object_ReleaseAllPools();
        if (const AnimPathSettings* settings = AnimPath_GetSettings()) {
            EXPECT_EQ(0u, settings->liveCount);
            EXPECT_EQ(0u, BlockPool_Count(settings->targetBodies));
        }
        AnimPath_Shutdown();
        ObjectTest::TearDown();
    }
    // To be called before AnimPath_Init, which picks the file up. A failed assertion leaves just
    // this function, not the test that called it.
    static void UseSampleSettings() {
        std::string error;
        ASSERT_TRUE(Cfbc_Compile((fs::path(ORX_SOURCE_DIR) / "data/Configs/AnimPath.cfg").string(),
                                 "Configs\\AnimPath.cfg", ".", &error))
            << error;
    }
    // Loads the whole sample scene and then looks the cart up by its description's name; null if
    // the scene brought no such description.
    GameObject* loadCart() {
        Object_LoadSceneObjects("Levels\\Route\\Route.lws", "Levels\\Route", pool);
        ObjectParams* entry = ObjectDesc_Find("Cart");
        return entry ? entry->prototype : nullptr;
    }
    // A body-only object at the position; Active, Watched, and the given keys.
    GameObject* make(const std::string& name, const Vector3d& at, const std::string& keys) {
        Describe("Tests\\" + name + ".cfg", "Object\n    Description\n        Name = " + name +
                                                "\n        VisualModel = NOVISUAL\n        PhysicalModel = SPHERE0.5\n"
                                                "        Mass = 5\n        Active = TRUE\n" +
                                                keys);
        FrameNode* spawn = FrameNode_Create(Object_GetRootFrame());
        FrameNode_SetPosition(spawn, &at);
        // The spawn frame is global and only lent for the load: it is taken back before the node
        // is destroyed, or the next load would meet a dead node.
        Object_SetSpawnFrame(spawn);
        GameObject* object = ObjectDesc_Load(("Tests\\" + name + ".cfg").c_str(), nullptr, pool);
        Object_SetSpawnFrame(nullptr);
        FrameNode_Destroy(spawn);
        // An AnimPath got its place from the spawn frame while it was built. Other objects are
        // moved there now, and the refresh carries the frame's position over to the body.
        if (object && !AnimPath_IsAnimPath(object)) {
            FrameNode_SetPosition(object->frame, &at);
            Object_RefreshPhysics(object, OBJECT_REFRESH_ALL);
        }
        return object;
    }
    // A target without a body: where a kart would be.
    GameObject* watcher(const Vector3d& at) {
        Describe("Tests\\Watcher.cfg", "Object\n    Description\n        Name = Watcher\n        VisualModel = NOVISUAL\n");
        GameObject* object = ObjectDesc_Load("Tests\\Watcher.cfg", nullptr, pool);
        FrameNode_SetPosition(object->frame, &at);
        // Slot 0 can be filled only after AnimPath_Init; without settings the call is refused.
        // Distances for clipping are then measured from this object.
        AnimPath_SetTarget(0, object);
        return object;
    }
    // The world transform is updated at once, so that the next distance check already sees the new
    // place.
    static void moveTo(GameObject* object, const Vector3d& at) {
        FrameNode_SetPosition(object->frame, &at);
        FrameNode_UpdateWorld(object->frame);
    }
};

// Appended to the text in make, hence the indentation and the closing newline, after which a test
// can add more keys.
const std::string kAnimPathKeys =
    "        Constructor = AnimPath_Constructor\n        Destructor = AnimPath_Destructor\n"
    "        Update = AnimPath_Update\n        Collision = AnimPath_Collision\n";

TEST_F(AnimPathTest, SettingsComeFromTheConfigurationOrTheDefaults) {
    // The run without a file comes first, because the compiled sample stays on disk for the second
    // one.
    for (bool sample : {false, true}) {
        SCOPED_TRACE(sample ? "sample file" : "no file");
        if (sample) UseSampleSettings();
        AnimPath_Init();
        const AnimPathSettings* s = AnimPath_GetSettings();
        ASSERT_NE(nullptr, s);
        // Clip distances are kept squared, for comparison without a root: 150 units are stored as
        // 22,500, and the default 1e6 stands for 1,000 units.
        EXPECT_FLOAT_EQ(sample ? 150.0f * 150.0f : 1e6f, s->physicalClip2);
        EXPECT_FLOAT_EQ(sample ? 200.0f * 200.0f : 1e6f, s->animUpdateClip2);
        EXPECT_FLOAT_EQ(sample ? 60.0f * 60.0f : 1e6f, s->physicalClipWhenHit2);
        EXPECT_FLOAT_EQ(sample ? 400.0f * 400.0f : 1e6f, s->notShownClip2);
        EXPECT_FLOAT_EQ(sample ? 100.0f * 100.0f : 1e6f, s->visionMax2);
        EXPECT_EQ(sample ? 2u : 1u, s->visionPicksPerUpdate);
        EXPECT_FLOAT_EQ(sample ? -0.5f : 0.0f, s->visionLower.x);
        EXPECT_FLOAT_EQ(sample ? 1.0f : 0.0f, s->visionUpper.z);
        // The same in both passes, so no choice by sample is needed.
        EXPECT_FLOAT_EQ(7.0f, s->followGain);
        EXPECT_FLOAT_EQ(25.0f, s->visionRayLength);
        // Slots run from 0 to 7; 8 is the first one refused. A null target is accepted and leaves
        // the slot empty.
        EXPECT_EQ(1u, AnimPath_SetTarget(7, nullptr));
        EXPECT_EQ(0u, AnimPath_SetTarget(8, nullptr));
        AnimPath_Shutdown();
    }
    EXPECT_EQ(0u, AnimPath_SetTarget(0, nullptr));
}

TEST_F(AnimPathTest, TheCartFollowsItsRouteFacingTheWayItGoes) {
    UseSampleSettings();
    AnimPath_Init();
    // Never more than about 30 units from the route, well inside the sample's 150, so the cart
    // stays physical all the way. Being without a body, it cannot get in the way.
    watcher({4, 20, 8});
    GameObject* cart = loadCart();
    ASSERT_NE(nullptr, cart);
    ASSERT_TRUE(AnimPath_IsAnimPath(cart));
    AnimPathState* state = StateOf(cart);
    ASSERT_NE(nullptr, state);
    ASSERT_NE(nullptr, state->routeItem);
    EXPECT_FLOAT_EQ(8.0f, state->maxSpeed);
    // It starts on the route's first point, at its node.
    Vector3d p = PositionOf(cart);
    EXPECT_NEAR(-8.0f, p.x, 0.01f);
    EXPECT_NEAR(0.0f, p.z, 0.01f);
    f32 farX = -100.0f;
    f32 farZ = -100.0f;
    // 650 steps of 0.02 are 13 seconds, or 65 units at five a second: about one lap, as a 16 x 16
    // square measures 64 before its corners are rounded.
    for (int i = 0; i < 650; ++i) {
        Step(0.02f);
        ASSERT_TRUE(state->flags & ANIMPATH_FOLLOWING);
        ASSERT_FALSE(state->flags & ANIMPATH_NON_PHYSICAL);
        Vector3d route;
        FrameNode_GetWorldPosition(state->routeItem, &route);
        p = PositionOf(cart);
        // Close behind the route point all the way round.
        ASSERT_LT(std::hypot(route.x - p.x, route.z - p.z), 4.5f) << i;
        farX = std::fmax(farX, p.x);
        farZ = std::fmax(farZ, p.z);
        f32 v[3];
        Physics_GetLinearVelocity(cart->body, v);
        // The top speed of 8 checked above, with 0.01 for rounding. Only the horizontal part
        // counts.
        ASSERT_LE(std::hypot(v[0], v[2]), 8.01f);
        // The first two seconds are left out for the start, and slow moments too, where the
        // direction of travel says little and the division below would blow up.
        if (i > 100 && std::hypot(v[0], v[2]) > 3.0f) {
            Vector3d at;
            Object_GetTransform(cart, nullptr, nullptr, &at);
            // The dot product with the direction of travel is the cosine of the angle between
            // them; 0.6 allows about 53 degrees of lag in the bends.
            EXPECT_GT((at.x * v[0] + at.z * v[2]) / std::hypot(v[0], v[2]), 0.6f) << i;
        }
    }
    // Round the far corner and back home.
    EXPECT_GT(farX, 6.0f);
    EXPECT_GT(farZ, 14.0f);
    // Distance to the start at (-8, 0, 0), with the height ignored.
    EXPECT_LT(std::hypot(p.x + 8.0f, p.z), 6.0f);
}

TEST_F(AnimPathTest, AHardHitByATargetStopsItUntilAReset) {
    AnimPath_Init();
    // A cart without a route stands still; balls roll into it.
    struct Case {
        f32 speed;
        bool target;
        bool stops;
    };
    // Each of the first two cases lacks one condition: the first is too slow, the second is no
    // target. Only speed and target together stop the post.
    for (const Case& c : {Case{1.5f, true, false}, Case{8.0f, false, false}, Case{8.0f, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.speed << (c.target ? " target" : " not a target"));
        GameObject* post = make("Post", {0, 0.5f, 0}, kAnimPathKeys + "        BoolVal12 = TRUE\n");
        GameObject* ball = make("Ball", {-3, 0.5f, 0}, "        Constructor = Watched_Constructor\n");
        ASSERT_NE(nullptr, post);
        ASSERT_NE(nullptr, ball);
        // Set in every pass, so that the second one, with null, clears the ball of the first from
        // the slot.
        AnimPath_SetTarget(0, c.target ? ball : nullptr);
        const f32 v[3] = {c.speed, 0, 0};
        Physics_SetLinearVelocity(ball->body, v);
        // The centres start 3 apart and the balls touch at 1, so the way is 2 units: about 1.3
        // seconds at 1.5 and a quarter of a second at 8, both within the 2 seconds if little speed
        // is lost.
        Step(2.0f);
        AnimPathState* state = StateOf(post);
        // Without "FPVal5" and "FPVal6": top speed 1,000, reference speed 0.1.
        EXPECT_EQ(1000.0f, state->maxSpeed);
        EXPECT_FLOAT_EQ(0.1f, state->referenceSpeed);
        EXPECT_EQ(c.stops, (state->flags & ANIMPATH_STOPPED_BY_HIT) != 0);
        EXPECT_EQ(!c.stops, (state->flags & ANIMPATH_FOLLOWING) != 0);
        // The reset of the next full cycle sets it going again.
        AnimPath_SetFlags(ANIMPATH_GLOBAL_RESET);
        Step(0.06f);
        EXPECT_FALSE(state->flags & ANIMPATH_STOPPED_BY_HIT);
        EXPECT_TRUE(state->flags & ANIMPATH_FOLLOWING);
        Object_DestroyAllInPool(pool);
    }
}

TEST_F(AnimPathTest, TheCartGoesNonPhysicalBeyondItsClipDistanceAndComesBack) {
    UseSampleSettings();
    AnimPath_Init();
    GameObject* kart = watcher({0, 0, 0});
    GameObject* cart = loadCart();
    ASSERT_NE(nullptr, cart);
    AnimPathState* state = StateOf(cart);
    // Made non-physical until the first update finds a target near.
    EXPECT_TRUE(state->flags & ANIMPATH_NON_PHYSICAL);
    // While non-physical the cart's body is not among the target bodies; it joins when it becomes
    // physical, as the count of 1 below shows.
    EXPECT_EQ(0u, BlockPool_Count(AnimPath_GetSettings()->targetBodies));
    Step(0.2f);
    EXPECT_FALSE(state->flags & ANIMPATH_NON_PHYSICAL);
    EXPECT_TRUE(Physics_IsActive(cart->body));
    EXPECT_EQ(1u, BlockPool_Count(AnimPath_GetSettings()->targetBodies));

    struct Case {
        f32 distance;
        bool physical, animated, shown;
    };
    // The sample's limits are 150 for physics, 200 for animation and 400 for being shown. 170
    // passes the first, 250 the second, 450 all three, and 20 brings everything back. The cart's x
    // stays within 8 units of 0, which is less than the gap to any limit.
    for (const Case& c : {Case{170, false, true, true}, Case{250, false, false, true}, Case{450, false, false, false},
                          Case{20, true, true, true}}) {
        SCOPED_TRACE(c.distance);
        moveTo(kart, {c.distance, 0, 0});
        Step(1.0f);
        EXPECT_EQ(!c.physical, (state->flags & ANIMPATH_NON_PHYSICAL) != 0);
        EXPECT_EQ(c.physical, Physics_IsActive(cart->body) != 0);
        EXPECT_EQ(c.physical ? 1u : 0u, BlockPool_Count(AnimPath_GetSettings()->targetBodies));
        EXPECT_EQ(!c.animated, (state->flags & ANIMPATH_NO_ANIMATION) != 0);
        // Bit 8 of the frame's flags is set while the object is hidden.
        EXPECT_EQ(!c.shown, (cart->frame->flags & 8) != 0);
        // Physical or not, it keeps to its route.
        Vector3d route;
        FrameNode_GetWorldPosition(state->routeItem, &route);
        const Vector3d p = PositionOf(cart);
        EXPECT_LT(std::hypot(route.x - p.x, route.z - p.z), 4.5f);
    }
}

TEST_F(AnimPathTest, AMemberThatFallsBehindHoldsItsGroupForTheNextCycle) {
    AnimPath_Init();
    const std::string group = kAnimPathKeys + "        StringVal0 = Levels\\Route\\CarRoute.lws\n"
                                              "        StringVal1 = Convoy\n        FPVal0 = 2\n        BoolVal15 = TRUE\n";
    // The two share the group name in StringVal1, so they get one group index and the settings
    // count a single group.
    GameObject* lead = make("Lead", {0, 0.5f, 0}, group);
    GameObject* tail = make("Tail", {0, 0.5f, -30}, group);
    ASSERT_NE(nullptr, lead);
    ASSERT_NE(nullptr, tail);
    AnimPathState* leadState = StateOf(lead);
    EXPECT_EQ(leadState->groupIndex, StateOf(tail)->groupIndex);
    ASSERT_EQ(1u, AnimPath_GetSettings()->groupCount);
    const f32 none[3] = {0, 0, 0};
    Physics_SetGravity(world, none);
    // The tail is pulled far off its route: it lags in this cycle...
    const f32 away[3] = {0, 0.5f, -60};
    // 30 units from where the tail was made, with gravity off so that nothing else moves it.
    Physics_SetPosition(tail->body, away);
    AnimPath_Update(lead, 0.02f);
    // The second of two live objects, so this update ends the cycle and the tail's lag becomes
    // part of the group's current flags, which the lead reads next.
    AnimPath_Update(tail, 0.02f);
    const AnimPathGroup& convoy = AnimPath_GetSettings()->groups[0];
    EXPECT_TRUE(convoy.current & ANIMPATH_GROUP_HELD);
    // ...so in the next the lead waits on its route.
    const f32 before = Scene_GetTime(leadState->routeScene);
    AnimPath_Update(lead, 0.02f);
    // A waiting member does not advance its route scene, so the time is unchanged although 0.02
    // seconds were passed in.
    EXPECT_FLOAT_EQ(before, Scene_GetTime(leadState->routeScene));
}

TEST_F(AnimPathTest, VisionPicksSeeTargetBodiesAheadButNotGroupMates) {
    AnimPath_Init();
    const f32 none[3] = {0, 0, 0};
    Physics_SetGravity(world, none);
    const std::string looking = kAnimPathKeys + "        StringVal1 = Herd\n        BoolVal14 = TRUE\n";
    GameObject* looker = make("Looker", {0, 0.5f, 0}, looking);
    GameObject* mate = make("Mate", {0, 0.5f, 8}, looking);
    GameObject* ball = make("Ball", {0, 0.5f, 5}, "");
    ASSERT_NE(nullptr, looker);
    AnimPathState* state = StateOf(looker);
    // Both AnimPaths joined the target bodies; the ball joins now.
    PhysicsBody** entry = AnimPath_AddTargetBody(ball->body);
    ASSERT_NE(nullptr, entry);
    struct Case {
        Vector3d ball;
        bool blocked;
    };
    // Ahead within the ray; behind; ahead but beyond the ray's 25 units, where
    // only the mate of the same group is met.
    for (const Case& c : {Case{{0, 0.5f, 5}, true}, Case{{0, 0.5f, -5}, false}, Case{{0, 0.5f, 40}, false}}) {
        SCOPED_TRACE(c.ball.z);
        const f32 at[3] = {c.ball.x, c.ball.y, c.ball.z};
        Physics_SetPosition(ball->body, at);
        Physics_StepWorld(world, 0.02f);
        // One pick a cycle, taken in turn: two cycles give the looker its turn.
        for (int i = 0; i < 6; ++i) {
            // Zero seconds pass, so nothing travels while the picks go round. Six rounds of two
            // updates are six cycles, which also lets the result of the former case be replaced.
            AnimPath_Update(looker, 0.0f);
            AnimPath_Update(mate, 0.0f);
        }
        EXPECT_EQ(c.blocked, (state->flags & ANIMPATH_BLOCKED) != 0);
    }
    AnimPath_RemoveTargetBody(entry);
}

TEST_F(AnimPathTest, CyclesGoOnAfterAnObjectIsDestroyed) {
    AnimPath_Init();
    GameObject* a = make("A", {0, 0.5f, 0}, kAnimPathKeys);
    GameObject* b = make("B", {3, 0.5f, 0}, kAnimPathKeys);
    GameObject* c = make("C", {6, 0.5f, 0}, kAnimPathKeys);
    AnimPath_Update(a, 0.02f);
    AnimPath_Update(b, 0.02f);
    // Destroyed in mid-cycle, when two of three had been updated and only C was awaited. The cycle
    // must not go on waiting for it.
    Object_Destroy(c);
    EXPECT_EQ(2u, AnimPath_GetSettings()->liveCount);
    AnimPath_SetFlags(ANIMPATH_GLOBAL_NO_VISION);
    AnimPath_Update(a, 0.02f);
    // Turn 0 and the pending flags now current both show that this update closed the cycle.
    EXPECT_EQ(0u, AnimPath_GetSettings()->updateTurn);
    EXPECT_EQ(ANIMPATH_GLOBAL_NO_VISION, AnimPath_GetCurrentFlags());
}

// Flags set as current act within the cycle under way and add to one another;
// the cycle's end replaces them with the pending ones.
TEST_F(AnimPathTest, CurrentFlagsActAtOnceAndLastUntilTheCycleEnds) {
    AnimPath_Init();
    GameObject* a = make("A", {0, 0.5f, 0}, kAnimPathKeys);
    GameObject* b = make("B", {3, 0.5f, 0}, kAnimPathKeys);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // At turn 0 a cycle is about to begin, so the update of A is its first and that of B its last.
    ASSERT_EQ(0u, AnimPath_GetSettings()->updateTurn);
    AnimPathState* state = StateOf(a);
    // Puts A by hand into the state a hard hit leaves, so no collision is needed.
    const auto stop = [state] {
        state->flags |= ANIMPATH_STOPPED_BY_HIT;
        state->flags &= ~ANIMPATH_FOLLOWING;
    };
    stop();
    AnimPath_SetCurrentFlags(ANIMPATH_GLOBAL_RESET);
    AnimPath_Update(a, 0.02f);
    EXPECT_FALSE(state->flags & ANIMPATH_STOPPED_BY_HIT);
    EXPECT_TRUE(state->flags & ANIMPATH_FOLLOWING);
    AnimPath_SetCurrentFlags(ANIMPATH_GLOBAL_NO_VISION);
    EXPECT_EQ(ANIMPATH_GLOBAL_RESET | ANIMPATH_GLOBAL_NO_VISION, AnimPath_GetCurrentFlags());
    AnimPath_Update(b, 0.02f);  // the last of the cycle
    // Nothing was set as pending, so the new cycle starts with no flags.
    EXPECT_EQ(0u, AnimPath_GetCurrentFlags());
    stop();
    AnimPath_Update(a, 0.02f);
    // The reset flag went with the old cycle: the same update that freed A before now leaves it
    // stopped.
    EXPECT_TRUE(state->flags & ANIMPATH_STOPPED_BY_HIT);
}

// Needs no fixture, as the function works on its four vectors alone. Its result is the turn in
// radians about each axis.
TEST(AnimPathSteer, TurnsTowardTheTargetAndNeverGivesNaN) {
    struct Case {
        Vector3d at, up, targetAt, targetUp;
        Vector3d expected;
    };
    const Vector3d z{0, 0, 1};
    const Vector3d x{1, 0, 0};
    const Vector3d y{0, 1, 0};
    // From z to x is a quarter turn about +y, and back is the same with a minus sign. In the last
    // case the body points straight up and has no heading to correct, so the yaw is 0.
    for (const Case& c : {Case{z, y, z, y, {0, 0, 0}}, Case{z, y, x, y, {0, kPi / 2, 0}},
                          Case{x, y, z, y, {0, -kPi / 2, 0}}, Case{y, z, z, y, {0, 0, 0}}}) {
        const Vector3d w = AnimPath_SteerAngularVelocity(c.at, c.up, c.targetAt, c.targetUp);
        EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z));
        EXPECT_NEAR(c.expected.y, w.y, 1e-4f);
    }
    // Pitching the nose down about the body's right axis.
    const Vector3d down{0, -0.5f, 0.8660254f};
    // The target is 30 degrees below z, as sin 30 = 0.5, with its up vector tilted by the same
    // angle to stay perpendicular. Only the size of the pitch, pi / 6, is checked, not its sign.
    const Vector3d w = AnimPath_SteerAngularVelocity(z, y, down, {0, 0.8660254f, 0.5f});
    EXPECT_NEAR(0.0f, w.y, 1e-4f);
    EXPECT_NEAR(kPi / 6, std::fabs(w.x), 1e-3f);
}

}  // namespace
