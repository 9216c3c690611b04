// The balance of a race: on every sample track, in every engine class and at
// every difficulty, player 1's kart is driven along the racing line by the
// session recorder's driver (tests/game/sessions/recorder) against three
// computer karts, and the race times are printed with each computer kart's
// time as a share of player 1's. What the sample game aims for: on Normal
// every computer kart within 15 % of player 1; on Easy all of them behind;
// on Hard at least one ahead.
//
//   build-test/bench/bench_race_balance [--gtest_filter=*Meadow*]
//
// ORX_BALANCE_DATA=FOLDER races the vehicle configurations, game data and
// weapons data of another copy of data/.
//
// A race takes a few seconds; the whole table a few minutes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/physics/bodymodel.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsworld.h"
#include "engine/platform/input.h"
#include "app/appframe.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padmap.h"
#include "game/frontend/playerselect.h"
#include "game/frontend/racesetup.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "game/race/race_world_fixture.h"
#include "game/sessions/recorder/linedriver.h"
#include "os/dinput/keymap.h"
#include "tools/cfbc/compile.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kClasses[3] = {"50cc", "100cc", "150cc"};
constexpr const char* kDifficulties[4] = {"", "Easy", "Normal", "Hard"};
// Player 1 and the three computer karts of the sample sessions.
constexpr const char* kKarts[4] = {"Sunny", "Marlow", "Tansy", "Blaze"};
constexpr f32 kFrame = 0.04f;

// The sample data, or another copy of it (ORX_BALANCE_DATA) while tuning.
std::string DataFolder() {
    const char* other = std::getenv("ORX_BALANCE_DATA");
    return other ? other : std::string(ORX_SOURCE_DIR) + "/data";
}
constexpr f32 kLongest = 900.0f;

bool g_driving = false;

struct Result {
    f32 times[4] = {};
    f32 topSpeeds[4] = {};
    f32 braking[4] = {}, slow[4] = {};  // seconds braking, and slower than 10
    u32 finished[4] = {};
};

class RaceBalance : public RaceWorldTest, public testing::WithParamInterface<const char*> {
protected:
    // The computer-driver variant of a kart's configuration when the sample
    // has one, as the front end chooses.
    static std::string Config(u32 engineClass, u32 slot) {
        const std::string folder = std::string("Vehicles/Config/") + kClasses[engineClass] + "/";
        std::string name = kKarts[slot];
        if (slot > 0 && fs::exists(DataFolder() + "/" + folder + "AI_" + name + ".cfg"))
            name = "AI_" + name;
        std::string error;
        std::string logical = folder + name + ".cfg";
        for (char& c : logical)
            if (c == '/') c = '\\';
        EXPECT_TRUE(Cfbc_Compile(DataFolder() + "/" + folder + name + ".cfg", logical, ".", &error))
            << error;
        return logical;
    }

    Result Race(const std::string& track, u32 engineClass, u32 difficulty) {
        CopySampleTrack(track);
        std::string error;
        for (const char* name : {"GameData.cfg", "WeaponsData.cfg"})
            EXPECT_TRUE(Cfbc_Compile(DataFolder() + "/" + name, name, ".", &error)) << error;
        GameData_Load();
        RaceSetup_SetTrackConfig(("Tracks\\" + track + "\\" + track + ".cfg").c_str(), 0);
        RaceSetup_SetEngineClass(static_cast<i32>(engineClass));
        Game_SetDifficulty(difficulty);
        Game_SetMaxVehicles(16);
        Game_SetVehicleCount(4);
        for (u32 slot = 0; slot < 4; ++slot) {
            const i32 s = static_cast<i32>(slot);
            RaceSetup_SetComputerDriven(slot ? 1 : 0, s);
            RaceSetup_SetVehicleConfig(Config(engineClass, slot).c_str(), slot);
            if (slot) PlayerSelect_TuneComputerDriver(s, engineClass, difficulty);
        }
        // An empty script: the devices of a scripted run, with player 1's
        // keys from the driver.
        setenv("ORX_INPUT", "/dev/null", 1);
        App_GetRecord()->window = reinterpret_cast<HWND>(0x1000);  // any window will do for the input layer
        Input_Init();
        PadMap_Init();
        TruckMain_Init(nullptr);
        Result result;
        if (TruckMain_GetQuit()) return result;
        PhysicsBody* road = Physics_CreateBodyFromModelUnscaled(("Tracks\\" + track + "\\" + track + ".lwo").c_str(),
                                                                world, 0.0f, BODYMODEL_MESH);
        const f32 origin[3] = {0.0f, 0.0f, 0.0f};
        Physics_AddBody(world, road, origin, nullptr, nullptr);
        Physics_AddToPickList(road);
        g_driving = true;
        for (f32 t = 0.0f; t < kLongest && TruckMain_GetState()->exitStep == EXIT_RACING; t += kFrame) {
            Input_UpdateDevices(kFrame);
            TruckMain_Update(nullptr, kFrame);
            for (u32 i = 0; i < 4; ++i) {
                const TruckData* data = Truck_GetData(Players_GetRecord(i)->kart);
                if (!data || data->controlKind == TRUCK_FINISHED) continue;
                if (data->speed > result.topSpeeds[i]) result.topSpeeds[i] = data->speed;
                if (data->brakeFlag) result.braking[i] += kFrame;
                if (data->speed < 10.0f) result.slow[i] += kFrame;
            }
        }
        g_driving = false;
        for (u32 i = 0; i < 4; ++i) {
            GameObject* kart = Players_GetRecord(i)->kart;
            result.finished[i] = Truck_IsFinished(kart);
            result.times[i] = Truck_GetRaceTime(kart);
        }
        TruckMain_Shutdown(nullptr);
        Input_Shutdown();
        unsetenv("ORX_INPUT");
        Physics_RemoveFromPickList(road);
        Physics_RemoveBody(world, road);
        Physics_DestroyBody(world, road);
        return result;
    }
};

void Print(const char* track, u32 engineClass, u32 difficulty, const Result& r) {
    std::printf("%-9s %-6s %-7s player %7.2f s (top %3.0f) |", track, kClasses[engineClass], kDifficulties[difficulty],
                r.times[0], r.topSpeeds[0]);
    for (u32 i = 1; i < 4; ++i)
        std::printf(" %7.2f s (%+5.1f %%, top %3.0f, brake %3.0f s, slow %3.0f s)%s", r.times[i],
                    100.0f * (r.times[i] / r.times[0] - 1.0f), r.topSpeeds[i], r.braking[i], r.slow[i],
                    r.finished[i] ? "" : " not home");
    std::printf("\n");
    std::fflush(stdout);
}

TEST_P(RaceBalance, EveryClassAndDifficulty) {
    for (u32 engineClass = 0; engineClass < 3; ++engineClass) {
        for (u32 difficulty = 1; difficulty <= 3; ++difficulty) {
            Print(GetParam(), engineClass, difficulty, Race(GetParam(), engineClass, difficulty));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SampleTracks, RaceBalance, testing::Values("Meadow", "Canyon", "Crossway", "Glacier"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace

// The keyboard: player 1's keys from the recorder's driver while it races.
extern "C" void __real__Z19Source_ReadKeyboardPh(u8* keys);
extern "C" void __wrap__Z19Source_ReadKeyboardPh(u8* keys) {
    __real__Z19Source_ReadKeyboardPh(keys);
    DriverKeys driver;
    if (!g_driving || !LineDriver_Decide(&driver)) return;
    const struct {
        bool held;
        const char* name;
    } driven[] = {{driver.accelerate, "RETURN"}, {driver.left, "LEFT"}, {driver.right, "RIGHT"}};
    for (const auto& d : driven) keys[Key_ScanCodeFromName(d.name)] = d.held ? 0x80 : 0;
}
