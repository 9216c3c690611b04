#include "phvehicle/kartfixture.h"

namespace {

using KartDrivingTest = KartTest;

TEST_F(KartDrivingTest, TheKartSettlesOnItsSuspensionAtTheRestHeight) {
    buildKart();
    step(200);
    // Four wheels carry the weight. Each step's gravity reaches the chassis
    // velocity before the suspension acts, so besides the springs the
    // dampers carry a share: 4 x mass x sag x (strength + damping x g dt)
    // = mass x g.
    const f32 sag = 9.81f / (4.0f * (KartSetups::kStrength + KartSetups::kDamping * 9.81f * kStep));
    EXPECT_NEAR(chassis->position.y, KartSetups::kRadius + KartSetups::kRestLength - sag, 3e-3f);
    EXPECT_LT(length(chassis->linearVelocity), 1e-2f);
    EXPECT_LT(length(chassis->angularVelocity), 1e-2f);
    EXPECT_NEAR(chassis->position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(chassis->position.z, 0.0f, 1e-3f);
    for (i32 i = 0; i < KartSetups::WHEELS; ++i) {
        const WheelRecord& wheel = instance->wheels->records[i];
        EXPECT_TRUE(wheel.inContact);
        EXPECT_NEAR(wheel.transform.translation[1], KartSetups::kRadius, 1e-4f);
        EXPECT_NEAR(instance->suspension->force[i], 200.0f * 9.81f / 4.0f, 5.0f);
    }
}

TEST_F(KartDrivingTest, FullThrottleAcceleratesThroughTheGears) {
    buildKart();
    step(100);
    std::vector<u32> gears = {instance->transmission->currentGear};
    f32 lastSpeed = 0.0f;
    for (int i = 0; i < 600; ++i) {
        drive(-1.0f, 0.0f, kStep);
        const u32 gear = instance->transmission->currentGear;
        if (gear != gears.back()) {
            gears.push_back(gear);
            // Each change up happens above the up-shift RPM.
            EXPECT_GT(instance->engine->rpm, 5000.0f);
        }
        if (i % 50 == 49) {
            EXPECT_GT(forwardSpeed(), lastSpeed) << "at " << (i + 1) * kStep << " s";
            lastSpeed = forwardSpeed();
        }
    }
    EXPECT_EQ(gears, (std::vector<u32>{0, 1, 2, 3}));
    EXPECT_GT(forwardSpeed(), 30.0f);
    // Straight ahead: no drift sideways, no spin.
    EXPECT_NEAR(chassis->position.x, 0.0f, 0.1f);
    EXPECT_LT(std::fabs(chassis->angularVelocity.y), 1e-2f);
    EXPECT_LT(instance->engine->rpm, 6500.0f);
}

TEST_F(KartDrivingTest, ConstantSteeringTurnsACircleOfTheSteeringGeometrysRadius) {
    buildKart();
    step(100);
    // Half steering input is a quarter of the maximum angle on the curve.
    const f32 angle = 0.25f * 30.0f * 3.1415927f / 180.0f;
    f32 yawRateSum = 0.0f, speedSum = 0.0f;
    int samples = 0;
    for (int i = 0; i < 800; ++i) {
        // Hold 5 m/s, below the full-steering speed.
        const f32 pedal = std::clamp((forwardSpeed() - 5.0f) * 0.5f, -1.0f, 0.0f);
        drive(pedal, 0.5f, kStep);
        if (i >= 400) {
            yawRateSum += chassis->angularVelocity.y;
            speedSum += length(chassis->linearVelocity);
            ++samples;
        }
    }
    EXPECT_NEAR(instance->steering->currentAngle, angle, 1e-5f);
    const f32 speed = speedSum / samples, yawRate = yawRateSum / samples;
    EXPECT_NEAR(speed, 5.0f, 0.5f);
    // Without sideways slip the axle lines meet at the turn's centre: the
    // rear axle runs on radius L / tan(angle), the centre of mass midway.
    const f32 rear = KartSetups::kWheelBase / std::tan(angle);
    const f32 expected = std::sqrt(rear * rear + 0.25f * KartSetups::kWheelBase * KartSetups::kWheelBase);
    EXPECT_NEAR(speed / std::fabs(yawRate), expected, 0.1f * expected);
}

TEST_F(KartDrivingTest, BrakingStopsTheKart) {
    buildKart();
    step(100);
    drive(-1.0f, 0.0f, 3.0f);
    const f32 start = forwardSpeed();
    ASSERT_GT(start, 12.0f);
    int steps = 0;
    instance->input->rawPedal = 1.0f;
    while (forwardSpeed() > 0.2f && steps < 500) {
        step();
        ++steps;
    }

    // Friction limits the deceleration to about friction x g.
    const f32 seconds = steps * kStep;
    EXPECT_LT(seconds, start / 4.0f);
    EXPECT_GT(seconds, start / (1.3f * 9.81f * 1.2f));
    // Released, with the handbrake on, it stays.
    instance->input->rawHandbrake = true;
    drive(0.0f, 0.0f, 0.5f);
    const Vector4 stopped = chassis->position;
    drive(0.0f, 0.0f, 2.0f);
    EXPECT_LT(length(chassis->position - stopped), 0.05f);
    EXPECT_TRUE(instance->brake->locked[2]);
    EXPECT_FALSE(instance->brake->locked[0]);

    // With auto-reverse the brake pedal held at rest backs the kart up.
    instance->input->rawHandbrake = false;
    drive(1.0f, 0.0f, 2.0f);
    EXPECT_TRUE(instance->transmission->reverse);
    EXPECT_LT(forwardSpeed(), -1.0f);
}

TEST_F(KartDrivingTest, TheBrakeStopsTheWheelsButNeverTurnsThemBackwards) {
    buildKart();
    step(100);
    drive(-1.0f, 0.0f, 3.0f);
    // Hard braking down to just above the speed where the pedal turns into
    // reverse: the brakes hold the wheels at rest at most.
    instance->input->rawPedal = 1.0f;
    f32 slowest = INFINITY;
    while (forwardSpeed() > 2.0f) {
        step();
        for (i32 i = 0; i < KartSetups::WHEELS; ++i) slowest = std::min(slowest, instance->wheels->records[i].spinRate);
    }
    // The spin follows the chassis centre's speed, the brake holds the wheel
    // at its axle's contact: they differ by the chassis pitching forwards.
    // Braked past standstill, the wheels swung to -5 rad/s and back.
    EXPECT_GT(slowest, -1.0f);
    // Let go at a crawl, the kart rolls on forwards and does not leap back.
    drive(0.0f, 0.0f, 0.2f);
    EXPECT_GT(forwardSpeed(), 0.0f);
}

TEST_F(KartDrivingTest, AKartLetGoAtACrawlStopsWithinCentimetresAndStays) {
    buildKart();
    step(100);
    drive(-1.0f, 0.0f, 3.0f);
    // Braked hard down to a crawl: the gearbox goes into reverse only once
    // the kart has stopped rolling forwards, so the brakes do the braking.
    instance->input->rawPedal = 1.0f;
    bool reversedRollingForwards = false;
    while (forwardSpeed() > 0.24f) {
        step();
        reversedRollingForwards = reversedRollingForwards || (instance->transmission->reverse && forwardSpeed() > 0.05f);
    }
    EXPECT_FALSE(reversedRollingForwards);
    ASSERT_GT(forwardSpeed(), 0.0f);
    // Let go: the engine's drag brings it to rest and holds it there. It
    // crept backwards 2.2 m in these 6 s, thrown back by its wheels spun
    // backwards under it and rolling on with next to nothing to stop it.
    const Vector4 released = chassis->position;
    drive(0.0f, 0.0f, 2.0f);
    const Vector4 stopped = chassis->position;
    EXPECT_LT(length(stopped - released), 0.03f);
    drive(0.0f, 0.0f, 4.0f);
    EXPECT_LT(length(chassis->position - stopped), 1e-3f);
    EXPECT_LT(std::fabs(forwardSpeed()), 1e-3f);
}

// The engine's drag at its minimum RPM through the first gear, 0.05 x 60 x
// 12 / 0.3 = 120 N, holds the 220 kg kart up to asin(120 / (220 g)), 3.2
// degrees; the brakes hold far steeper. Without the automatic reverse the
// brake pedal stays a brake at rest. The handbrake, which locks the rear
// wheels, holds the kart on its own up to 15 degrees (it crept 8 cm in 6 s
// on 1 degree and 18 cm on 15, still moving after 13 s).
struct SlopeCase {
    f32 degrees;
    f32 pedal;
    bool handbrake;
    bool held;
};

void PrintTo(const SlopeCase& c, std::ostream* out) {
    *out << c.degrees << " degrees, pedal " << c.pedal << (c.handbrake ? ", handbrake" : "");
}

class KartOnASlopeTest : public KartTest, public testing::WithParamInterface<SlopeCase> {
protected:
    void SetUp() override {
        KartTest::SetUp();
        // The ground rises forwards.
        handler.primitives.clear();
        const f32 a = GetParam().degrees * 3.1415927f / 180.0f;
        addPlane(Vector4(0.0f, std::cos(a), -std::sin(a)));
    }
};

TEST_P(KartOnASlopeTest, TheEngineHoldsAGentleSlopeAndTheBrakesASteepOne) {
    const SlopeCase& c = GetParam();
    KartSetups setups;
    setups.input.autoReverse = 0;
    buildKart(setups);
    instance->input->rawPedal = c.pedal;
    instance->input->rawHandbrake = c.handbrake;
    step(150);
    const Vector4 settled = chassis->position;
    step(500);
    const f32 moved = length(chassis->position - settled);
    if (c.held) {
        // It rolled down 9.7 m in 6 s on 2 degrees, and 6.8 m on 15
        // degrees with the brake held.
        EXPECT_LT(moved, c.handbrake ? 1e-2f : 1e-3f);
    } else {
        EXPECT_GT(moved, 1.0f);
        EXPECT_LT(forwardSpeed(), 0.0f) << "down the slope";
    }
}

INSTANTIATE_TEST_SUITE_P(Slopes, KartOnASlopeTest,
                         testing::Values(SlopeCase{2.0f, 0.0f, false, true}, SlopeCase{3.0f, 0.0f, false, true},
                                         SlopeCase{5.0f, 0.0f, false, false}, SlopeCase{15.0f, 1.0f, false, true},
                                         SlopeCase{1.0f, 0.0f, true, true}, SlopeCase{8.0f, 0.0f, true, true},
                                         SlopeCase{15.0f, 0.0f, true, true}));

}  // namespace

