#include <gtest/gtest.h>

#include <cmath>

#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "game/race/kart/mine.h"
#include "game/race/kart/missile.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckweapons.h"
#include "game/race/world/pickupobject.h"
#include "tools/cfbc/compile.h"
#include "weapons_fixture.h"

namespace {

constexpr f32 kFrame = 1.0f / 30.0f;
constexpr u32 SLOT_MISSILE = 1, SLOT_MINE = 2, SLOT_HOMING = 3;

// Mines and missiles of the sample karts on a flat floor (its top at y = 0).
class ProjectileTest : public WeaponsTest {
protected:
    static TruckData* Data(u32 i) { return Truck_GetData(Kart(i)); }
    static Vector3d PositionOf(GameObject* object) {
        Vector3d p;
        Object_GetTransform(object, &p, nullptr, nullptr);
        return p;
    }
    static Vector3d Velocity(GameObject* kart) {
        Vector3d v;
        Physics_GetLinearVelocity(kart->body, &v.x);
        return v;
    }
    // Frames until the object of constructor is gone (at most `seconds`);
    // the seconds it lasted.
    f32 RunUntilGone(void (*constructor)(GameObject*, ObjectParams*), f32 seconds) {
        f32 t = 0.0f;
        for (; t < seconds && !Dynamic(constructor).empty(); t += kFrame) Run(kFrame);
        return t;
    }
    // Two karts, 0 at the origin and 1 where given, both facing +z, at rest.
    void TwoKarts(const Vector3d& second) {
        StartRace(2);
        PlaceKart(0, {0.0f, 0.6f, 0.0f});
        PlaceKart(1, second);
        Run(0.5f);
    }
};

TEST_F(ProjectileTest, AMineSitsOnTheGroundUnderTheOutletAndGoesOffAtItsTime) {
    TwoKarts({30.0f, 0.6f, 0.0f});
    Truck_SelectWeapon(Kart(0), SLOT_MINE);
    Mine_Fire(Kart(0), 0, 0);
    const auto mines = Dynamic(Mine_Constructor);
    ASSERT_EQ(mines.size(), 1u);
    EXPECT_EQ(Mine_GetState(mines[0]), 1u) << "armed as it lands";
    Vector3d kart;
    Truck_GetPosition(Kart(0), &kart);
    const Vector3d p = PositionOf(mines[0]);
    EXPECT_NEAR(p.y, 1.5f, 0.05f);
    EXPECT_NEAR(p.z, kart.z - 2.8f, 0.3f) << "behind the kart, under its outlet";
    const f32 lasted = RunUntilGone(Mine_Constructor, 25.0f);
    EXPECT_NEAR(lasted, MINE_LIFETIME, 2 * kFrame);
    EXPECT_FLOAT_EQ(Data(0)->health, 100.0f);
}

TEST_F(ProjectileTest, AKartDrivingIntoAMineSetsItOffAndIsHit) {
    TwoKarts({30.0f, 0.6f, 0.0f});
    Truck_SelectWeapon(Kart(0), SLOT_MINE);
    Mine_Fire(Kart(0), 0, 0);
    const Vector3d mine = PositionOf(Dynamic(Mine_Constructor).at(0));
    // Kart 1 comes back at the mine from ahead of it.
    PlaceKart(1, {mine.x, 0.6f, mine.z - 6.0f});
    const f32 at[3] = {0.0f, 0.0f, 10.0f};
    Physics_SetLinearVelocity(Kart(1)->body, at);
    const f32 lasted = RunUntilGone(Mine_Constructor, 2.0f);
    EXPECT_LT(lasted, 2.0f) << "the mine went off on contact";
    EXPECT_LT(Data(1)->health, 100.0f);
    EXPECT_GT(Data(1)->hitCooldown, 0.0f);
}

TEST_F(ProjectileTest, AMissileWithoutSpeedHoversOverTheGroundAndGoesOffAfterThreeSeconds) {
    StartRace(1);
    PlaceKart(0, {0.0f, 0.6f, 0.0f});
    Run(0.5f);
    Truck_SelectWeapon(Kart(0), SLOT_MISSILE);
    Data(0)->weapons[SLOT_MISSILE].speed = 0.0f;
    Missile_Fire(Kart(0), 0, 0);
    ASSERT_EQ(Dynamic(Missile_Constructor).size(), 1u);
    Run(1.0f);
    GameObject* missile = Dynamic(Missile_Constructor).at(0);
    EXPECT_EQ(Missile_GetState(missile), 1u);
    Vector3d kart;
    Truck_GetPosition(Kart(0), &kart);
    const Vector3d p = PositionOf(missile);
    EXPECT_NEAR(p.y, 1.5f, 0.05f) << "1.5 over the floor";
    EXPECT_NEAR(p.z, kart.z + 2.4f, 0.3f) << "under the outlet";
    EXPECT_NEAR(1.0f + RunUntilGone(Missile_Constructor, 5.0f), MISSILE_LIFETIME, 2 * kFrame);
    EXPECT_FLOAT_EQ(Data(0)->health, 100.0f) << "a missile never hits its own kart";
}

TEST_F(ProjectileTest, AMissileHugsTheGroundAndGoesOffOnAWall) {
    StartRace(1);
    AddWall(40.0f);
    PlaceKart(0, {0.0f, 0.6f, 0.0f});
    Run(0.5f);
    Truck_SelectWeapon(Kart(0), SLOT_MISSILE);
    Missile_Fire(Kart(0), 0, 0);
    Run(0.2f);
    GameObject* missile = Dynamic(Missile_Constructor).at(0);
    EXPECT_NEAR(PositionOf(missile).y, 1.5f, 0.05f);
    EXPECT_GT(PositionOf(missile).z, 10.0f);
    EXPECT_LT(RunUntilGone(Missile_Constructor, 3.0f), 0.5f) << "it reaches the wall at 90 a second";
}

// Over a low step across its way it rides 1.5 above the step's top, and
// comes down to 1.5 over the floor after it.
TEST_F(ProjectileTest, AMissileRisesAndDropsWithTheGround) {
    StartRace(1);
    AddBox("Step", -20.0f, 20.0f, 20.0f, 50.0f, 0.4f);
    PlaceKart(0, {0.0f, 0.6f, 0.0f});
    Run(0.5f);
    Truck_SelectWeapon(Kart(0), SLOT_MISSILE);
    Missile_Fire(Kart(0), 0, 0);
    u32 onStep = 0, beyond = 0;
    for (int frame = 0; frame < 40; ++frame) {
        Run(kFrame);
        const auto missiles = Dynamic(Missile_Constructor);
        ASSERT_EQ(missiles.size(), 1u) << "it flew on, frame " << frame;
        const Vector3d p = PositionOf(missiles[0]);
        if (p.z > 23.0f && p.z < 47.0f) {
            ++onStep;
            EXPECT_NEAR(p.y, 1.9f, 0.05f) << p.z;
        } else if (p.z > 53.0f) {
            ++beyond;
            EXPECT_NEAR(p.y, 1.5f, 0.05f) << p.z;
        }
    }
    EXPECT_GE(onStep, 5u);
    EXPECT_GE(beyond, 5u);
}

TEST_F(ProjectileTest, AMissileHitsTheKartAhead) {
    TwoKarts({0.0f, 0.6f, 25.0f});
    Truck_SelectWeapon(Kart(0), SLOT_MISSILE);
    Missile_Fire(Kart(0), 0, 0);
    EXPECT_LT(RunUntilGone(Missile_Constructor, 3.0f), 1.0f);
    EXPECT_LT(Data(1)->health, 100.0f);
    EXPECT_GT(Data(1)->hitCooldown, 0.0f);
    EXPECT_FLOAT_EQ(Data(0)->health, 100.0f);

    // Half a second later it can be hit again.
    Run(0.6f);
    EXPECT_EQ(Data(1)->hitCooldown, 0.0f);
    const f32 before = Data(1)->health;
    PlaceKart(1, {0.0f, 0.6f, 25.0f});
    Run(0.5f);
    Missile_Fire(Kart(0), 0, 0);
    RunUntilGone(Missile_Constructor, 3.0f);
    EXPECT_LT(Data(1)->health, before);
}

TEST_F(ProjectileTest, AHomingMissileTurnsToItsTargetAndStunsIt) {
    TwoKarts({14.0f, 0.6f, 45.0f});
    Truck_SelectWeapon(Kart(0), SLOT_HOMING);
    HomingMissile_Fire(Kart(0), 0, 0);
    const auto homing = Dynamic(HomingMissile_Constructor);
    ASSERT_EQ(homing.size(), 1u);
    EXPECT_EQ(HomingMissile_GetTarget(homing[0]), Kart(1)) << "the kart most nearly ahead";
    Run(0.3f);
    Vector3d at, up;
    Object_GetTransform(homing[0], nullptr, &up, &at);
    EXPECT_GT(at.x, 0.2f) << "it turned toward the target, on its right";
    EXPECT_LT(RunUntilGone(HomingMissile_Constructor, 5.0f), 2.0f);
    EXPECT_GT(Data(1)->hitCooldown, 0.0f);
    EXPECT_FLOAT_EQ(Data(1)->health, 100.0f) << "a homing missile does no damage";
}

}  // namespace

namespace {

// The sample effects data (3 stars dropped on a hit) and its star, read
// from the level's object folder the first time a kart drops one.
class StarDropTest : public ProjectileTest {
protected:
    void SetUp() override {
        ProjectileTest::SetUp();
        const std::string data = std::string(ORX_SOURCE_DIR) + "/data/";
        std::string error;
        ASSERT_TRUE(Cfbc_Compile(data + "EffectsData.cfg", "EffectsData.cfg", ".", &error)) << error;
        ASSERT_TRUE(Cfbc_Compile(data + "Tracks/Objects/star.cfg", "Tests\\star.cfg", ".", &error)) << error;
    }
};

// A kart with 3 stars hit by a missile loses them all: three stars fly out
// 120 degrees apart, fall onto the ground and float 1 above it; another
// kart driving into one takes that star back, and a taken star never comes
// back.
TEST_F(StarDropTest, AHitKnocksTheStarsOutAndAnotherKartTakesOneBack) {
    StartRace(2, {AddGroundPad(-60.0f, -40.0f, 60.0f, 90.0f)});
    PlaceKart(0, {0.0f, 0.6f, 0.0f});
    PlaceKart(1, {0.0f, 0.6f, 25.0f});
    Run(0.5f);
    Data(1)->stars = 3;
    Truck_SelectWeapon(Kart(0), SLOT_MISSILE);
    Missile_Fire(Kart(0), 0, 0);
    RunUntilGone(Missile_Constructor, 3.0f);
    EXPECT_EQ(Data(1)->stars, 0u);
    const std::vector<GameObject*> stars = Dynamic(PickupObject_Constructor);
    ASSERT_EQ(stars.size(), 3u);
    Run(4.0f);
    Vector3d centre = {};
    for (GameObject* star : stars) {
        EXPECT_EQ(PickupObject_GetState(star), u32{PICKUP_ACTIVE});
        const Vector3d p = PositionOf(star);
        EXPECT_NEAR(p.y, 1.02f, 0.05f) << "landed on the pad, floating";
        Vector3d_Add(&centre, &centre, &p);
    }
    // Out in a circle round the kart that was hit.
    for (GameObject* star : stars) {
        const Vector3d p = PositionOf(star);
        EXPECT_GT(std::hypot(p.x, p.z - 25.0f), 8.0f);
    }
    EXPECT_LT(std::hypot(centre.x / 3.0f, centre.z / 3.0f - 25.0f), 4.0f);

    const Vector3d taken = PositionOf(stars[0]);
    PlaceKart(0, {taken.x, 0.6f, taken.z});
    Run(0.2f);
    EXPECT_EQ(Data(0)->stars, 1u);
    EXPECT_EQ(PickupObject_GetState(stars[0]), u32{PICKUP_COLLECTED});
    PlaceKart(0, {0.0f, 0.6f, 0.0f});
    Run(10.0f);
    EXPECT_EQ(PickupObject_GetState(stars[0]), u32{PICKUP_COLLECTED});
}

}  // namespace
