// The balance of a race: on every sample track, in every engine class and at
// every difficulty, player 1's kart is driven along the racing line by the
// session recorder's driver (tests/game/sessions/recorder) against three
// computer karts, and the race times are printed with each computer kart's
// time as a share of player 1's. What the sample game aims for: on Normal
// every computer kart within 15 % of player 1; on Easy all of them behind;
// on Hard at least one ahead.
//
//   build-test/bench/bench_race_balance [--gtest_filter=*Meadow_150cc*]
//
// ORX_BALANCE_DATA=FOLDER races the vehicle configurations (with the
// computer karts' class settings, Vehicles/Config/Computer.classes), game
// data and weapons data of another copy of data/.
//
// A race takes a second or two in a Release build; the whole table under a
// minute, one track per process (--gtest_filter=*Canyon*).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/crand.h"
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
#include "renderlib/plugin/random/random.h"
#include "tools/cfbc/compile.h"
#include "tools/kartvariant/kartvariant.h"

namespace {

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

bool Read(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    *text = s.str();
    return static_cast<bool>(in);
}

struct Result {
    f32 times[4] = {};
    f32 topSpeeds[4] = {};
    f32 braking[4] = {}, slow[4] = {};  // seconds braking, and slower than 10
    u32 wrecks[4] = {};
    u32 finished[4] = {};
};

// A race: the track, the engine class (0..2) and the difficulty (1..3).
using RaceParams = std::tuple<const char*, u32, u32>;

// Each race is a test of its own: a fresh engine, with its random
// generator, and a fresh physics world, as the game gives every race, so
// that a line of the table comes out the same when it is raced alone.
class RaceBalance : public RaceWorldTest, public testing::WithParamInterface<RaceParams> {
protected:
    // The computer drivers' random numbers (their spread, rubber band and
    // start) come from the rendering library's generator.
    PluginAttach EnginePlugins() override { return RandomPluginAttach; }

    // Player 1's kart as it stands, the computer karts as the build makes
    // their variants (tools/kartvariant) from the class settings.
    static std::string Config(u32 engineClass, u32 slot) {
        const std::string folder = DataFolder() + "/Vehicles/Config/";
        std::string name = kKarts[slot], text, error;
        EXPECT_TRUE(Read(folder + kClasses[engineClass] + "/" + name + ".cfg", &text));
        if (slot > 0) {
            std::string classes, variant;
            std::vector<ComputerClass> settings;
            EXPECT_TRUE(Read(folder + "Computer.classes", &classes));
            EXPECT_TRUE(KartVariant_ReadClasses(classes, &settings, &error)) << error;
            const ComputerClass* c = KartVariant_FindClass(settings, kClasses[engineClass]);
            EXPECT_NE(c, nullptr);
            if (c) {
                EXPECT_TRUE(KartVariant_Make(text, *c, &variant, &error)) << error;
            }
            text = variant;
            name = "AI_" + name;
        }
        const std::string logical = std::string("Vehicles\\Config\\") + kClasses[engineClass] + "\\" + name + ".cfg";
        const std::string source = name + ".cfg";
        std::ofstream(source, std::ios::binary | std::ios::trunc) << text;
        EXPECT_TRUE(Cfbc_Compile(source, logical, ".", &error)) << error;
        return logical;
    }

    Result Race(const std::string& track, u32 engineClass, u32 difficulty) {
        Crt_Srand(1);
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
        // The road is there before the race starts: a track with nothing
        // under its start places is refused.
        PhysicsBody* road = Physics_CreateBodyFromModelUnscaled(("Tracks\\" + track + "\\" + track + ".lwo").c_str(),
                                                                world, 0.0f, BODYMODEL_MESH);
        const f32 origin[3] = {0.0f, 0.0f, 0.0f};
        Physics_AddBody(world, road, origin, nullptr, nullptr);
        Physics_AddToPickList(road);
        TruckMain_Init(nullptr);
        Result result;
        g_driving = !TruckMain_GetQuit();
        u32 wasWrecked[4] = {};
        for (f32 t = 0.0f; g_driving && t < kLongest && TruckMain_GetState()->exitStep == EXIT_RACING; t += kFrame) {
            Input_UpdateDevices(kFrame);
            TruckMain_Update(nullptr, kFrame);
            for (u32 i = 0; i < 4; ++i) {
                const TruckData* data = Truck_GetData(Players_GetRecord(i)->kart);
                if (!data || data->controlKind == TRUCK_FINISHED) continue;
                if (data->speed > result.topSpeeds[i]) result.topSpeeds[i] = data->speed;
                if (data->brakeFlag) result.braking[i] += kFrame;
                if (data->speed < 10.0f) result.slow[i] += kFrame;
                const u32 wrecked = data->driverAnim == TRUCK_DRIVER_WRECKED;
                result.wrecks[i] += wrecked && !wasWrecked[i];
                wasWrecked[i] = wrecked;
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

// Whether the race meets the sample game's aim for its difficulty.
bool Holds(u32 difficulty, const Result& r) {
    if (!r.finished[0]) return false;
    u32 within = 0, behind = 0, ahead = 0;
    for (u32 i = 1; i < 4; ++i) {
        if (!r.finished[i]) {
            ++behind;
            continue;
        }
        within += r.times[i] <= 1.15f * r.times[0] && r.times[i] >= 0.85f * r.times[0];
        behind += r.times[i] > r.times[0];
        ahead += r.times[i] < r.times[0];
    }
    if (difficulty == 1) return behind == 3;
    if (difficulty == 2) return within == 3;
    return ahead > 0;
}

void Print(const char* track, u32 engineClass, u32 difficulty, const Result& r) {
    std::printf("%-9s %-6s %-7s player %7.2f s (top %3.0f, brake %3.0f s, slow %3.0f s, wrecked %u) |", track,
                kClasses[engineClass], kDifficulties[difficulty], r.times[0], r.topSpeeds[0], r.braking[0], r.slow[0],
                r.wrecks[0]);
    for (u32 i = 1; i < 4; ++i)
        std::printf(" %7.2f s (%+5.1f %%, top %3.0f, brake %3.0f s, slow %3.0f s, wrecked %u)%s", r.times[i],
                    100.0f * (r.times[i] / r.times[0] - 1.0f), r.topSpeeds[i], r.braking[i], r.slow[i], r.wrecks[i],
                    r.finished[i] ? "" : " not home");
    std::printf(" | %s\n", Holds(difficulty, r) ? "holds" : "MISSES");
    std::fflush(stdout);
}

TEST_P(RaceBalance, Race) {
    const auto [track, engineClass, difficulty] = GetParam();
    Print(track, engineClass, difficulty, Race(track, engineClass, difficulty));
}

INSTANTIATE_TEST_SUITE_P(SampleTracks, RaceBalance,
                         testing::Combine(testing::Values("Meadow", "Canyon", "Crossway", "Glacier"),
                                          testing::Values(0u, 1u, 2u), testing::Values(1u, 2u, 3u)),
                         [](const testing::TestParamInfo<RaceParams>& info) {
                             return std::string(std::get<0>(info.param)) + "_" + kClasses[std::get<1>(info.param)] +
                                    "_" + kDifficulties[std::get<2>(info.param)];
                         });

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
    } driven[] = {{driver.accelerate, "RETURN"},
                   {driver.brake, "RSHIFT"},
                   {driver.left, "LEFT"},
                   {driver.right, "RIGHT"}};
    for (const auto& d : driven) keys[Key_ScanCodeFromName(d.name)] = d.held ? 0x80 : 0;
}
