#include "game/race/kart/truckpassengers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/hash.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/vehicle.h"
#include "engine/scene/animinstance.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckmission.h"
#include "game/race/missions.h"
#include "game/race/players.h"
#include "game/race/trackconfig.h"
#include "game/race/truckmain.h"
#include "game/race/world/hitmode.h"
#include "game/race/world/menuset.h"
#include "race_world_fixture.h"
#include "renderlib/plugin/random/random.h"
#include "tools/cfbc/compile.h"

namespace {

// A fare screen: the four sums as the items the fare fills in.
std::string FareScreen(const std::string& name) {
    std::string text = "    " + name + "\n";
    for (const char* item : {"fare", "tip", "damage", "total"})
        text += std::string("        {") + item + "}\n            TextPosition = 320,200\n";
    return text;
}

// A passenger waiting at a pick-up ("Fare", the mission "Airport": 40 s, a
// fare of 30, a tip of 2 a second left, half the patience lost a hit) for a
// final drop-off ("Drop") 50 units on, which the pick-up wakes; the kart of
// slot 0 starts at the pick-up.
class PassengersTest : public RaceWorldTest {
protected:
    // The dirty cab's refusals draw from the random plug-in.
    PluginAttach EnginePlugins() override { return RandomPluginAttach; }
    void StartMissionRace(const std::string& screens, u32 karts = 1) {
        WriteAnimationSet("Rider", "track wait Tests\\Wait.lws sceneflags=1\n"
                                   "track seated Tests\\Seated.lws sceneflags=1\n"
                                   "track success Tests\\Success.lws\ntrack failure Tests\\Failure.lws\n");
        // Each track a second long.
        for (const char* scene : {"Wait", "Seated", "Success", "Failure"})
            MakeFile(std::string("Data/Tests/") + scene + ".lws",
                     "LWSC\r\n1\r\n\r\nPreviewFirstFrame 0\r\nPreviewLastFrame 30\r\nFramesPerSecond 30\r\n\r\n"
                     "AddNullObject Body\r\nShowObject 6 3\r\nObjectMotion (unnamed)\r\n  9\r\n  1\r\n"
                     "  0 0 0 0 0 0 1 1 1\r\n  0 0 0 0 0\r\nEndBehavior 1\r\n");
        Describe("Fare", "        VisualModel = Tests\\Rider\n" + kHitModeKeys +
                             "        StringVal0 = MISSION\n        StringVal1 = Fare\n        StringVal2 = Drop\n"
                             "        StringVal9 = Airport\n        BoolVal22 = TRUE\n"
                             "        FPVal1 = 2\n        FPVal7 = 3\n");
        Describe("Drop", "        VisualModel = NOVISUAL\n" + kHitModeKeys +
                             "        StringVal0 = DROPOFF_FINAL\n        StringVal1 = Drop\n"
                             "        StringVal7 = TruckMain_MissionObjectiveActivated\n        BoolVal0 = TRUE\n"
                             "        FPVal1 = 2\n        FPVal7 = 3\n");
        Compile("Tests\\Missions.cfg",
                "MissionSettings\n    Airport\n        timeAllowed = 40\n        fare = 30\n"
                "        TimeRemainingTip = 2\n        AngerPerHit = 0.5\n");
        Compile("Tests\\Screens.cfg", "MenuData\n" + screens);
        StartRace({{"Fare", 0, 0, 0}, {"Drop", 50, 0, 0}}, karts, false,
                  "    MissionSettings = Tests\\Missions.cfg\n    MissionScreens = Tests\\Screens.cfg\n");
        record = Players_GetRecord(0);
        ASSERT_NE(record, nullptr);
        kart = record->kart;
        data = Truck_GetData(kart);
        ASSERT_NE(data, nullptr);
        fare = SceneObject("Fare");
        drop = SceneObject("Drop");
        ASSERT_NE(fare, nullptr);
        ASSERT_NE(drop, nullptr);
        // The pick-up is the level's one mission point.
        ASSERT_EQ(Missions_GetMissionCount(), 1u);
        ASSERT_EQ(Missions_GetMission(0)->object, fare);
    }
    static void Compile(const std::string& logicalName, const std::string& text) {
        MakeFile("text.cfg", text);
        std::string error;
        ASSERT_TRUE(Cfbc_Compile("text.cfg", logicalName, ".", &error)) << error;
    }
    // One race frame without physics: the scene's objects (which touch the
    // karts), then the karts and the players' clocks.
    static void Frame(f32 dt = 0.1f, u32 frames = 1) {
        for (u32 i = 0; i < frames; ++i) {
            Game_SetFrameTime(dt);
            Object_UpdatePool(TruckMain_GetScenePool(), dt);
            Players_Update();
        }
    }
    void MoveKartTo(f32 x) {
        const Vector3d at = {x, 0.7f, 0.0f};
        Object_SetTransform(kart, &at, nullptr, nullptr);
        FrameNode_UpdateWorld(kart->frame);
    }
    // The passenger boards at the pick-up and the drop-off wakes.
    void PickUp() {
        Frame();
        ASSERT_EQ(record->state, MISSION_CARRYING);
        ASSERT_EQ(data->passengers[0], fare);
        Frame();
        ASSERT_EQ(Missions_GetObjective(0), drop);
    }
    // The text of an item of a menu of the mission screens.
    static std::string ItemText(const char* menuName, const char* itemName) {
        const MenuSet* set = TruckMain_GetMissionScreens();
        for (u32 m = 0; set && m < set->menuCount; ++m) {
            const Menu& menu = set->menus[m];
            if (menu.nameHash != Hash_String(menuName, 1, 1)) continue;
            for (u32 i = 0; i < menu.itemCount; ++i)
                if (menu.items[i].nameHash == MenuItem_HashName(itemName) && menu.items[i].text &&
                    menu.items[i].text->ownText)
                    return menu.items[i].text->ownText;
        }
        return "";
    }
    // A race on the sample's own fares: the descriptions of the objects (at
    // "Tests\NAME.cfg"), the animation sets of the passengers, the track's
    // mission settings and the game's mission screens; the kart of slot 0
    // starts at x = 0.
    void StartSampleFares(const std::vector<std::string>& objects, const std::vector<std::string>& passengers,
                          const std::vector<Marker>& markers) {
        const std::string source = std::string(ORX_SOURCE_DIR) + "/data/";
        for (const std::string& name : objects) {
            std::string error;
            ASSERT_TRUE(Cfbc_Compile(source + "Tracks/Objects/" + name + ".cfg", "Tests\\" + name + ".cfg", ".",
                                     &error))
                << error;
        }
        for (const char* name : {"Missions/Riverside.cfg", "Menus/MissionScreens.cfg"}) {
            std::string logical = name, error;
            std::replace(logical.begin(), logical.end(), '/', '\\');
            ASSERT_TRUE(Cfbc_Compile(source + name, logical, ".", &error)) << error;
        }
        for (const std::string& name : passengers)
            WriteSampleAnimationSet("Models\\Passenger\\" + name + "ANIM");
        StartRace(markers, 1, false,
                  "    MissionSettings = Missions\\Riverside.cfg\n    MissionScreens = Menus\\MissionScreens.cfg\n");
        record = Players_GetRecord(0);
        ASSERT_NE(record, nullptr);
        kart = record->kart;
        data = Truck_GetData(kart);
    }
    static u32 CurrentMenu() {
        MenuSet* set = TruckMain_GetMissionScreens();
        const Menu* menu = MenuSet_IsOpen(set) ? MenuSet_GetCurrent(set) : nullptr;
        return menu ? menu->nameHash : 0;
    }

    PlayerRecord* record = nullptr;
    GameObject* kart = nullptr;
    TruckData* data = nullptr;
    GameObject* fare = nullptr;
    GameObject* drop = nullptr;
};

// A fare ends in its screen with the sums, the total is paid in, and when
// the screen closes the passenger goes back to the pick-up for the next
// fare: delivered with 12.5 s left after two hits, lost when the clock runs
// out, lost when a hit makes the passenger too angry.
TEST_F(PassengersTest, AFareEndsInItsScreenAndThePassengerWaitsAgain) {
    struct Case {
        const char* name;
        f32 timeLeft, hits, anger;
        bool driveToDropOff;
        const char* screen;
        const char* texts[4];  // fare, tip, damage, total
        f32 money;
        u32 deliveries;
    } cases[] = {
        {"delivered", 12.5f, 0.2f, 0.0f, true, "Success", {"@30.00", "@25.00", "@-2.00", "@53.00"}, 53.0f, 1},
        {"out of time", 0.25f, 0.1f, 0.0f, false, "Failure", {"@0.00", "@0.00", "@-1.00", "@-1.00"}, 0.0f, 0},
        {"too angry", 30.0f, 0.0f, 1.0f, false, "Failure", {"@0.00", "@0.00", "@0.00", "@0.00"}, 0.0f, 0},
    };
    StartMissionRace(FareScreen("Success") + FareScreen("Failure"));
    const Vector3d home = PositionOf(fare);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveKartTo(0.0f);
        PickUp();
        EXPECT_FALSE(HitMode_TestState(fare, HITMODE_ACTIVE));
        EXPECT_EQ(record->missionSettings, Missions_FindSettings(Hash_String("Airport", 1, 1)));
        record->timerA = c.timeLeft;
        record->hitScore = c.hits;
        record->anger = c.anger;
        if (c.driveToDropOff) MoveKartTo(50.0f);
        u32 frames = 0;
        while (CurrentMenu() == 0 && frames++ < 60) Frame();
        ASSERT_EQ(CurrentMenu(), Hash_String(c.screen, 1, 1));
        const char* items[] = {"fare", "tip", "damage", "total"};
        for (u32 i = 0; i < 4; ++i) EXPECT_EQ(ItemText(c.screen, items[i]), c.texts[i]) << items[i];
        EXPECT_FLOAT_EQ(record->money, c.money);
        EXPECT_EQ(record->deliveries, c.deliveries);
        EXPECT_EQ(record->state, MISSION_CLEAN_UP);

        // The screen closes: the kart is empty again and the passenger
        // stands at the pick-up, waiting.
        MenuSet_SetOpen(TruckMain_GetMissionScreens(), 0, 1);
        MoveKartTo(20.0f);
        Frame();
        EXPECT_EQ(record->state, MISSION_NONE);
        EXPECT_EQ(Truck_CountPassengers(data), 0u);
        EXPECT_EQ(Missions_GetObjective(0), nullptr);
        EXPECT_TRUE(HitMode_TestState(fare, HITMODE_ACTIVE | HITMODE_SHOWN));
        EXPECT_FLOAT_EQ(PositionOf(fare).x, home.x);
        EXPECT_FALSE(HitMode_TestState(drop, HITMODE_ACTIVE));
        record->money = 0.0f;
        record->deliveries = 0;
    }
}

// In the perfect-day game a lost fare ends the day: its screen counts the
// fares delivered, and nothing is paid.
TEST_F(PassengersTest, ALostFareEndsThePerfectDay) {
    RaceSetup_SetGameType(GAMETYPE_ALTERNATIVE);
    StartMissionRace(FareScreen("Failure") +
                     "    PerfectDayFailure\n        {missionsCompleted}\n            TextPosition = 320,200\n");
    PickUp();
    record->deliveries = 2;
    record->hitScore = 0.3f;
    record->timerA = 0.0f;
    u32 frames = 0;
    while (CurrentMenu() == 0 && frames++ < 60) Frame();
    ASSERT_EQ(CurrentMenu(), Hash_String("PerfectDayFailure", 1, 1));
    EXPECT_EQ(ItemText("PerfectDayFailure", "missionsCompleted"), "2");
    EXPECT_EQ(ItemText("Failure", "fare"), "");
    EXPECT_EQ(record->state, MISSION_CLEAN_UP);
    EXPECT_EQ(record->missionSettings, nullptr);
    Frame();
    EXPECT_FLOAT_EQ(record->money, 0.0f);
    EXPECT_EQ(record->state, MISSION_NONE);
}

// The pick-up takes only a kart that has (almost) stopped: its first value
// is the speed under which the kart counts as stopped.
TEST_F(PassengersTest, APassengerBoardsOnlyAStoppedKart) {
    StartMissionRace(FareScreen("Success"));
    const f32 v[3] = {3.0f, -5.0f, 0.0f};
    Physics_SetLinearVelocity(Vehicle_GetChassisBody(data->vehicle), v);
    Game_SetFrameTime(0.1f);
    Object_UpdatePool(TruckMain_GetScenePool(), 0.1f);
    Truck_ArriveAtMissionPoint(kart, data, 0.1f);
    EXPECT_EQ(record->state, MISSION_NONE);
    EXPECT_EQ(Truck_CountPassengers(data), 0u);
    // Falling straight down still counts as stopped.
    const f32 falling[3] = {0.0f, -5.0f, 1.0f};
    Physics_SetLinearVelocity(Vehicle_GetChassisBody(data->vehicle), falling);
    Truck_ArriveAtMissionPoint(kart, data, 0.1f);
    EXPECT_EQ(record->state, MISSION_CARRYING);
    EXPECT_EQ(Truck_CountPassengers(data), 1u);
}

// Two karts stopped at one pick-up: one takes the passenger, the other
// starts nothing.
TEST_F(PassengersTest, OnePassengerBoardsOneKart) {
    StartMissionRace(FareScreen("Success"), 2);
    Frame();
    const TruckData* other = Truck_GetData(Players_GetRecord(1)->kart);
    EXPECT_EQ(Truck_CountPassengers(data) + Truck_CountPassengers(other), 1u);
    EXPECT_EQ(record->state + Players_GetRecord(1)->state, static_cast<u32>(MISSION_CARRYING));
    EXPECT_EQ(Truck_SeatPassenger(Truck_GetData(Players_GetRecord(1)->kart), Players_GetRecord(1)->kart, fare), 0u);
}

// Three seats: a fourth passenger is refused; the passengers leave from the
// highest seat down and stay where they rode.
TEST_F(PassengersTest, ThreeSeatsAndTheHighestLeavesFirst) {
    StartMissionRace(FareScreen("Success"));
    ASSERT_GE(Vehicle_GetNumPassengers(data->vehicle), 1u);
    GameObject riders[4] = {};
    for (GameObject& rider : riders) rider.frame = FrameNode_Create(Object_GetRootFrame());
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(Truck_SeatPassenger(data, kart, &riders[i]), 1u) << i;
    EXPECT_EQ(Truck_SeatPassenger(data, kart, &riders[3]), 0u);
    EXPECT_EQ(Truck_CountPassengers(data), 3u);
    EXPECT_EQ(FrameNode_GetParent(riders[0].frame), kart->frame);

    MoveKartTo(30.0f);
    const Vector3d riding = PositionOf(&riders[2]);
    EXPECT_NEAR(riding.x, 30.0f, 3.0f);
    EXPECT_EQ(Truck_DropPassenger(data), 1u);
    EXPECT_EQ(data->passengers[2], nullptr);
    EXPECT_EQ(data->passengers[0], &riders[0]);
    EXPECT_EQ(FrameNode_GetParent(riders[2].frame), Object_GetRootFrame());
    EXPECT_NEAR(PositionOf(&riders[2]).x, riding.x, 1e-3f);
    Truck_DropAllPassengers(data);
    EXPECT_EQ(Truck_CountPassengers(data), 0u);
    EXPECT_EQ(Truck_DropPassenger(data), 0u);
    for (GameObject& rider : riders) FrameNode_Destroy(rider.frame);
}

// A kart shows a passenger only in the seats its vehicle has: on a vehicle
// of one seat the rider of the kart's second seat stays hidden.
TEST_F(PassengersTest, APassengerShowsOnlyInASeatTheVehicleHas) {
    StartMissionRace(FareScreen("Success"));
    Truck_GetVehicle(kart)->numPassengers = 1;
    GameObject riders[2] = {};
    for (GameObject& rider : riders) {
        rider.frame = FrameNode_Create(Object_GetRootFrame());
        FrameNode_SetFlags(rider.frame, FRAMENODE_DISABLED, 1);
        ASSERT_EQ(Truck_SeatPassenger(data, kart, &rider), 1u);
    }
    Frame();
    EXPECT_EQ(riders[0].frame->flags & FRAMENODE_DISABLED, 0u) << "the vehicle's seat";
    EXPECT_NE(riders[1].frame->flags & FRAMENODE_DISABLED, 0u) << "a seat the vehicle lacks";
    Truck_DropAllPassengers(data);
    for (GameObject& rider : riders) FrameNode_Destroy(rider.frame);
}

// A passenger told to board (state bit 16 set) takes a seat in the kart of
// the message's player slot; other messages leave it waiting.
TEST_F(PassengersTest, AMessageToBoardSeatsThePassengerInTheSlotsKart) {
    StartMissionRace(FareScreen("Success"));
    GameObject rider = {};
    rider.frame = FrameNode_Create(Object_GetRootFrame());
    const ObjectMessage hit = {0, 1, HITMODE_HIT, 1, 0};
    const ObjectMessage cleared = {0, 1, HITMODE_DONE, 0, 0};
    const ObjectMessage otherSlot = {0, 1, HITMODE_DONE, 1, 5};
    for (const ObjectMessage& m : {hit, cleared, otherSlot}) Truck_AddPassengerMessageCallback(&rider, nullptr, &m);
    EXPECT_EQ(Truck_CountPassengers(data), 0u);
    const ObjectMessage board = {0, 1, HITMODE_DONE, 1, 0};
    Truck_AddPassengerMessageCallback(&rider, nullptr, &board);
    EXPECT_EQ(data->passengers[0], &rider);
    Truck_DropAllPassengers(data);
    FrameNode_Destroy(rider.frame);
}

// A final drop-off reached while another objective is still open lets one
// passenger off and the mission goes on.
TEST_F(PassengersTest, AFinalDropOffWithObjectivesLeftOnlyLetsOnePassengerOff) {
    StartMissionRace(FareScreen("Success"));
    PickUp();
    GameObject other = {};
    other.frame = FrameNode_Create(Object_GetRootFrame());
    Truck_SeatPassenger(data, kart, &other);
    TruckMain_MissionObjectiveActivated(&other, nullptr, nullptr);
    MoveKartTo(50.0f);
    Frame(0.1f, 3);
    EXPECT_EQ(record->state, MISSION_CARRYING);
    EXPECT_EQ(Truck_CountPassengers(data), 1u);
    EXPECT_EQ(data->passengers[0], fare);
    EXPECT_EQ(Missions_GetObjective(0), nullptr);
    EXPECT_EQ(Missions_GetObjective(1), &other);
    EXPECT_EQ(CurrentMenu(), 0u);
    Missions_SetObjective(1, nullptr);
    Truck_DropAllPassengers(data);
    FrameNode_Destroy(other.frame);
}

// A fare that ends while another player's screen is up keeps its sums and
// shows its own screen once that one has closed.
TEST_F(PassengersTest, AFareWaitsWhileAnotherScreenIsUp) {
    StartMissionRace(FareScreen("Success") + FareScreen("Failure"));
    PickUp();
    record->timerA = 10.0f;
    MoveKartTo(50.0f);
    Frame();
    ASSERT_EQ(record->state, MISSION_SUCCESS);
    MenuSet* set = TruckMain_GetMissionScreens();
    MenuSet_GoToByName(set, "Failure", 1);
    MenuSet_SetOpen(set, 1, 1);
    Frame(0.1f, 40);
    EXPECT_EQ(record->state, MISSION_SUCCESS);
    EXPECT_NE(record->missionSettings, nullptr);
    EXPECT_EQ(record->deliveries, 0u);
    MenuSet_SetOpen(set, 0, 1);
    Frame();
    EXPECT_EQ(CurrentMenu(), Hash_String("Success", 1, 1));
    EXPECT_EQ(ItemText("Success", "tip"), "@20.00");
    EXPECT_EQ(record->deliveries, 1u);
}

// Without the screens a finished fare still pays and cleans up; a pick-up
// whose mission the settings lack starts nothing.
TEST_F(PassengersTest, WithoutScreensOrSettings) {
    StartMissionRace("    Other\n        {x}\n            TextPosition = 0,0\n");
    PickUp();
    record->timerA = 5.0f;
    MoveKartTo(50.0f);
    Frame(0.1f, 40);
    EXPECT_EQ(record->state, MISSION_NONE);
    EXPECT_FLOAT_EQ(record->money, 40.0f);
    EXPECT_EQ(record->deliveries, 1u);

    Missions_ReadSettings(nullptr);
    MoveKartTo(0.0f);
    Frame(0.1f, 3);
    EXPECT_EQ(record->state, MISSION_NONE);
    EXPECT_EQ(Truck_CountPassengers(data), 0u);
    EXPECT_TRUE(HitMode_TestState(fare, HITMODE_ACTIVE));
}

// A clean kart is never refused; a dirty one one time in four at stage 1
// and three in four at stage 2.
TEST_F(PassengersTest, PassengersRefuseDirtyKarts) {
    const struct {
        u32 stage;
        f32 share;
    } cases[] = {{0, 0.0f}, {1, 0.25f}, {2, 0.75f}};
    for (const auto& c : cases) {
        u32 refused = 0;
        for (u32 i = 0; i < 4000; ++i) refused += Truck_DirtyCabRefuses(c.stage);
        EXPECT_NEAR(static_cast<f32>(refused) / 4000.0f, c.share, 0.03f) << c.stage;
    }
}

}  // namespace

namespace {

// The sample's first fare on its own data: the gentleman's description, his
// tracks and his stop, the track's mission settings and the game's mission
// screens. He boards, says where he is going, rides to his stop and pays
// his fare of 25.
TEST_F(PassengersTest, TheSampleGentlemanRidesToHisStop) {
    StartSampleFares({"Gent", "GentDrop"}, {"Gent"}, {{"Gent", 0, 0, 0}, {"GentDrop", 50, 0, 0}});
    GameObject* gent = SceneObject("Gent");
    ASSERT_NE(gent, nullptr);
    ASSERT_NE(gent->animation, nullptr);
    EXPECT_TRUE(HitMode_TestState(gent, HITMODE_ACTIVE | HITMODE_SHOWN));
    EXPECT_FALSE(HitMode_TestState(SceneObject("GentDrop"), HITMODE_ACTIVE));

    Frame();
    ASSERT_EQ(data->passengers[0], gent);
    // He says where he wants to go; the screen is closed as Continue would.
    EXPECT_EQ(CurrentMenu(), Hash_String("GentFare", 1, 1));
    MenuSet_SetOpen(TruckMain_GetMissionScreens(), 0, 1);
    // He rides on the seat at the back of the kart.
    EXPECT_EQ(FrameNode_GetParent(gent->frame), kart->frame);
    Frame();
    EXPECT_TRUE(HitMode_TestState(SceneObject("GentDrop"), HITMODE_ACTIVE | HITMODE_SHOWN));
    record->timerA = 20.0f;
    MoveKartTo(50.0f);
    u32 frames = 0;
    while (CurrentMenu() == 0 && frames++ < 60) Frame();
    ASSERT_EQ(CurrentMenu(), Hash_String("Success", 1, 1));
    EXPECT_EQ(ItemText("Success", "fare"), "@25.00");
    EXPECT_EQ(ItemText("Success", "tip"), "@30.00");
    EXPECT_FLOAT_EQ(record->money, 55.0f);
}

// The sample's fares with a stop on the way, each on its own data: the
// tourist sees the clock tower (a visit: he stays aboard) before his stop;
// the mother's boy boards with her on her pick-up's message, gets out at
// the school (a drop-off before the last: the highest seat leaves) and is
// back at his mother's place, and she is taken home. Each stop wakes the
// next, and the last pays the fare.
struct SampleFare {
    const char* pickUp;
    const char* companion;  // boards with the passenger, on a message
    const char* onTheWay;
    u32 seatedOnTheWay;  // passengers aboard after that stop
    const char* last;
    const char* fare;
};

class SampleFaresTest : public PassengersTest, public ::testing::WithParamInterface<SampleFare> {};

TEST_P(SampleFaresTest, TheFareStopsOnTheWay) {
    const SampleFare& c = GetParam();
    std::vector<std::string> objects = {c.pickUp, c.onTheWay, c.last}, passengers = {c.pickUp};
    std::vector<Marker> markers = {{c.pickUp, 0, 0, 0}, {c.onTheWay, 50, 0, 0}, {c.last, 100, 0, 0}};
    if (c.companion) {
        objects.push_back(c.companion);
        passengers.push_back(c.companion);
        markers.push_back({c.companion, 1.5f, 0, 0});
    }
    StartSampleFares(objects, passengers, markers);
    GameObject* passenger = SceneObject(c.pickUp);
    GameObject* companion = c.companion ? SceneObject(c.companion) : nullptr;
    GameObject* onTheWay = SceneObject(c.onTheWay);
    GameObject* last = SceneObject(c.last);
    ASSERT_NE(onTheWay, nullptr);
    ASSERT_NE(last, nullptr);

    Frame();
    MenuSet_SetOpen(TruckMain_GetMissionScreens(), 0, 1);  // where he goes, if he says
    Frame();
    EXPECT_EQ(data->passengers[0], passenger);
    EXPECT_EQ(data->passengers[1], companion);
    EXPECT_EQ(Missions_GetObjective(0), onTheWay);
    EXPECT_FALSE(HitMode_TestState(last, HITMODE_ACTIVE));

    MoveKartTo(50.0f);
    Frame(0.1f, 2);
    EXPECT_EQ(record->state, MISSION_CARRYING);
    EXPECT_EQ(Truck_CountPassengers(data), c.seatedOnTheWay);
    EXPECT_EQ(data->passengers[0], passenger);
    EXPECT_FALSE(HitMode_TestState(onTheWay, HITMODE_ACTIVE));
    EXPECT_EQ(Missions_GetObjective(0), last);
    EXPECT_TRUE(HitMode_TestState(last, HITMODE_ACTIVE | HITMODE_SHOWN));
    if (companion) {
        // Back at his mother's pick-up, waiting for the next school run.
        EXPECT_TRUE(HitMode_TestState(companion, HITMODE_ACTIVE | HITMODE_SHOWN));
        EXPECT_NEAR(PositionOf(companion).x, 1.5f, 0.01f);
    }

    MoveKartTo(100.0f);
    u32 frames = 0;
    while (CurrentMenu() == 0 && frames++ < 60) Frame();
    ASSERT_EQ(CurrentMenu(), Hash_String("Success", 1, 1));
    EXPECT_EQ(ItemText("Success", "fare"), c.fare);
}

INSTANTIATE_TEST_SUITE_P(Riverside, SampleFaresTest,
                         ::testing::Values(SampleFare{"Tourist", nullptr, "ClockTower", 1, "TouristDrop", "@30.00"},
                                           SampleFare{"Mum", "Kid", "SchoolDrop", 1, "FamilyHome", "@18.00"}),
                         [](const ::testing::TestParamInfo<SampleFare>& info) {
                             return std::string(info.param.pickUp);
                         });

}  // namespace
