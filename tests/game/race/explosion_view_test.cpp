#include <gtest/gtest.h>

#include "base/crand.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsstep.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/mine.h"
#include "game/race/kart/missile.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckweapons.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "game/race/world/explosionpool.h"
#include "raceview_fixture.h"
#include "renderlib/plugin/random/random.h"

namespace {

constexpr u32 SLOT_MISSILE = 1, SLOT_MINE = 2;
constexpr f32 kFrame = 1.0f / 30.0f;

// Weapons going off on Meadow's start straight, seen through the view of a
// person's kart (kart 0, waiting on the line) with one computer kart.
// The race is run past the start so the intro turn is over; each scene is
// then set up from kart 0's place and heading.
class ExplosionViewTest : public RaceViewTest {
protected:
    PluginAttach EnginePlugins() override { return RandomPluginAttach; }  // the mine's sparks
    void SetUp() override {
        RaceViewTest::SetUp();
        Crt_Srand(7);
        GameData_Load();  // the sample rules: damage, and so explosions, on
        StartRace(1, 2);
        for (u32 frame = 0; frame < 300 && TruckMain_GetState()->racePhase != PHASE_RACING; ++frame)
            Run(kFrame, kFrame);
        ASSERT_EQ(TruckMain_GetState()->racePhase, u32{PHASE_RACING});
        Truck_GetPosition(Kart(0), &start);
        FrameNode_GetWorldAxes(Kart(0)->frame, &heading, &up);
    }
    static GameObject* Kart(u32 i) { return Players_GetRecord(i)->kart; }
    // Kart i set down `ahead` units in front of kart 0, facing its way (or
    // back at it) and moving along that way at `speed`.
    void PlaceAhead(u32 i, f32 ahead, bool back = false, f32 speed = 0.0f) {
        GameObject* kart = Kart(i);
        const Vector3d at = {start.x + heading.x * ahead, start.y + 0.1f, start.z + heading.z * ahead};
        const f32 way = back ? -1.0f : 1.0f;
        const Vector3d facing = {heading.x * way, heading.y * way, heading.z * way};
        Object_SetTransform(kart, &at, &up, &facing);
        Physics_ZeroVelocities(kart->body, 0);
        Physics_SetActive(kart->body, true);
        Physics_CopyPose(kart->body);
        const f32 velocity[3] = {facing.x * speed, 0.0f, facing.z * speed};
        Physics_SetLinearVelocity(kart->body, velocity);
    }
    // Frames until an explosion plays (at most a second), then `after`
    // more; the last frame drawn.
    std::vector<u32> DrawTheExplosion(f32 after) {
        for (f32 t = 0.0f; t < 1.0f && ExplosionPool_CountPlaying() == 0; t += kFrame) Run(kFrame, kFrame);
        EXPECT_EQ(ExplosionPool_CountPlaying(), 1u);
        Run(after, kFrame);
        return DrawNextFrame(kFrame);
    }

    Vector3d start{}, heading{}, up{};
};

// Kart 0 fires a missile at the computer kart 7 units ahead of it. A
// quarter second after the hit the explosion stands on the road round the
// hit kart, in the middle of the view beyond the chequered line: a bright
// orange-yellow fireball, the kart dark inside it, with a cloud of dark
// grey smoke swelling above it against the sky; kart 0 waits below, whole.
TEST_F(ExplosionViewTest, AMissileHittingAKart) {
    PlaceAhead(1, 7.0f);
    Truck_SelectWeapon(Kart(0), SLOT_MISSILE);
    Missile_Fire(Kart(0), 0, 0);
    EXPECT_TRUE(MatchesGoldenImage("explosion_missile", DrawTheExplosion(0.2f)));
}

// The computer kart, 16 units up the straight and turned back to face kart
// 0 (the person's), fires a missile at it. A twentieth of a second after the
// hit a bright yellow-white fireball flares at kart 0's nose, at the bottom
// of the view, the kart lifted by the blast; the computer kart stands up the
// straight beyond the chequered line, facing the camera. The person's kart
// is hurt, so the whole view is washed red by its damage flash.
TEST_F(ExplosionViewTest, AComputerKartsMissileHittingThePlayer) {
    PlaceAhead(1, 16.0f, true);
    Truck_SelectWeapon(Kart(1), SLOT_MISSILE);
    Missile_Fire(Kart(1), 0, 0);
    EXPECT_TRUE(MatchesGoldenImage("explosion_missile_player", DrawTheExplosion(0.05f)));
}

// The computer kart drops a mine 11 units ahead of kart 0 and, turned
// round, drives back into it from beyond. A quarter second later the
// fireball stands on the road round the kart it threw askew, with the dark
// smoke swelling above it, a little further up the straight than the
// missile's explosion; kart 0 waits below, whole.
TEST_F(ExplosionViewTest, AKartRunningOverAMine) {
    PlaceAhead(1, 14.0f);
    Truck_SelectWeapon(Kart(1), SLOT_MINE);
    Mine_Fire(Kart(1), 0, 0);
    PlaceAhead(1, 17.0f, true, 10.0f);
    EXPECT_TRUE(MatchesGoldenImage("explosion_mine", DrawTheExplosion(0.2f)));
}

}  // namespace
