// A kart's spin timer: while it runs, the kart's own update keeps a quarter
// of the chassis's angular velocity each frame.
#include <gtest/gtest.h>

#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/vehicle.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "weapons_fixture.h"

namespace {

constexpr f32 kFrame = 0.04f;

class KartSpinTest : public WeaponsTest {
protected:
    // The kart's update alone, without the physics step that would change
    // the spin as well.
    static void Update() {
        Game_SetFrameTime(kFrame);
        Kart(0)->update(Kart(0), kFrame);
    }
    static PhysicsBody* Body() { return Vehicle_GetChassisBody(Truck_GetVehicle(Kart(0))); }
    static f32 YawRate() {
        f32 w[3];
        Physics_GetAngularVelocity(Body(), w);
        return w[1];
    }
    static void Spin(f32 rate) {
        const f32 w[3] = {0.0f, rate, 0.0f};
        Physics_SetAngularVelocity(Body(), w);
    }
};

// A timer set for a little over two frames damps the spin on those frames
// (to a quarter, then a sixteenth) and runs down by the frame time; once it
// is spent, and on a kart that never had one, the spin is left alone.
TEST_F(KartSpinTest, TheSpinTimerDampsTheSpinWhileItRuns) {
    StartRace(1);
    Spin(4.0f);
    Update();
    EXPECT_FLOAT_EQ(YawRate(), 4.0f) << "no timer: the update leaves the spin be";

    Truck_GetData(Kart(0))->spinTimer = 2.5f * kFrame;
    const struct {
        f32 rate, timer;
    } frames[] = {{1.0f, 1.5f * kFrame}, {0.25f, 0.5f * kFrame}, {0.0625f, 0.0f}, {0.0625f, 0.0f}};
    for (const auto& f : frames) {
        Update();
        EXPECT_NEAR(YawRate(), f.rate, 1e-5f);
        EXPECT_NEAR(Truck_GetData(Kart(0))->spinTimer, f.timer, 1e-6f) << "counts down and stops at 0";
    }
}

}  // namespace
