#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/blockpool.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/vehicle.h"
#include "game/frontend/gamestate_internal.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdamage.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckhit.h"
#include "game/race/players.h"
#include "game/race/world/scenery.h"
#include "tools/cfbc/compile.h"
#include "weapons_fixture.h"

namespace {

constexpr f32 kFrame = 1.0f / 30.0f;

// Sample karts with the sample debris (compiled from the data) on the flat
// floor.
class KartDebrisTest : public WeaponsTest {
protected:
    void SetUp() override {
        WeaponsTest::SetUp();
        for (const char* piece : {"Tyre", "Panel", "Strut", "Exhaust"}) {
            std::string error;
            ASSERT_TRUE(Cfbc_Compile(std::string(ORX_SOURCE_DIR) + "/data/Vehicles/Debris/" + piece + ".cfg",
                                     std::string("Vehicles\\Debris\\") + piece + ".cfg", ".", &error))
                << error;
        }
    }
};

// Each kart keeps six debris models made from the descriptions its vehicle
// names (Debris0..5: a tyre, a panel, a strut, a tyre, a panel, the
// exhaust), in the karts' pool and out of the world: not drawn, not
// simulated, ready to be thrown.
TEST_F(KartDebrisTest, EachKartKeepsTheSixDebrisModelsOfItsVehicle) {
    StartRace(2);
    const char* const names[TRUCK_DEBRIS] = {"TyreDebris", "PanelDebris",  "StrutDebris",
                                             "TyreDebris", "PanelDebris", "ExhaustDebris"};
    for (u32 k = 0; k < 2; ++k) {
        const TruckData* data = Truck_GetData(Kart(k));
        for (u32 n = 0; n < TRUCK_DEBRIS; ++n) {
            GameObject* model = data->debris[n];
            ASSERT_NE(model, nullptr) << k << " " << n;
            EXPECT_EQ(model->constructor, Debris_Constructor);
            EXPECT_NE(ObjectDesc_Find(names[n]), nullptr) << names[n] << " read";
            EXPECT_EQ(FrameNode_GetParent(model->frame), nullptr) << "not drawn";
            EXPECT_EQ(model->pool, Players_GetObjectPool());
        }
    }
}


// A sample kart in a game whose karts blow up.
class WreckTest : public KartDebrisTest {
protected:
    void SetUp() override {
        KartDebrisTest::SetUp();
        GameState().data.useExplosion = 1;
        StartRace(1);
        PlaceKart(0, {0.0f, 0.6f, 0.0f});
        Run(0.5f);
    }
    static TruckData* Data() { return Truck_GetData(Kart(0)); }
    // The wheels that the draw pass skips.
    static u32 HiddenWheels() {
        u32 hidden = 0;
        for (u32 w = 0; w < 4; ++w)
            hidden += (Vehicle_GetWheelFrame(Data()->vehicle, w)->flags & FRAMENODE_DISABLED) != 0;
        return hidden;
    }
    void Wreck() {
        Data()->health = 0.0f;
        Truck_CheckWreck(Kart(0));
        ASSERT_TRUE(Truck_IsWreckedData(Data()));
    }
    // The thrown pieces: debris objects in the karts' pool that hang in the
    // world (each kart's own debris models are kept out of it).
    static std::vector<GameObject*> Pieces() {
        std::vector<GameObject*> found;
        BlockPool_Iterate(
            Players_GetObjectPool(),
            [](void* block, void* arg) -> u32 {
                auto* object = static_cast<GameObject*>(block);
                if (object->constructor == Debris_Constructor && FrameNode_GetParent(object->frame))
                    static_cast<std::vector<GameObject*>*>(arg)->push_back(object);
                return 0;
            },
            &found);
        return found;
    }
};

// The sample kart's six pieces of debris fly one a frame from around the
// wreck, up into the air, and the wreck has lost its wheels; it fades out
// over a second and the kart comes back whole, with its wheels and shadow; a
// second wreck throws six more.
TEST_F(WreckTest, AWreckThrowsTheKartsDebrisAndTheKartComesBackWhole) {
    for (GameObject* model : Data()->debris) ASSERT_NE(model, nullptr) << "six debris models from the vehicle";
    Wreck();
    EXPECT_EQ(Kart(0)->flags & OBJECT_SHADOW, 0u) << "a wreck casts no shadow";
    EXPECT_EQ(HiddenWheels(), 4u);
    Run(3 * kFrame);
    EXPECT_EQ(Pieces().size(), 3u);
    Run(5 * kFrame);
    const std::vector<GameObject*> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 6u);
    Vector3d kart;
    Truck_GetPosition(Kart(0), &kart);
    for (GameObject* piece : pieces) {
        Vector3d p;
        FrameNode_GetWorldPosition(piece->frame, &p);
        EXPECT_GT(p.y, 3.0f) << "thrown up";
        EXPECT_LT(std::abs(p.x - kart.x), 12.0f);
    }

    Run(1.0f);
    EXPECT_FALSE(Truck_IsWreckedData(Data()));
    EXPECT_FLOAT_EQ(Data()->health, 100.0f);
    EXPECT_NE(Kart(0)->flags & OBJECT_SHADOW, 0u);
    EXPECT_EQ(HiddenWheels(), 0u);
    EXPECT_EQ(Data()->resetFade, 0.0f);
    EXPECT_EQ(Data()->debrisIndex, 0u);
    Wreck();
    Run(8 * kFrame);
    EXPECT_EQ(Data()->debrisIndex, TRUCK_DEBRIS) << "all six thrown again";
}

}  // namespace
