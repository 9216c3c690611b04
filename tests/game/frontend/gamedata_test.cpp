/*
 * Checks the values GameData_Load and ListSizes_Read produce from complete, partial and absent
 * files. Each test writes its files first, then loads and reads the results through the getters or
 * the count array. Limits set through Game_SetMaxVehicles and Game_SetVehicleCount have to come
 * before the load, which can replace them.
 */
#include <gtest/gtest.h>

#include <string>

#include "datafolder_fixture.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/gamestate_internal.h"
#include "game/frontend/startup.h"

namespace {

using GameDataTest = DataFolderTest;

// The vehicle limit is the exception: the 8 set beforehand survives a load that finds no file.
TEST_F(GameDataTest, WithoutAFileEveryValueIsZero) {
    Game_SetMaxVehicles(8);
    GameData_Load();
    EXPECT_EQ(GameData_IsDemo(), 0u);
    EXPECT_EQ(GameData_GetUseDamage(), 0u);
    EXPECT_EQ(GameData_GetMaxHumans(), 0);
    EXPECT_EQ(GameData_GetCupCount(), 0u);
    EXPECT_EQ(GameData_GetMaxVehicles(), 8u);
}

// File numbering starts at 1 and the getters at 0, so Vehicle2 is threshold 1 and Place8 is award
// 7, 800. The absent Place7 leaves award 6 at zero and makes the whole award table count as not
// present. EngineCount 9 is cut to 3, the vehicle count goes from 4 to the file's limit of 6, and
// the clip distance 30 is kept squared, as 900. With a file present, MaxHumans defaults to 4
// rather than 0.
TEST_F(GameDataTest, MissingKeysKeepTheirDefaults) {
    std::string awards;
    for (int p = 1; p <= 24; ++p) {
        if (p != 7) awards += "        Place" + std::to_string(p) + " = " + std::to_string(100 * p) + "\n";
    }
    Config("GameData.cfg", "GameData\n"
                           "    Unlocking\n        Vehicle2 = 15\n        CupCount = 4\n        EngineCount = 9\n"
                           "        InitialStarCount = 20\n"
                           "    MaxVehicles\n        MaxVehicles = 6\n"
                           "    SingleRaceMoneyAwards\n" + awards +
                           "    Misc\n        UseNitro = FALSE\n        pickupClippingDistance = 30\n");
    Game_SetMaxVehicles(8);
    Game_SetVehicleCount(4);
    GameData_Load();
    EXPECT_EQ(Progress_GetStarThreshold(1), 15);
    EXPECT_EQ(Progress_GetStarThreshold(0), 0);
    EXPECT_EQ(GameData_GetCupCount(), 4u);
    EXPECT_EQ(GameData_GetEngineCount(), 3u);  // the game has three classes
    EXPECT_EQ(GameState().stars, 20u);
    EXPECT_EQ(GameData_GetMaxHumans(), 4);
    EXPECT_EQ(GameData_GetMaxVehicles(), 6u);
    EXPECT_EQ(Game_GetVehicleCount(), 6u);
    EXPECT_EQ(GameData_HasSingleRaceMoneyAwards(), 0u);
    EXPECT_EQ(GameData_GetSingleRaceMoneyAward(7), 800.0f);
    EXPECT_EQ(GameData_GetSingleRaceMoneyAward(6), 0.0f);
    EXPECT_EQ(GameData_GetUseNitro(), 0u);
    EXPECT_EQ(GameData_GetUseDamage(), 1u);
    EXPECT_EQ(GameData_GetUseRandomLoadScreens(), 1u);
    EXPECT_EQ(GameData_GetVehicleResetTime(), 3.0f);
    EXPECT_EQ(GameData_GetDirtThreshold(), 1.0f);
    EXPECT_EQ(GameData_GetPickupClipDistanceSq(), 900.0f);
}

// Both files exist, and the cup count of 1 comes from the demo one. Its absent clip distance falls
// back to 10000, squared to 1e8.
TEST_F(GameDataTest, TheDemoFileWins) {
    Config("GameData.cfg", "GameData\n    Unlocking\n        CupCount = 4\n");
    Config("GameData_Demo.cfg", "GameData\n    Unlocking\n        CupCount = 1\n");
    GameData_Load();
    EXPECT_EQ(GameData_IsDemo(), 1u);
    EXPECT_EQ(GameData_GetCupCount(), 1u);
    EXPECT_EQ(GameData_GetPickupClipDistanceSq(), 1e8f);
}

using ListSizesTest = DataFolderTest;

// Names match in either case, and the later MESHLIST line sets 4000 despite the zero before it. A
// carriage return or an extra field after the number does no harm, giving 32 and 24. Lines with no
// number, a negative one or one too large for 32 bits leave the defaults, and an unknown name is
// skipped.
TEST_F(ListSizesTest, LinesOverrideTheDefaultsWithSaneCounts) {
    RawFile("configs/listSizes.cfg", "meshList,0\n"
                                     "MESHLIST,4000\n"
                                     "fontList\n"
                                     "particleList,-5\n"
                                     "sprite3DList,99999999999\n"
                                     "viewportList,32\r\n"
                                     "unknownList,7\n"
                                     "vhtkvehicle,24,extra\n");
    // Left uninitialised, so the entries checked below hold only what ListSizes_Read wrote.
    u32 counts[GAME_POOL_SIZES];
    ListSizes_Read(counts);
    const struct {
        u32 index, count;
    } cases[] = {{0, 15360}, {5, 4000}, {9, 20}, {11, 201}, {10, 100}, {13, 32}, {17, 24}};
    for (const auto& c : cases) EXPECT_EQ(counts[c.index], c.count) << "entry " << c.index;
}

TEST_F(ListSizesTest, WithoutTheFileTheDefaultsStand) {
    u32 counts[GAME_POOL_SIZES];
    ListSizes_Read(counts);
    EXPECT_EQ(counts[0], 15360u);
    EXPECT_EQ(counts[12], 800u);
    EXPECT_EQ(counts[14], 1024u);
}

// The game keeps no ready-made vehicles: every slot, in range or not, has
// none, and each kart builds its own from its configuration.
TEST(GameState, NoSlotHasAPrebuiltVehicle) {
    for (i32 slot : {-1, 0, 7, 15, 16, 1000}) EXPECT_EQ(Game_GetPrebuiltVehicle(slot), nullptr) << slot;
}

}  // namespace
