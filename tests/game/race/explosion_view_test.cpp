#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/crand.h"
#include "engine/core/blockpool.h"
#include "engine/draw/particle.h"
#include "engine/draw/camera.h"
#include "engine/draw/quadbatch.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsstep.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/machinegun.h"
#include "game/race/kart/mine.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckhit.h"
#include "game/race/kart/missile.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckweapons.h"
#include "game/race/playercamera.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "game/race/world/effects.h"
#include "game/race/world/explosionpool.h"
#include "raceview_fixture.h"
#include "renderlib/plugin/random/random.h"

namespace {

constexpr u32 SLOT_MISSILE = 1, SLOT_MINE = 2;
constexpr f32 kFrame = 1.0f / 30.0f;

// The live particles drawn as flat sprites (a blast's ring on the ground).
u32 CountFlatSprites() {
    u32 count = 0;
    BlockPool_Iterate(
        Particle_GetPool(),
        [](void* block, void* arg) -> u32 {
            if (static_cast<const Particle*>(block)->flags & PARTICLE_SPRITE) ++*static_cast<u32*>(arg);
            return 0;
        },
        &count);
    return count;
}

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
// grey smoke swelling above it against the sky, and a wide orange ring lying
// flat on the road round it, seen as a flat ellipse between the kart and
// the chequered line; kart 0 waits below, whole.
TEST_F(ExplosionViewTest, AMissileHittingAKart) {
    PlaceAhead(1, 7.0f);
    Truck_SelectWeapon(Kart(0), SLOT_MISSILE);
    Missile_Fire(Kart(0), 0, 0);
    EXPECT_TRUE(MatchesGoldenImage("explosion_missile", DrawTheExplosion(0.2f)));
}

// The computer kart, 16 units up the straight and turned back to face kart
// 0 (the person's), fires a missile at it. A twentieth of a second after the
// hit a bright yellow-white fireball flares at kart 0's nose, at the bottom
// of the view, the kart lifted by the blast, with the blast's flat ring
// starting to spread as a glowing ellipse over the road round the kart's
// front; the computer kart stands up the straight beyond the chequered
// line, facing the camera. The person's kart is hurt, so the whole view is
// washed red by its damage flash.
TEST_F(ExplosionViewTest, AComputerKartsMissileHittingThePlayer) {
    PlaceAhead(1, 16.0f, true);
    Truck_SelectWeapon(Kart(1), SLOT_MISSILE);
    Missile_Fire(Kart(1), 0, 0);
    EXPECT_TRUE(MatchesGoldenImage("explosion_missile_player", DrawTheExplosion(0.05f)));
}

// Kart 0 raises its shield weapon (the sample karts' fifth slot) with three
// stars in hand. The computer kart, 16 units up the straight and turned back
// to face it, fires a missile at it, then its machine gun: the missile goes
// off at kart 0, and four rounds hit it (kart 0 its target), but it loses
// no health, keeps its stars and is not thrown up.
TEST_F(ExplosionViewTest, AShieldedKartTakesNoHarmFromAHit) {
    constexpr u32 SLOT_SHIELD = 4;
    PlaceAhead(1, 16.0f, true);
    Truck_SetParked(Kart(1), 1);
    Truck_SetStars(Kart(0), 3.0f);
    Truck_SelectWeapon(Kart(0), SLOT_SHIELD);
    Shield_Fire(Kart(0), 0, 0);
    ASSERT_EQ(Truck_GetData(Kart(0))->shieldWeaponActive, 1u);
    Truck_SelectWeapon(Kart(1), SLOT_MISSILE);
    Missile_Fire(Kart(1), 0, 0);
    DrawTheExplosion(0.05f);
    Truck_SelectWeapon(Kart(1), 0);
    Truck_GetData(Kart(1))->targetObject = Kart(0);
    for (u32 round = 0; round < 4; ++round) MachineGun_Fire(Kart(1), 0, 0);
    EXPECT_EQ(Truck_GetHealth(Kart(0)), 100.0f);
    EXPECT_EQ(Truck_GetStars(Kart(0)), 3.0f);
    f32 v[3];
    Physics_GetLinearVelocity(Kart(0)->body, v);
    EXPECT_LT(v[1], 5.0f) << "thrown up by the blast";
    EXPECT_EQ(Truck_IsVulnerable(Kart(0)), 0u);
}

// The computer kart drops a mine 11 units ahead of kart 0 and, turned
// round, drives back into it from beyond. A quarter second later the
// fireball stands on the road round the kart it threw askew, with the dark
// smoke swelling above it, a little further up the straight than the
// missile's explosion; a thin orange ring lies flat on the road round the
// blast, a flat ellipse wider than the fireball; kart 0 waits below, whole.
// Exactly one particle of the blast is drawn as a flat sprite: that ring.
TEST_F(ExplosionViewTest, AKartRunningOverAMine) {
    PlaceAhead(1, 14.0f);
    Truck_SelectWeapon(Kart(1), SLOT_MINE);
    Mine_Fire(Kart(1), 0, 0);
    PlaceAhead(1, 17.0f, true, 10.0f);
    EXPECT_TRUE(MatchesGoldenImage("explosion_mine", DrawTheExplosion(0.2f)));
    EXPECT_EQ(CountFlatSprites(), 1u) << "no ring spreads over the ground";
}

// The computer kart, 10 units up the straight and driving on at 6 units a
// second, drops a mine: most of a second later the mine lies on the road
// behind it, fizzing, between the chequered line and the kart; kart 0 waits
// below, whole, and nothing has gone off yet.
TEST_F(ExplosionViewTest, AMineBeingLaid) {
    PlaceAhead(1, 10.0f, false, 6.0f);
    Truck_SelectWeapon(Kart(1), SLOT_MINE);
    Mine_Fire(Kart(1), 0, 0);
    Run(0.8f, kFrame);
    EXPECT_EQ(ExplosionPool_CountPlaying(), 0u);
    EXPECT_TRUE(MatchesGoldenImage("mine_laid", DrawNextFrame(kFrame)));
}

// Kart 0 fires a missile up the empty straight (the computer kart is turned
// away behind it): a tenth of a second later the missile flies up the road
// in the middle of the view beyond the chequered line, its red body and
// bright flare over a trail of grey smoke back towards kart 0.
TEST_F(ExplosionViewTest, AMissileInFlight) {
    PlaceAhead(1, -20.0f, true);
    Truck_SetParked(Kart(1), 1);
    Truck_SelectWeapon(Kart(0), SLOT_MISSILE);
    Missile_Fire(Kart(0), 0, 0);
    Run(0.1f, kFrame);
    EXPECT_EQ(ExplosionPool_CountPlaying(), 0u);
    EXPECT_TRUE(MatchesGoldenImage("missile_in_flight", DrawNextFrame(kFrame)));
}

// The machine gun on the same straight: kart 0 fires from its place on the
// line, the computer kart held 6 units ahead of it or out of the way behind.
class GunViewTest : public ExplosionViewTest {
protected:
    // Rounds fired as the held key fires them, one every eighth of a second,
    // each in the update before a drawing; the last round's tracer waits for
    // the next drawing.
    void Fire(u32 rounds) {
        Truck_GetData(Kart(0))->retargetCountdown = 0;  // the target is chosen now
        Run(kFrame, kFrame);
        for (u32 n = 0; n < rounds; ++n) {
            Run(0.125f - kFrame, kFrame);
            DrawViews();
            MachineGun_Fire(Kart(0), 0, 0);
            Run(kFrame, kFrame);
        }
    }
    // The view's pixels that the first frame shows brighter than the second:
    // the gun's flashes, sparks and tracers only add light.
    static std::vector<u32> Brighter(const std::vector<u32>& with, const std::vector<u32>& without) {
        std::vector<u32> brighter;
        for (u32 i = 0; i < with.size(); ++i) {
            i32 d = 0;
            for (u32 shift : {16u, 8u, 0u})
                d += static_cast<i32>(with[i] >> shift & 0xFF) - static_cast<i32>(without[i] >> shift & 0xFF);
            if (d > 24) brighter.push_back(i);
        }
        return brighter;
    }
    // Where a world point lies on the screen of player 1's view.
    static Vector3d OnScreen(const Vector3d& p) {
        const PlayerRecord* r = Players_GetRecord(0);
        const f32 world[3] = {p.x, p.y, p.z};
        f32 out[3] = {};
        EXPECT_EQ(Camera_ProjectPoint(r->viewCamera, nullptr, r->camera->frame, out, world), 1u);
        return {out[0], out[1], out[2]};
    }
};

// A second of fire at the kart just ahead, the worst a person sees from
// behind a rival: the rounds' sparks, the muzzle flashes and the tracers
// together light under one part in thirty of the view (kart-sized glows
// flying at the camera lit three times that), so the road, the kart hit and
// the person's own kart stay in sight.
TEST_F(GunViewTest, HitsOnTheKartAheadLeaveTheViewClear) {
    PlaceAhead(1, 6.0f);
    Run(0.5f, kFrame);
    Fire(8);
    ASSERT_EQ(Truck_GetTargetObject(Kart(0)), Kart(1));
    ASSERT_LT(Truck_GetData(Kart(1))->health, 100.0f) << "the rounds hit";
    const std::vector<u32> shot = DrawViews();
    QuadBatch_Clear();  // the particles of the frame, but not the karts' lamps
    Effects_DrawLights();
    const std::vector<u32> clear = DrawViews();
    const size_t covered = Brighter(shot, clear).size();
    EXPECT_GT(covered, 0u) << "the hits show";
    EXPECT_LT(covered, Width * Height / 30);
}

// With no kart ahead the rounds fly up the road: each round's tracer starts
// at the muzzle and runs up the screen from it; nothing of it lies below the
// muzzle, over the kart.
TEST_F(GunViewTest, ARoundIsSeenAheadOfTheKart) {
    PlaceAhead(1, -20.0f, true);  // turned away: it does not shoot back
    Physics_SetPinned(Kart(1)->body, true);
    Run(0.5f, kFrame);
    Fire(4);
    ASSERT_FALSE(Truck_IsTruck(Truck_GetTargetObject(Kart(0)))) << "no kart to shoot at";
    const std::vector<u32> withLines = DrawViews();
    const std::vector<u32> tracers = Brighter(withLines, DrawViews());  // the lines are drawn once
    Vector3d muzzle;
    Truck_GetOutletWorld(Kart(0), &muzzle);
    const Vector3d gun = OnScreen(muzzle);
    u32 atMuzzle = 0, ahead = 0, below = 0;
    for (const u32 i : tracers) {
        const f32 x = static_cast<f32>(i % Width), y = static_cast<f32>(i / Width);
        atMuzzle += std::fabs(x - gun.x) < 4.0f && y > gun.y - 15.0f && y <= gun.y + 2.0f;
        ahead += y < gun.y - 10.0f;
        below += y > gun.y + 2.0f;
    }
    EXPECT_GT(atMuzzle, 0u) << "the tracer leaves the muzzle at (" << gun.x << ", " << gun.y << ")";
    EXPECT_GT(ahead, 20u) << "tracer pixels up the road";
    EXPECT_EQ(below, 0u);
}

}  // namespace
