// The balance of the cup races: on every track of the cups, in every engine
// class and at every difficulty, the race is set up as the front end sets up
// a cup (the cup screen's tracks, the showroom's laps, its draw of the
// computers' karts and its tuning of their drivers, Select3D_WriteSlots),
// with every object the track's scene places (its road and the ground
// beyond its barriers from the build's descriptions, pickups, crates,
// speed-up pads, hazards); player 1's Sunny is driven along the racing line by the
// session recorder's driver (tests/game/sessions/recorder) against three
// computer karts, and the race times are printed with each computer kart's
// time as a share of player 1's, and how often each kart spun or tipped
// over of itself (not thrown by a blast). The showroom draws the computers' karts
// at random from the seven others, so every track is raced against three
// fields that hold all seven. What the sample game aims for: on Normal
// every computer kart within 15 % of player 1; on Easy all of them behind;
// on Hard at least one ahead, none by more than 15 %. Each line ends with
// the winner's margin over player 1, whether its race holds and why; the
// closing lines add up each class's mean race times on the tracks
// raced (player 1's and the computers'), give each difficulty's margins by
// class (the races player 1 wins, the winner's margin in the others, the
// races with a computer more than 15 % ahead or behind), count the races
// that hold at each difficulty and say PASS when all of them do. Before
// the races, the KartClasses lines give
// each kart's speeds on the flat in each class, the person's kart and the
// computer's variant of it.
//
//   build-bench/bench/bench_race_balance [--gtest_filter=*Meadow_150cc*]
//
// ORX_BALANCE_SEED=N (1 unless set) starts the races' random sequences
// elsewhere: the game's own generator seeded with N, the rendering
// library's drawn N - 1 times before the race. The margins of the aims are
// thin, so a tuning is checked with a second seed.
//
// ORX_BALANCE_DATA=FOLDER races the vehicle configurations (with the
// computer karts' class settings, Vehicles/Config/Computer.classes), game
// data and weapons data of another copy of data/.
//
// A race takes a second or two in a Release build; the whole table a few
// minutes, one track per process (--gtest_filter=*Canyon*).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "base/crand.h"
#include "engine/objects/framenode.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "engine/platform/input.h"
#include "app/appframe.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padmap.h"
#include "game/frontend/playerselect.h"
#include "game/frontend/racesetup.h"
#include "game/frontend/select3d_commit.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "game/race/race_world_fixture.h"
#include "game/sessions/recorder/linedriver.h"
#include "os/dinput/keymap.h"
#include "renderlib/plugin/random/random.h"
#include "base/format.h"
#include "tools/cfbc/compile.h"
#include "tools/kartvariant/kartvariant.h"
#include "engine/physics/vehicle_fixture.h"

namespace {

constexpr const char* kClasses[3] = {"50cc", "100cc", "150cc"};
constexpr const char* kDifficulties[4] = {"", "Easy", "Normal", "Hard"};
constexpr f32 kFrame = 0.04f;

// The sample data, or another copy of it (ORX_BALANCE_DATA) while tuning.
std::string DataFolder() {
    const char* other = std::getenv("ORX_BALANCE_DATA");
    return other ? other : std::string(ORX_SOURCE_DIR) + "/data";
}

u32 Seed() {
    const char* seed = std::getenv("ORX_BALANCE_SEED");
    return seed ? static_cast<u32>(std::max(1l, std::strtol(seed, nullptr, 10))) : 1u;
}

bool Read(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    *text = s.str();
    return static_cast<bool>(in);
}

// The values of the keys KEY<n> = VALUE of one top-level section of a
// configuration text, in order.
std::vector<std::string> SectionValues(const std::string& text, const std::string& section, const std::string& key) {
    std::vector<std::string> values;
    std::istringstream lines(text);
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != ' ' && line[0] != '#') inside = line.rfind(section, 0) == 0;
        const size_t at = line.find(key), equals = line.find('=');
        if (!inside || at == std::string::npos || equals == std::string::npos || at > equals) continue;
        std::string value = line.substr(equals + 1);
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of(" \r") + 1);
        values.push_back(value);
    }
    return values;
}

// The tracks of the cups as the cup screen lists them ("Tracks\NAME\NAME.cfg"
// in its items' even UserData), each once, in the first cup's order.
std::vector<std::string> CupTracks() {
    std::string text;
    Read(std::string(ORX_SOURCE_DIR) + "/data/FrontEnd/FrontEnd.cfg", &text);
    std::vector<std::string> tracks;
    for (const std::string& value : SectionValues(text, "FrontEnd_CupSelect", "UserData")) {
        if (value.rfind("Tracks\\", 0) != 0) continue;
        const std::string name = value.substr(7, value.find('\\', 7) - 7);
        if (std::find(tracks.begin(), tracks.end(), name) == tracks.end()) tracks.push_back(name);
    }
    return tracks;
}

// The karts' configuration names in character order, as the front end reads
// them (FrontEnd\PlayerNames.cfg); character 0, Sunny, is player 1's.
std::vector<std::string> Characters() {
    std::string text;
    Read(std::string(ORX_SOURCE_DIR) + "/data/FrontEnd/PlayerNames.cfg", &text);
    return SectionValues(text, "PlayerNames", "Player");
}
constexpr u32 kFields = 3;
// Field f's computers: characters 1 + 3f, 2 + 3f and 3 + 3f counted round
// the seven that are not player 1's.
u8 FieldCharacter(u32 field, u32 computer, u32 characters) {
    return static_cast<u8>(1 + (3 * field + computer) % (characters - 1));
}

constexpr f32 kLongest = 900.0f;

bool g_driving = false;

struct Result {
    f32 times[4] = {};
    f32 topSpeeds[4] = {};  // mph, the highest held for a whole second
    f32 braking[4] = {}, slow[4] = {};  // seconds braking, and slower than 10
    u32 wrecks[4] = {};
    u32 tipped[4] = {}, spun[4] = {};  // times on its side or roof, and turned across its path
    u32 finished[4] = {};
    std::string karts[4];
};

// How many of the kart's wheels touch the ground.
u32 WheelsDown(const RaycastVehicle* vehicle) {
    u32 down = 0;
    for (u32 w = 0; vehicle && w < vehicle->numWheels; ++w) down += Vehicle_GetWheelContactFlag(vehicle, w) != 0;
    return down;
}

// Whether the kart lies on its side or its roof: its up axis leans more
// than 70 degrees from upright.
bool Tipped(const TruckData* data) {
    if (!data->vehicle) return false;
    Vector3d at, up;
    FrameNode_GetWorldAxes(Vehicle_GetRootFrame(data->vehicle), &at, &up);
    return up.y < 0.34f;
}

// Whether the kart has spun: at more than 15 mph it points more than 60
// degrees away from the way it goes.
bool Spun(const TruckData* data) {
    if (!data->vehicle || data->speed < 15.0f) return false;
    Vector3d at, up;
    FrameNode_GetWorldAxes(Vehicle_GetRootFrame(data->vehicle), &at, &up);
    f32 v[3];
    Physics_GetLinearVelocity(Vehicle_GetChassisBody(data->vehicle), v);
    const f32 along = at.x * v[0] + at.z * v[2];
    const f32 flat = std::sqrt((at.x * at.x + at.z * at.z) * (v[0] * v[0] + v[2] * v[2]));
    return flat > 0.0f && along < 0.5f * flat;
}

// A race: the track, the engine class (0..2), the difficulty (1..3) and
// the field of computers (0..kFields - 1).
using RaceParams = std::tuple<std::string, u32, u32, u32>;

// Each race is a test of its own: a fresh engine, with its random
// generator, and a fresh physics world, as the game gives every race, so
// that a line of the table comes out the same when it is raced alone.
class RaceBalance : public RaceWorldTest, public testing::WithParamInterface<RaceParams> {
protected:
    // The computer drivers' random numbers (their spread, rubber band and
    // start) come from the rendering library's generator.
    PluginAttach EnginePlugins() override { return RandomPluginAttach; }

    // A kart's configuration in the class and, as the build makes it
    // (tools/kartvariant) from the class settings, its computer's variant,
    // under the names the front end looks for.
    static void Compile(u32 engineClass, const std::string& file) {
        const std::string folder = DataFolder() + "/Vehicles/Config/";
        const std::string logical = std::string("Vehicles\\Config\\") + kClasses[engineClass] + "\\";
        std::string text, classes, variant, error;
        std::vector<ComputerClass> settings;
        EXPECT_TRUE(Read(folder + kClasses[engineClass] + "/" + file, &text));
        EXPECT_TRUE(Read(folder + "Computer.classes", &classes));
        EXPECT_TRUE(KartVariant_ReadClasses(classes, &settings, &error)) << error;
        const ComputerClass* c = KartVariant_FindClass(settings, kClasses[engineClass]);
        EXPECT_NE(c, nullptr);
        if (c) {
            EXPECT_TRUE(KartVariant_Make(text, *c, &variant, &error)) << error;
        }
        for (const auto& [name, contents] : {std::pair{file, text}, std::pair{"AI_" + file, variant}}) {
            std::ofstream(name, std::ios::binary | std::ios::trunc) << contents;
            EXPECT_TRUE(Cfbc_Compile(name, logical + name, ".", &error)) << error;
        }
    }

    // The showroom's side of a cup: its class, difficulty and laps, player
    // 1's character and the field's computers, and the slots written and
    // tuned as it writes and tunes them.
    void SetUpCup(u32 engineClass, u32 difficulty, u32 field) {
        const std::vector<std::string> names = Characters();
        ASSERT_GE(names.size(), 4u);
        context_ = std::make_unique<GameContext>();
        for (u32 k = 0; k < names.size() && k < GAME_ENTRIES; ++k) {
            Fmt_Copy(context_->entries[k], GAME_ENTRY_CHARS, names[k].c_str());
            Compile(engineClass, names[k]);
        }
        context_->entryCount = static_cast<u32>(std::min<size_t>(names.size(), GAME_ENTRIES));
        context_->screens[SCREEN_ENGINE].result = static_cast<i32>(engineClass);
        Game_SetContext(context_.get());
        RaceSetup_Reset();
        RaceSetup_SetEngineClass(static_cast<i32>(engineClass));
        RaceSetup_SetGameType(GAMETYPE_CUP);
        Game_SetDifficulty(difficulty);
        Game_SetVehicleCount(SELECT_PLAYERS);  // as many as the game data allows
        Game_SetLapCount(SELECT_USUAL_LAPS);
        u8 characters[SELECT_PLAYERS];
        for (u32 slot = 0; slot < SELECT_PLAYERS; ++slot) {
            RaceSetup_SetComputerDriven(slot ? 1 : 0, static_cast<i32>(slot));
            characters[slot] = slot ? FieldCharacter(field, slot - 1, context_->entryCount) : 0;
        }
        Select3D_WriteSlots(characters, SHOWROOM_EASY_SLOW_DOWN);
    }

    void TearDown() override {
        RaceWorldTest::TearDown();
        Game_SetContext(nullptr);
    }

    Result Race(const std::string& track, u32 engineClass, u32 difficulty, u32 field) {
        Crt_Srand(Seed());
        for (u32 n = 1; n < Seed(); ++n) RandomNumber();
        CopySampleTrack(track);
        std::string error;
        for (const char* name : {"GameData.cfg", "WeaponsData.cfg"})
            EXPECT_TRUE(Cfbc_Compile(DataFolder() + "/" + name, name, ".", &error)) << error;
        // Every object a track's scene may place, as the game folder has them.
        CompileTrackObjects(nullptr);
        GameData_Load();
        SetUpCup(engineClass, difficulty, field);
        RaceSetup_SetTrackConfig(("Tracks\\" + track + "\\" + track + ".cfg").c_str(), 0);
        // An empty script: the devices of a scripted run, with player 1's
        // keys from the driver.
        setenv("ORX_INPUT", "/dev/null", 1);
        App_GetRecord()->window = reinterpret_cast<HWND>(0x1000);  // any window will do for the input layer
        Input_Init();
        PadMap_Init();
        TruckMain_Init(nullptr);
        Result result;
        g_driving = !TruckMain_GetQuit();
        u32 wasWrecked[4] = {};
        // Frames since the kart last lay tipped, turned across its path, or
        // had a wheel on the ground: a kart that tumbles counts once, and one
        // thrown into the air by a blast does not count.
        constexpr u32 kSettled = 50, kThrown = 10;
        u32 tippedAgo[4], spunAgo[4], groundAgo[4] = {};
        std::fill_n(tippedAgo, 4, kSettled + 1);
        std::fill_n(spunAgo, 4, kSettled + 1);
        constexpr u32 kSecond = 25;
        f32 recent[4][kSecond] = {};
        u32 frame = 0;
        for (f32 t = 0.0f; g_driving && t < kLongest && TruckMain_GetState()->exitStep == EXIT_RACING; t += kFrame) {
            Input_UpdateDevices(kFrame);
            TruckMain_Update(nullptr, kFrame);
            ++frame;
            for (u32 i = 0; i < 4; ++i) {
                const TruckData* data = Truck_GetData(Players_GetRecord(i)->kart);
                if (!data || data->controlKind == TRUCK_FINISHED) continue;
                // A kart thrown by an explosion is not driving: its top speed is
                // the highest it keeps up for a second.
                recent[i][frame % kSecond] = data->speed;
                const f32 held = *std::min_element(recent[i], recent[i] + kSecond);
                if (held > result.topSpeeds[i]) result.topSpeeds[i] = held;
                if (data->brakeFlag) result.braking[i] += kFrame;
                if (data->speed < 10.0f) result.slow[i] += kFrame;
                const u32 wrecked = data->driverAnim == TRUCK_DRIVER_WRECKED;
                result.wrecks[i] += wrecked && !wasWrecked[i];
                wasWrecked[i] = wrecked;
                // A kart thrown by an explosion neither tipped nor spun of itself.
                groundAgo[i] = WheelsDown(data->vehicle) ? 0 : groundAgo[i] + 1;
                const u32 tipped = !wrecked && groundAgo[i] <= kThrown && Tipped(data);
                const u32 spun = !wrecked && groundAgo[i] == 0 && Spun(data);
                result.tipped[i] += tipped && tippedAgo[i] > kSettled;
                result.spun[i] += spun && spunAgo[i] > kSettled;
                tippedAgo[i] = tipped ? 0 : tippedAgo[i] + 1;
                spunAgo[i] = spun ? 0 : spunAgo[i] + 1;
            }
        }
        g_driving = false;
        for (u32 i = 0; i < 4; ++i) {
            GameObject* kart = Players_GetRecord(i)->kart;
            result.finished[i] = Truck_IsFinished(kart);
            result.times[i] = Truck_GetRaceTime(kart);
            const std::string name = context_->entries[context_->playerEntry[i]];
            result.karts[i] = name.substr(0, name.find('.'));
        }
        TruckMain_Shutdown(nullptr);
        Input_Shutdown();
        unsetenv("ORX_INPUT");
        return result;
    }

    std::unique_ptr<GameContext> context_;
};

// The karts of each class on the flat with the pedal held down from a
// standstill: the speed (mph) after 3, 6 and 12 seconds, the person's kart
// and the computer's variant of it. The classes are meant to differ as a
// player expects: each class clearly faster than the one below it.
class KartClasses : public VehicleTest, public testing::WithParamInterface<std::tuple<u32, u32>> {
protected:
    // The speeds after 3, 6 and 12 seconds of the configuration text.
    void Run(const std::string& text, f32 speeds[3]) {
        const std::string logical = "Vehicles\\Config\\Measured.cfg";
        Configure(logical, text);
        RaycastVehicle* vehicle = Load(logical);
        ASSERT_NE(vehicle, nullptr);
        Place(vehicle, 0.0f, -395.0f);
        f32 elapsed = 0.0f;
        for (u32 i = 0; i < 3; ++i) {
            const f32 until = i == 2 ? 12.0f : 3.0f * static_cast<f32>(i + 1);
            Drive(vehicle, until - elapsed, 0.0f, -1.0f, false);
            elapsed = until;
            speeds[i] = Speed(vehicle) * VEHICLE_MPH_PER_UNIT_PER_SECOND;
        }
        Vehicle_Destroy(world, vehicle);
    }
};

TEST_P(KartClasses, SpeedsOnTheFlat) {
    const auto [c, character] = GetParam();
    const std::vector<std::string> names = Characters();
    ASSERT_LT(character, names.size());
    const std::string& name = names[character];
    std::string classesText, error, text, variant;
    std::vector<ComputerClass> settings;
    ASSERT_TRUE(Read(DataFolder() + "/Vehicles/Config/Computer.classes", &classesText));
    ASSERT_TRUE(KartVariant_ReadClasses(classesText, &settings, &error)) << error;
    const ComputerClass* computer = KartVariant_FindClass(settings, kClasses[c]);
    ASSERT_NE(computer, nullptr);
    ASSERT_TRUE(Read(DataFolder() + "/Vehicles/Config/" + kClasses[c] + "/" + name, &text));
    ASSERT_TRUE(KartVariant_Make(text, *computer, &variant, &error)) << error;
    f32 person[3], ai[3];
    Run(text, person);
    Run(variant, ai);
    std::printf("class %-6s %-7s person %3.0f %3.0f %3.0f mph | computer %3.0f %3.0f %3.0f mph (aims at %3.0f)\n",
                kClasses[c], name.substr(0, name.find('.')).c_str(), person[0], person[1], person[2], ai[0], ai[1],
                ai[2], computer->topSpeed);
    std::fflush(stdout);
}

INSTANTIATE_TEST_SUITE_P(SampleKarts, KartClasses, testing::Combine(testing::Values(0u, 1u, 2u), testing::Range(0u, 8u)));

// Whether the race meets the sample game's aim for its difficulty, and in
// plain words what it comes to.
bool Holds(u32 difficulty, const Result& r, std::string* verdict) {
    u32 within = 0, behind = 0, ahead = 0, farAhead = 0;
    for (u32 i = 1; i < 4; ++i) {
        if (!r.finished[i]) {
            ++behind;
            continue;
        }
        within += r.times[i] <= 1.15f * r.times[0] && r.times[i] >= 0.85f * r.times[0];
        behind += r.times[i] > r.times[0];
        ahead += r.times[i] < r.times[0];
        farAhead += r.times[i] < 0.85f * r.times[0];
    }
    bool holds = false;
    if (!r.finished[0]) {
        *verdict = "player 1 never finished";
    } else if (difficulty == 1) {
        holds = behind == 3;
        *verdict = std::to_string(behind) + " of 3 computers behind player 1, all must be";
    } else if (difficulty == 2) {
        holds = within == 3;
        *verdict = std::to_string(within) + " of 3 computers within 15 % of player 1, all must be";
    } else {
        holds = ahead > 0 && farAhead == 0;
        *verdict = std::to_string(ahead) + " of 3 computers ahead of player 1, one must be; " +
                   std::to_string(farAhead) + " more than 15 % ahead, none may be";
    }
    *verdict = (holds ? "holds: " : "MISSES: ") + *verdict;
    return holds;
}

void Print(const std::string& track, u32 engineClass, u32 difficulty, const Result& r, std::string* verdict) {
    std::printf("%-9s %-6s %-7s %s %7.2f s (top %3.0f, brake %3.0f s, slow %3.0f s, wrecked %u, spun %u, tipped %u) |",
                track.c_str(), kClasses[engineClass], kDifficulties[difficulty], r.karts[0].c_str(), r.times[0],
                r.topSpeeds[0], r.braking[0], r.slow[0], r.wrecks[0], r.spun[0], r.tipped[0]);
    for (u32 i = 1; i < 4; ++i)
        std::printf(" %s %7.2f s (%+5.1f %%, top %3.0f, brake %3.0f s, slow %3.0f s, wrecked %u, spun %u, tipped %u)%s",
                    r.karts[i].c_str(), r.times[i], 100.0f * (r.times[i] / r.times[0] - 1.0f), r.topSpeeds[i],
                    r.braking[i], r.slow[i], r.wrecks[i], r.spun[i], r.tipped[i], r.finished[i] ? "" : " not home");
    // The winner's margin: the first home's time against player 1's.
    u32 winner = 0;
    for (u32 i = 1; i < 4; ++i)
        if (r.finished[i] && r.times[i] < r.times[winner]) winner = i;
    std::printf(" | winner %s %+5.1f %%", r.karts[winner].c_str(), 100.0f * (r.times[winner] / r.times[0] - 1.0f));
    Holds(difficulty, r, verdict);
    std::printf(" | %s\n", verdict->c_str());
    std::fflush(stdout);
}

// The races that held and were run, by difficulty, for the closing lines.
u32 g_held[4] = {}, g_run[4] = {};

// The race times by class and track, for the closing lines: player 1's and
// the computers' that finished, added up over the races.
struct TrackTimes {
    std::string track;
    f32 person = 0.0f, computers = 0.0f;
    u32 races = 0, computersHome = 0;
};
std::vector<TrackTimes> g_times[3];

void AddTimes(u32 engineClass, const std::string& track, const Result& r) {
    std::vector<TrackTimes>& times = g_times[engineClass];
    auto at = std::find_if(times.begin(), times.end(), [&](const TrackTimes& t) { return t.track == track; });
    if (at == times.end()) at = times.insert(times.end(), TrackTimes{track});
    at->person += r.times[0];
    ++at->races;
    for (u32 i = 1; i < 4; ++i) {
        if (!r.finished[i]) continue;
        at->computers += r.times[i];
        ++at->computersHome;
    }
}

// Each race's outcome by difficulty and class, for the closing lines: the
// winner's margin over player 1 in per cent (negative when a computer won,
// 0 when player 1 did), and whether a computer finished more than 15 %
// ahead of player 1, or more than 15 % behind it or not at all.
struct Outcome {
    f32 margin = 0.0f;
    bool farAhead = false, farBehind = false;
};
std::vector<Outcome> g_outcomes[4][3];

Outcome OutcomeOf(const Result& r) {
    Outcome o;
    u32 winner = 0;
    for (u32 i = 1; i < 4; ++i) {
        if (r.finished[i] && r.times[i] < r.times[winner]) winner = i;
        o.farAhead |= r.finished[i] && r.times[i] < 0.85f * r.times[0];
        o.farBehind |= !r.finished[i] || r.times[i] > 1.15f * r.times[0];
    }
    o.margin = 100.0f * (r.times[winner] / r.times[0] - 1.0f);
    return o;
}

// One closing line of a difficulty's races in a class: how many player 1
// won, the winner's margin in the others (median and range), and in how
// many a computer finished far ahead or far behind.
void PrintOutcomes(u32 difficulty, u32 engineClass) {
    const std::vector<Outcome>& outcomes = g_outcomes[difficulty][engineClass];
    if (outcomes.empty()) return;
    std::vector<f32> margins;
    u32 farAhead = 0, farBehind = 0;
    for (const Outcome& o : outcomes) {
        if (o.margin < 0.0f) margins.push_back(-o.margin);
        farAhead += o.farAhead;
        farBehind += o.farBehind;
    }
    std::sort(margins.begin(), margins.end());
    std::printf("%s %s: player 1 wins %zu of %zu races", kDifficulties[difficulty], kClasses[engineClass],
                outcomes.size() - margins.size(), outcomes.size());
    if (!margins.empty())
        std::printf(", a computer the others by a median of %.1f %% (%.1f to %.1f %%)", margins[margins.size() / 2],
                    margins.front(), margins.back());
    std::printf("; a computer more than 15 %% ahead of player 1 in %u, more than 15 %% behind or not home in %u\n",
                farAhead, farBehind);
}
constexpr int kMissed = 10;  // the exit status of a race's process that missed

class Tally : public testing::Environment {
public:
    void TearDown() override {
        static const char* const aims[4] = {"", "every computer behind player 1", "every computer within 15 % of player 1",
                                            "at least one computer ahead of player 1, none more than 15 %"};
        // Each class's mean times on the tracks raced, added up: a class
        // meant to be faster than the one below has clearly smaller sums.
        for (u32 c = 0; c < 3; ++c) {
            if (g_times[c].empty()) continue;
            f32 person = 0.0f, computers = 0.0f;
            std::string tracks;
            for (const TrackTimes& t : g_times[c]) {
                const f32 p = t.person / static_cast<f32>(t.races);
                const f32 a = t.computersHome ? t.computers / static_cast<f32>(t.computersHome) : 0.0f;
                person += p;
                computers += a;
                tracks += " " + t.track + " " + std::to_string(std::lround(p)) + "/" + std::to_string(std::lround(a));
            }
            std::printf("%s: mean race times summed over %zu tracks: player 1 %.0f s, computers %.0f s (%s s)\n",
                        kClasses[c], g_times[c].size(), person, computers, tracks.c_str() + 1);
        }
        for (u32 d = 1; d < 4; ++d)
            for (u32 c = 0; c < 3; ++c) PrintOutcomes(d, c);
        for (u32 d = 1; d < 4; ++d) {
            if (!g_run[d]) continue;
            std::printf("%s: %u of %u races hold (%s): %s\n", kDifficulties[d], g_held[d], g_run[d], aims[d],
                        g_held[d] == g_run[d] ? "PASS" : "FAIL");
        }
    }
};
const testing::Environment* const g_tally = testing::AddGlobalTestEnvironment(new Tally);

// Each race runs in a process of its own, forked from the freshly set up
// test, so that nothing a race leaves behind in the game's state reaches the
// next one: a line of the table comes out as it does when raced alone.
TEST_P(RaceBalance, Race) {
    const auto [track, engineClass, difficulty, field] = GetParam();
    std::fflush(stdout);
    // The race's times come back through a pipe.
    int times[2];
    ASSERT_EQ(pipe(times), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(times[0]);
        std::string verdict;
        const Result r = Race(track, engineClass, difficulty, field);
        Print(track, engineClass, difficulty, r, &verdict);
        std::fflush(stdout);
        const f32 sent[8] = {r.times[0], r.times[1], r.times[2], r.times[3], static_cast<f32>(r.finished[0]),
                             static_cast<f32>(r.finished[1]), static_cast<f32>(r.finished[2]),
                             static_cast<f32>(r.finished[3])};
        const bool written = write(times[1], sent, sizeof sent) == static_cast<ssize_t>(sizeof sent);
        _exit(written && Holds(difficulty, r, &verdict) ? 0 : kMissed);
    }
    close(times[1]);
    f32 received[8] = {};
    const ssize_t got = read(times[0], received, sizeof received);
    close(times[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kMissed))
        << "the race's process failed";
    ++g_run[difficulty];
    g_held[difficulty] += WEXITSTATUS(status) == 0;
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof received)) << "the race's times did not come back";
    Result r;
    for (u32 i = 0; i < 4; ++i) {
        r.times[i] = received[i];
        r.finished[i] = received[4 + i] != 0.0f;
    }
    AddTimes(engineClass, track, r);
    g_outcomes[difficulty][engineClass].push_back(OutcomeOf(r));
}

INSTANTIATE_TEST_SUITE_P(CupTracks, RaceBalance,
                         testing::Combine(testing::ValuesIn(CupTracks()), testing::Values(0u, 1u, 2u),
                                          testing::Values(1u, 2u, 3u), testing::Range(0u, kFields)),
                         [](const testing::TestParamInfo<RaceParams>& info) {
                             return std::get<0>(info.param) + "_" + kClasses[std::get<1>(info.param)] + "_" +
                                    kDifficulties[std::get<2>(info.param)] + "_field" +
                                    std::to_string(std::get<3>(info.param));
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
