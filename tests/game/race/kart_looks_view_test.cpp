// The kart's looks in the race, drawn through player 1's chase camera on
// Meadow's grid (the sample kart Comet, 100cc): exhaust flames, damage smoke,
// sparks, wheel dust, lights, the driver and the shield.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "base/crand.h"
#include "engine/core/blockpool.h"
#include "engine/draw/light.h"
#include "engine/draw/particle.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsstep.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"
#include "game/frontend/gamestate_internal.h"
#include "game/race/driver/aidriver.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckdriveranim.h"
#include "game/race/kart/trucklights.h"
#include "game/race/playercamera.h"
#include "game/race/racingline.h"
#include "game/race/players.h"
#include "game/race/trackconfig.h"
#include "game/race/tracklights.h"
#include "game/race/world/effects.h"
#include "effects_probe.h"
#include "raceview_fixture.h"
#include "scripted_keys.h"

namespace {

// The live particles of each kind the kart's effects make.
struct Kinds {
    u32 riding = 0;    // kept at a place on the kart's frame, with a moving picture (turbo flames)
    u32 animated = 0;  // with a moving picture (turbo and engine flames)
    u32 dragged = 0;   // slowed by the air (smoke)
    u32 streaks = 0;   // drawn as a line along their flight (engine sparks)
};

Kinds CountKinds(const FrameNode* kartFrame) {
    struct Census {
        const FrameNode* kartFrame;
        Kinds kinds;
    } census = {kartFrame, {}};
    BlockPool_Iterate(
        Particle_GetPool(),
        [](void* block, void* arg) -> u32 {
            const auto* p = static_cast<const Particle*>(block);
            auto* c = static_cast<Census*>(arg);
            const u32 f = p->flags;
            if ((f & PARTICLE_RELATIVE) && (f & PARTICLE_ANIMATED) && p->frame == c->kartFrame) ++c->kinds.riding;
            if (f & PARTICLE_ANIMATED) ++c->kinds.animated;
            if ((f & PARTICLE_DRAG) && p->drag > 0.0f) ++c->kinds.dragged;
            if ((f & PARTICLE_STREAK) && (f & PARTICLE_STREAK_VELOCITY)) ++c->kinds.streaks;
            return 0;
        },
        &census);
    return census.kinds;
}

class KartLooksViewTest : public RaceViewTest {
protected:
    // One kart, or a second one driven by the computer, once the race runs.
    void StartOnGrid(u32 karts = 1) {
        StartRace(1, karts);
        Run(7.0f);
    }
    static GameObject* Kart(u32 slot = 0) { return Players_GetRecord(slot)->kart; }
    static TruckData* Data(u32 slot = 0) { return Truck_GetData(Kart(slot)); }
    // The particles in the air when the frame is taken.
    Kinds ExpectDamagedKart(f32 health, u32 live, const char* golden);
};

// Under turbo the kart's exhaust, low on its tail just right of the middle,
// spits orange flames held at the pipe (each a small hot core opening out
// over its life), and its grey smoke, slowed by the air, hangs in a thin
// haze over the road round the kart; the kart stands on the grid in front
// of the chequered line.
TEST_F(KartLooksViewTest, ExhaustFlamesUnderTurbo) {
    StartOnGrid();
    Data()->turboTime = 3.0f;
    Run(0.4f);
    const Kinds kinds = CountKinds(Kart()->frame);
    EXPECT_GT(kinds.riding, 0u) << "the flames are left behind";
    EXPECT_GT(kinds.dragged, 0u) << "the smoke flies on";
    EXPECT_TRUE(MatchesGoldenImage("kart_turbo_exhaust", DrawNextFrame(0.04f)));
}

// A damaged kart on the grid with the given health: the frame is taken
// once `live` particles are in the air.
Kinds KartLooksViewTest::ExpectDamagedKart(f32 health, u32 live, const char* golden) {
    GameState().data.useDamage = 1;
    StartOnGrid();
    Data()->health = health;
    f32 t = 0.0f;
    for (; t < 3.0f && Particle_GetLiveCount() < live; t += 0.04f) Run(0.04f);
    EXPECT_LT(t, 3.0f) << "the engine gives off nothing";
    const Kinds kinds = CountKinds(Kart()->frame);
    EXPECT_TRUE(MatchesGoldenImage(golden, DrawNextFrame(0.04f)));
    return kinds;
}

// A kart nearly broken (8 health) burns at its engine behind the driver:
// a yellow and orange flame fills its engine bay, narrower than the kart
// between its rear wheels, glowing on the road round it, with a spark's
// orange fleck below it on the right. (Fire every frame, each flame opening
// from a small core to its full size; sparks, short streaks along their
// flight, every other frame: the frame is taken with fourteen in the air.)
TEST_F(KartLooksViewTest, DamagedKartBurns) {
    const Kinds kinds = ExpectDamagedKart(8.0f, 14, "kart_damage_fire");
    EXPECT_GT(kinds.animated, 0u) << "the fire's picture stands still";
    EXPECT_GT(kinds.streaks, 0u) << "the sparks are not streaks";
}

// A badly damaged kart (40 health) smokes without burning: a thin haze of
// pale grey smoke from its engine hangs over the cockpit, dimming the seat,
// slowed by the air. (A puff every eighth frame: the frame is taken with
// three in the air.)
TEST_F(KartLooksViewTest, DamagedKartSmokes) {
    EXPECT_GT(ExpectDamagedKart(40.0f, 3, "kart_damage_smoke").dragged, 0u) << "the smoke flies on";
}

// The barrier nearest the kart's side, found by a ray across the road.
Vector3d BarrierBeside(GameObject* kart, Vector3d* across) {
    Vector3d p, at, up;
    Truck_GetPosition(kart, &p);
    FrameNode_GetWorldAxes(kart->frame, &at, &up);
    Vector3d side;
    Vector3d_Cross(&side, &up, &at);
    Vector3d_Normalize(&side);
    Vector3d best = p;
    f32 bestDistance = 1e9f;
    for (f32 sign : {1.0f, -1.0f}) {
        // From clear of the kart's own body.
        const f32 from[3] = {p.x + side.x * sign * 2.5f, p.y + 0.5f, p.z + side.z * sign * 2.5f};
        const f32 to[3] = {p.x + side.x * sign * 40.0f, p.y + 0.5f, p.z + side.z * sign * 40.0f};
        f32 hit[3], normal[3];
        if (!Physics_PickRay(0, from, to, hit, normal)) continue;
        const f32 d = std::hypot(hit[0] - p.x, hit[2] - p.z);
        if (d < bestDistance) {
            bestDistance = d;
            best = {hit[0], hit[1], hit[2]};
            *across = {side.x * sign, 0.0f, side.z * sign};
        }
    }
    return best;
}

// A kart pushed across the grass into the barrier grinds its side along it,
// the side against the barrier riding up it: the collision starts the scrape, and the
// sparks' warm yellow glow lights the contact between the kart and the
// barrier, with the sparks' short bright trails (a few pixels long from the
// chase camera) fanning out in it round the kart.
TEST_F(KartLooksViewTest, SparksFlyFromABarrierScrape) {
    StartOnGrid();
    GameObject* kart = Kart();
    Vector3d across = {};
    const Vector3d barrier = BarrierBeside(kart, &across);
    ASSERT_NE(across.x * across.x + across.z * across.z, 0.0f) << "no barrier beside the grid";
    Data()->holdFlag = 0;
    Truck_SetParked(kart, 0);
    Vector3d at, up;
    FrameNode_GetWorldAxes(kart->frame, &at, &up);
    // Pushed across the road and along it until the kart grinds along the
    // barrier, throwing sparks there.
    auto nearBarrier = [&] {
        Vector3d p;
        Truck_GetPosition(kart, &p);
        const f32 gap = (barrier.x - p.x) * across.x + (barrier.z - p.z) * across.z;
        return gap < 1.5f;
    };
    f32 t = 0.0f;
    for (; t < 4.0f && !(nearBarrier() && CountSparkLines() > 0); t += 0.04f) {
        const f32 v[3] = {across.x * 10.0f + at.x * 8.0f, -1.0f, across.z * 10.0f + at.z * 8.0f};
        Physics_SetLinearVelocity(kart->body, v);
        Run(0.04f);
    }
    ASSERT_LT(t, 4.0f) << "the kart never scraped the barrier";
    for (u32 frame = 0; frame < 6; ++frame) {
        const f32 v[3] = {across.x * 10.0f + at.x * 8.0f, -1.0f, across.z * 10.0f + at.z * 8.0f};
        Physics_SetLinearVelocity(kart->body, v);
        Run(0.04f);
    }
    EXPECT_TRUE(MatchesGoldenImage("kart_barrier_sparks", DrawNextFrame(0.04f)));
}

// Meadow's night variant as the game builds it: the night sky dome, near
// black overhead, the road and grass dim under the moon and the night
// fog, the street lamps beyond the start line lit (a warm pool of light on
// the road under the left one, a fainter one under the right), the kart
// on the grid braking (its tail lights a red haze lying flat across its
// back) and the second kart's head lights glowing up the road. The lamps light as point
// lights and, every other one, as spot lights of a 55 degree cone shining
// down, each reaching 22 units.
TEST_F(KartLooksViewTest, MeadowAtNight) {
    StartRace(1, 2, "Tracks\\Meadow\\MeadowNight.cfg");
    struct Kinds {
        u32 points = 0, spots = 0;
    } kinds;
    BlockPool_Iterate(
        Light_GetPool(),
        [](void* block, void* arg) -> u32 {
            auto* light = static_cast<Light*>(block);
            auto* k = static_cast<Kinds*>(arg);
            if (Light_GetRadius(light) != 22.0f) return 0;
            const bool spot = std::fabs(Light_GetConeAngle(light) - 55.0f * 3.14159265f / 180.0f) < 1e-3f;
            ++(spot ? k->spots : k->points);
            return 0;
        },
        &kinds);
    EXPECT_GT(kinds.points, 0u);
    EXPECT_GT(kinds.spots, 0u);
    Run(7.2f);
    Data()->brakeFlag = 1;
    EXPECT_TRUE(MatchesGoldenImage("race_meadow_night", DrawNextFrame(0.04f)));
}

// Meadow at night: the sun out, a dim blue moonlight and a deep blue
// background for the sky. The kart on the grid brakes: its two tail lights
// glow as one red haze lying flat across its tail, reddening its back and
// rear wheels; the second kart further up the road
// shows the warm white glow of its head lights.
TEST_F(KartLooksViewTest, LightsAtNight) {
    StartOnGrid(2);
    TrackLights_Free();
    FrameNode* moon = FrameNode_Create(nullptr);
    const Vector3d down = {0.0f, -0.8f, 0.6f}, north = {0.0f, 0.6f, 0.8f};
    FrameNode_SetOrientation(moon, &down, &north);
    Light* ambient = Light_Create(moon, LIGHT_AMBIENT);
    Light_SetColour(ambient, 20, 24, 48);
    Light_SetOn(ambient, 1);
    Light* moonlight = Light_Create(moon, LIGHT_DIRECTIONAL);
    Light_SetColour(moonlight, 50, 60, 110);
    Light_SetOn(moonlight, 1);
    FrameNode_SetFlags(TruckMain_GetSkyFrame(), FRAMENODE_DISABLED, 1);
    Run(0.2f);
    Data()->brakeFlag = 1;
    EXPECT_TRUE(MatchesGoldenImage("kart_lights_night", DrawNextFrame(0.04f)));
    Light_Destroy(moonlight);
    Light_Destroy(ambient);
    FrameNode_Destroy(moon);
}

// Two people racing: a kart's head-light glows show in every view, but
// while its own camera sits in the driver's seat looking ahead they show
// only in the other person's view, named by that view's camera.
TEST_F(RaceViewTest, ADriversOwnLampsShowOnlyInTheOtherView) {
    StartRace(2, 2);
    const PlayerRecord* first = Players_GetRecord(0);
    const PlayerRecord* second = Players_GetRecord(1);
    ASSERT_NE(second->viewCamera, nullptr);
    const TruckData* d = Truck_GetData(first->kart);
    const ViewCamera* views[PLAYERS_MAX];
    ASSERT_EQ(Truck_GlowViews(d, views), 1u);
    EXPECT_EQ(views[0], nullptr);
    first->camera->activeSlot = 1;
    ASSERT_EQ(Truck_GlowViews(d, views), 1u);
    EXPECT_EQ(views[0], second->viewCamera);
    first->camera->mode = CAMERA_MODE_REAR;  // looking back, the lamps are out of sight anyway
    ASSERT_EQ(Truck_GlowViews(d, views), 1u);
    EXPECT_EQ(views[0], nullptr);
}

// The live particles drawn with the sprite.
u32 CountSprite(const Sprite3d* sprite) {
    struct Census {
        const Sprite3d* sprite;
        u32 count;
    } census = {sprite, 0};
    BlockPool_Iterate(
        Particle_GetPool(),
        [](void* block, void* arg) -> u32 {
            auto* c = static_cast<Census*>(arg);
            c->count += static_cast<const Particle*>(block)->texture == c->sprite;
            return 0;
        },
        &census);
    return census.count;
}

// The kart set down on the grass verge beside the grid, 4 units in from the
// barrier, running along the road at 22 units a second with the handbrake
// (the right Control key) pulled. 1.8 s later, seen from beside it on the
// road's side, it has slid on over the grass, turning side on, with the
// barrier beyond it: behind it a trail of pale sandy round puffs of dust
// hangs low over the grass where its rear wheels passed, left in the air
// as it slid (the handbrake throws a puff from a rear wheel one frame in
// thirteen, each living up to five seconds).
TEST_F(KartLooksViewTest, DustThrownOnGrass) {
    StartOnGrid();
    GameObject* kart = Kart();
    Vector3d across = {};
    const Vector3d barrier = BarrierBeside(kart, &across);
    ASSERT_NE(across.x * across.x + across.z * across.z, 0.0f) << "no barrier beside the grid";
    Vector3d at, up;
    FrameNode_GetWorldAxes(kart->frame, &at, &up);
    const f32 from[3] = {barrier.x - across.x * 4.0f, barrier.y + 3.0f, barrier.z - across.z * 4.0f};
    const f32 to[3] = {from[0], from[1] - 10.0f, from[2]};
    f32 ground[3], normal[3];
    ASSERT_NE(Physics_PickRay(0, from, to, ground, normal), nullptr);
    const Vector3d place = {ground[0], ground[1] + 0.6f, ground[2]};
    Object_SetTransform(kart, &place, &up, &at);
    Physics_ZeroVelocities(kart->body, 0);
    Physics_CopyPose(kart->body);
    const f32 v[3] = {at.x * 22.0f, 0.0f, at.z * 22.0f};
    Physics_SetLinearVelocity(kart->body, v);
    ScriptedKeys keys("0 keyboard RCONTROL 1\n");
    for (u32 frame = 0; frame < 40; ++frame) {
        Input_UpdateDevices(0.04f);
        Run(0.04f);
    }
    EXPECT_EQ(Data()->handbrake, 1u);
    EXPECT_GE(CountSprite(Effects_GetKickup()), 3u) << "dust in the air";
    PlayerCamera* camera = Players_GetRecord(0)->camera;
    camera->settings.offset[0] = {4.5f, 2.0f, 1.0f};
    camera->settings.interestOffset[0] = {0.0f, 0.3f, -2.0f};
    Camera_SetActiveSlot(camera, 0);
    Input_UpdateDevices(0.04f);
    Run(0.2f);
    EXPECT_TRUE(MatchesGoldenImage("kart_dust_grass", DrawNextFrame(0.04f)));
}

// Player 1's kart driven by the computer into Meadow's second bend, a
// right-hander (the road sweeps away to the right ahead), braking (its tail
// lights glow red), with the chase camera brought in close behind it: on
// the move the driver's steering pose follows the wheel, and at half lock
// the driver leans into the turn: the helmet, tilted to the right and
// turned to look round the bend, stands out to the right of the seat back.
TEST_F(KartLooksViewTest, DriverLeansIntoATurn) {
    Crt_Srand(7);  // the computer driver's random boosts: the same line alone or after other tests
    StartOnGrid();
    TruckData* d = Data();
    EXPECT_LE(d->driverAnim, 3u) << "a driver at a standstill looks round";
    d->controlKind = TRUCK_COMPUTER;
    d->holdFlag = 0;
    f32 t = 0.0f;
    for (; t < 30.0f && !(t > 5.0f && d->speed > 25.0f && std::fabs(d->steer) > 0.5f &&
                          std::fabs(d->poseTime - (1.0f - d->steer)) < 0.15f);
         t += 0.04f)
        Run(0.04f);
    ASSERT_LT(t, 30.0f) << "the kart never took a bend";
    EXPECT_EQ(d->driverAnim, u32{DRIVER_STEER});
    // The middle of the helmet (modelled in the kart's frame, sitting on
    // the driver's neck) stands most of the driver's half width toward the
    // inside of the bend, off the kart's middle (the steering turns right
    // below 0).
    ASSERT_NE(d->headNode, nullptr);
    const Vector3d helmet = {0.0f, 0.9f, -0.19f};
    Vector3d inKart;
    FrameNode_TransformPoint(d->headNode, Kart()->frame, &inKart, &helmet);
    EXPECT_GT(inKart.x * (d->steer < 0.0f ? 1.0f : -1.0f), 0.15f) << inKart.x;
    PlayerCamera* camera = Players_GetRecord(0)->camera;
    camera->settings.offset[0] = {0.0f, 2.2f, -3.6f};
    camera->settings.interestOffset[0] = {0.0f, 1.0f, 1.5f};
    Camera_SetActiveSlot(camera, 0);
    EXPECT_TRUE(MatchesGoldenImage("kart_driver_lean", DrawNextFrame(0.04f)));
}

// Player 1's kart, driven by the computer from the grid with one waypoint
// left to the race's end, crosses the chequered line first. Its driver
// celebrates: a second later, seen from the chase camera behind the kart
// rolling on up the straight, both dark arms are thrown up in a V high
// above the blue helmet, the white gloves at their tips standing out
// against the road ahead (the arms sway in and out); the computer kart is
// further up the road, and two pale puffs of the dust the kart threw as it
// braked hang over the road, one at its right rear wheel and one near the
// camera. When the celebration is over
// the view turns to the track's cameras.
TEST_F(KartLooksViewTest, DriverCelebratesAtTheFinish) {
    Crt_Srand(7);
    StartOnGrid(2);
    TruckData* d = Data();
    d->controlKind = TRUCK_COMPUTER;
    d->holdFlag = 0;
    // One waypoint left: the last one, on the line.
    d->waypointCounter = RacingLine_GetRaceTotal() - 1;
    static_cast<AiController*>(d->computerDriver)->waypoint = RacingLine_GetWaypoint(RacingLine_GetCount() - 1);
    f32 t = 0.0f;
    for (; t < 10.0f && !Truck_IsFinished(Kart()); t += 0.04f) Run(0.04f);
    ASSERT_LT(t, 10.0f) << "the kart never crossed the line";
    EXPECT_EQ(d->driverAnim, u32{DRIVER_CELEBRATE});
    PlayerCamera* camera = Players_GetRecord(0)->camera;
    EXPECT_EQ(camera->mode, u32{CAMERA_MODE_CHASE});
    Run(1.0f);
    EXPECT_TRUE(MatchesGoldenImage("kart_driver_celebrates", DrawNextFrame(0.04f)));
    Run(2.5f);
    EXPECT_NE(d->driverAnim, u32{DRIVER_CELEBRATE});
    EXPECT_EQ(camera->mode, u32{CAMERA_MODE_FIXED});
}

// The lap turns over at the chequered line, 6 units up the road from the
// front of the grid (as the driver makes for the next waypoint, a few units
// short of it): player 1's kart, driven by the computer with its first
// lap's last waypoint ahead, shows lap 1 once it has come most of the way
// to the line, and not while it stands on the grid.
TEST_F(KartLooksViewTest, TheLapTurnsOverAtTheLine) {
    Crt_Srand(7);
    StartOnGrid();
    TruckData* d = Data();
    d->controlKind = TRUCK_COMPUTER;
    d->holdFlag = 0;
    const u32 last = RacingLine_GetCount() - 1;
    d->waypointCounter = last;
    static_cast<AiController*>(d->computerDriver)->waypoint = RacingLine_GetWaypoint(last);
    const Vector3d heading = RacingLine_GetWaypoint(last)->direction;
    Vector3d grid, at;
    Truck_GetPosition(Kart(), &grid);
    f32 t = 0.0f;
    for (; t < 10.0f && Truck_GetCurrentLap(Kart()) == 0; t += 0.04f) Run(0.04f);
    ASSERT_LT(t, 10.0f) << "the lap never turned over";
    Truck_GetPosition(Kart(), &at);
    Vector3d moved;
    Vector3d_Sub(&moved, &at, &grid);
    const f32 along = Vector3d_Dot(&moved, &heading);
    EXPECT_GT(along, 1.5f) << "the lap turned over on the grid: " << along;
    EXPECT_LT(along, 8.0f) << "the lap turned over past the line: " << along;
}

// The cockpit view (the camera's third slot) hides the driver; the others
// show it.
TEST_F(KartLooksViewTest, CockpitViewHidesTheDriver) {
    StartOnGrid();
    GameObject* kart = Kart();
    ASSERT_NE(kart->animation, nullptr);
    PlayerCamera* camera = Players_GetRecord(0)->camera;
    for (u32 view : {2u, 0u, 2u, 1u}) {
        camera->activeSlot = view;
        Run(0.04f);
        FrameNode* hide = Scene_FindNumberedItem(AnimInstance_GetTrack(kart->animation), "hideFrame", 0);
        ASSERT_NE(hide, nullptr);
        EXPECT_EQ((hide->flags & FRAMENODE_DISABLED) != 0, view == 2) << view;
    }
}

}  // namespace
