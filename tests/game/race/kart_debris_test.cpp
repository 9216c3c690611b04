#include <gtest/gtest.h>

#include <string>

#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/players.h"
#include "game/race/world/scenery.h"
#include "tools/cfbc/compile.h"
#include "weapons_fixture.h"

namespace {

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

}  // namespace
