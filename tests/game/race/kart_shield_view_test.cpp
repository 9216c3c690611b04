// A kart's protection shells and the shield weapon's bubble in the race,
// drawn through player 1's chase camera on Meadow's grid (the sample kart
// Comet, 100cc).
#include <gtest/gtest.h>

#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckhit.h"
#include "game/race/kart/truckrespawn.h"
#include "game/race/kart/truckweapons.h"
#include "game/race/players.h"
#include "game/race/world/effects.h"
#include "raceview_fixture.h"
#include "scripted_keys.h"

namespace {

// The sample karts' fifth weapon is the shield.
constexpr u32 SLOT_SHIELD = 4;

class KartShieldViewTest : public RaceViewTest {
protected:
    // Player 1's kart on Meadow's grid once the lights are out.
    GameObject* KartOnTheGrid() {
        StartRace(1, 1);
        Run(7.0f);
        return Players_GetRecord(0)->kart;
    }
};

// A raised shield wraps the kart on the grid in its glowing blue shell,
// turning about it; the shell comes off when the shield goes down, and an
// invincible kart wears the invincibility's shell until its time runs out.
TEST_F(KartShieldViewTest, ShieldWrapsTheKart) {
    GameObject* kart = KartOnTheGrid();
    TruckData* d = Truck_GetData(kart);
    d->shieldUp = 1;
    Run(0.3f);
    EXPECT_EQ(FrameNode_GetParent(Effects_GetShieldNode(0)), kart->frame);
    EXPECT_TRUE(MatchesGoldenImage("kart_shield", DrawNextFrame(0.04f)));
    d->shieldUp = 0;
    d->invincibleTime = 0.1f;
    Run(0.04f);
    EXPECT_EQ(FrameNode_GetParent(Effects_GetShieldNode(0)), nullptr);
    EXPECT_EQ(FrameNode_GetParent(Effects_GetInvincibleNode(0)), kart->frame);
    Run(0.12f);
    EXPECT_EQ(FrameNode_GetParent(Effects_GetInvincibleNode(0)), nullptr);
}

// A kart put back on the road loses its invincibility and its raised
// shield, and their shells come off with them, and stay off.
TEST_F(KartShieldViewTest, ARespawnTakesTheInvincibilityShellOff) {
    GameObject* kart = KartOnTheGrid();
    TruckData* d = Truck_GetData(kart);
    d->invincibleTime = 5.0f;
    d->shieldUp = 1;
    Run(0.04f);
    ASSERT_EQ(FrameNode_GetParent(Effects_GetInvincibleNode(0)), kart->frame);
    ASSERT_EQ(FrameNode_GetParent(Effects_GetShieldNode(0)), kart->frame);
    Truck_Respawn(kart, nullptr, 0.0f);
    EXPECT_EQ(Truck_GetInvincibleTime(kart), 0.0f);
    EXPECT_EQ(Truck_GetShield(kart), 0u);
    for (u32 frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(FrameNode_GetParent(Effects_GetInvincibleNode(0)), nullptr) << "frame " << frame;
        EXPECT_EQ(FrameNode_GetParent(Effects_GetShieldNode(0)), nullptr) << "frame " << frame;
        Run(0.04f);
    }
}

// With one shield in the shield slot (as a green crate gives) and the
// machine gun selected, player 1 taps End, which skips the empty missile,
// mine and homing slots to the shield, then Page Down, which fires it.
// Half a second later the kart on the grid sits in a green lattice bubble,
// a glowing cell outline on every face, wider and longer than the kart,
// which shows through it; the kart cannot be hurt. Six seconds after it was
// fired the bubble is gone and the kart can be hurt again.
TEST_F(KartShieldViewTest, APersonFiresTheShieldWeapon) {
    GameObject* kart = KartOnTheGrid();
    TruckData* d = Truck_GetData(kart);
    Truck_SelectWeapon(kart, SLOT_SHIELD);
    ASSERT_EQ(d->weapons[SLOT_SHIELD].fire, &Shield_Fire);
    *Truck_GetAmmoCounter(kart) = 1;
    Truck_SelectWeapon(kart, 0);
    ScriptedKeys keys(ScriptedKeys::Tap(1, "END") + ScriptedKeys::Tap(3, "NEXT"));
    for (u32 frame = 0; frame < 5; ++frame) {
        Input_UpdateDevices(0.04f);
        Run(0.04f);
    }
    EXPECT_EQ(d->currentWeapon, SLOT_SHIELD);
    EXPECT_EQ(d->shieldWeaponActive, 1u);
    EXPECT_EQ(d->weapons[SLOT_SHIELD].ammo, 0) << "the shield spent";
    FrameNode* bubble = d->weapons[SLOT_SHIELD].animFrame;
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(FrameNode_GetParent(bubble), kart->frame);
    EXPECT_EQ(Truck_IsVulnerable(kart), 0u);
    Run(0.44f);
    EXPECT_TRUE(MatchesGoldenImage("kart_shield_weapon", DrawNextFrame(0.04f)));
    Run(5.5f);
    EXPECT_EQ(d->shieldWeaponActive, 0u);
    EXPECT_EQ(FrameNode_GetParent(bubble), nullptr);
    EXPECT_EQ(Truck_IsVulnerable(kart), 1u);
}

// A race restarted while the shield weapon is up takes its bubble off.
TEST_F(KartShieldViewTest, ARestartTakesTheShieldBubbleOff) {
    GameObject* kart = KartOnTheGrid();
    TruckData* d = Truck_GetData(kart);
    Truck_SelectWeapon(kart, SLOT_SHIELD);
    Shield_Fire(kart, 0, 0);
    FrameNode* bubble = d->weapons[SLOT_SHIELD].animFrame;
    ASSERT_EQ(FrameNode_GetParent(bubble), kart->frame);
    Truck_Reset(kart);
    EXPECT_EQ(d->shieldWeaponActive, 0u);
    EXPECT_EQ(FrameNode_GetParent(bubble), nullptr);
}

}  // namespace
