// The HUD of one, two and four players drawn off-screen from the sample
// game's layouts, over a plain backdrop, with made-up racers mid-race.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/config.h"
#include "engine/draw/camera.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "engine/objects/framenode.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/gamestate_internal.h"
#include "game/frontend/racesetup.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckinput.h"
#include "game/race/kart/truckorder.h"
#include "game/race/missions.h"
#include "engine/objects/gameobject.h"
#include "game/race/players.h"
#include "game/race/world/hud_internal.h"
#include "engine/scene/scene.h"
#include "hud_fixture.h"
#include "scripted_keys.h"

namespace {

constexpr u32 kSky = 0xFF3C6E9Bu;  // a dusky blue behind the HUD

// Points on the sample track Meadow's first straight and bend, where the
// karts stand, heading along the road (degrees from +z toward +x).
struct KartPlace {
    Vector3d at;
    f32 heading;
};
constexpr KartPlace kOnTrack[] = {{{60, 0, -121.5f}, 88}, {{107.8f, 0, -115.9f}, 80}, {{36, 0, -121.4f}, 92},
                                  {{131, 0, -110}, 70},   {{12, 0, -120.4f}, 92},     {{84, 0, -119.5f}, 82}};

// The HUD's number formats, the gauges' step and the lap shown.
TEST(HudFormat, TimesAndGaugeSteps) {
    const struct {
        f32 seconds;
        const char* text;
    } times[] = {
        {0.0f, "00:00:00"},   {-3.5f, "-00:03:50"}, {59.25f, "00:59:25"},
        {61.5f, "01:01:50"}, {600.0f, "10:00:00"},  {-0.75f, "-00:00:75"},
    };
    for (const auto& t : times) {
        char text[32];
        Hud_FormatTime(text, sizeof(text), t.seconds);
        EXPECT_STREQ(text, t.text) << t.seconds;
    }
    const struct {
        f32 current, target, dt, next;
    } steps[] = {
        {0.0f, 1.0f, 0.1f, 0.1f},    // up by at most dt
        {1.0f, 0.0f, 0.1f, 0.9f},    // down no faster
        {0.95f, 1.0f, 0.1f, 1.0f},   // never past the target
        {0.05f, -1.0f, 0.1f, 0.0f},  // never below 0
        {0.5f, 0.5f, 0.1f, 0.5f},
    };
    for (const auto& s : steps) EXPECT_FLOAT_EQ(Hud_StepGauge(s.current, s.target, s.dt), s.next) << s.current;
    const struct {
        u32 completed, laps, shown;
    } laps[] = {
        {0, 3, 1}, {2, 3, 3},
        {3, 3, 3},  // finished: still the last lap, never "4"
        {7, 0, 8},  // no lap limit
    };
    for (const auto& l : laps) EXPECT_EQ(Hud_LapShown(l.completed, l.laps), l.shown) << l.completed << " of " << l.laps;
}

class HudTest : public HudDrawTest {
protected:
    void SetUp() override {
        HudDrawTest::SetUp();
        if (HasFatalFailure()) return;
        RaceSetup_SetGameType(GAMETYPE_SINGLE_RACE);
        ConfigFile* track = Cfg_Open("Tracks\\Meadow\\Meadow.cfg");
        ASSERT_NE(track, nullptr);
        MiniMap_LoadLevelData(track);
        Cfg_Close(track);
        world = FrameNode_Create(nullptr);
        for (u32 i = 0; i < std::size(kOnTrack); ++i) {
            karts[i] = FrameNode_Create(world);
            const f32 h = kOnTrack[i].heading * 3.14159265f / 180.0f;
            const Vector3d at = {std::sin(h), 0.0f, std::cos(h)}, up = {0.0f, 1.0f, 0.0f};
            FrameNode_SetOrientation(karts[i], &at, &up);
            FrameNode_SetPosition(karts[i], &kOnTrack[i].at);
        }
    }
    void TearDown() override {
        Hud_Shutdown();
        MiniMap_FreeLevelData();  // a test that started no HUD keeps it
        Image_Destroy(weapon);
        for (ViewCamera*& camera : cameras) Camera_DestroyAndClear(&camera);
        for (FrameNode* kart : karts) FrameNode_Destroy(kart);
        FrameNode_Destroy(world);
        HudDrawTest::TearDown();
    }

    // The HUD for `humans` players, each with a view camera of its corner.
    void StartHud(u32 humans) {
        Game_SetHumanCount(humans);
        Hud_Init();
        frame = {};
        frame.gameType = RaceSetup_GetGameType();
        frame.dt = 1.0f / 30.0f;
        frame.afterCountdown = 1;
        frame.trackTime = 75.0f;
        frame.viewCount = humans;
        frame.racerCount = 6;
        const u32 views = humans;
        for (u32 v = 0; v < HUD_PLAYERS; ++v) frame.viewRacer[v] = HUD_RACERS;
        for (u32 v = 0; v < views; ++v) {
            Players_ViewportRect(v, views, frame.viewport[v]);
            frame.origin[v][0] = frame.viewport[v][0] * 640.0f;
            frame.origin[v][1] = frame.viewport[v][1] * 480.0f;
            cameras[v] = Camera_CreateScaled(frame.viewport[v][0], frame.viewport[v][1], frame.viewport[v][2],
                                             frame.viewport[v][3], 0.5f, 1000.0f);
            frame.cameras[v] = cameras[v];
            frame.viewRacer[v] = v;
        }
        // Six racers round the lap, the humans first.
        const f32 laps[] = {0.42f, 0.55f, 0.30f, 0.61f, 0.12f, 0.47f};
        const u32 places[] = {2, 0, 4, 1, 5, 3};
        for (u32 i = 0; i < frame.racerCount; ++i) {
            HudRacer& r = frame.racers[i];
            r.present = 1;
            r.character = i;
            r.place = places[i];
            r.hasProgress = 1;
            r.lapPosition = laps[i];
            r.speed = 48.0f + 7.0f * static_cast<f32>(i);
            r.speedFraction = r.speed / 90.0f;
            r.stars = 3 + i;
            r.completedLaps = 1;
            r.fastestLap = 41.37f + static_cast<f32>(i);
            r.previousLap = 43.05f;
            r.currentLap = 17.82f;
        }
        // The human players hold three missiles.
        weapon = Image_Load("Images\\Weapons\\Missile.png", 1);
        for (u32 v = 0; v < views; ++v) {
            frame.racers[v].weaponImage = weapon;
            frame.racers[v].weaponCount = 3;
        }
    }

    // Runs enough frames for the smoothed gauges and markers to settle, the
    // last one drawn and returned.
    std::vector<u32> Draw(u32 frames = 60) {
        std::vector<u32> pixels;
        for (u32 f = 0; f < frames; ++f) {
            for (u32 v = 0; v < frame.viewCount; ++v) Hud_TrackMinimapKart(v, karts[v]);
            for (u32 i = 0; i < frame.racerCount; ++i) Hud_AddMinimapBlip(0, karts[i]);
            BeginFrame(kSky);
            Hud_RenderFrame(&frame);
            pixels = EndFrame();
        }
        return pixels;
    }

    // Pixels of the rectangle that are far from the backdrop.
    static u32 CountDrawn(const std::vector<u32>& pixels, u32 x0, u32 y0, u32 x1, u32 y1) {
        u32 n = 0;
        for (u32 y = y0; y < y1; ++y)
            for (u32 x = x0; x < x1; ++x) n += Distance(pixels[y * Width + x], kSky) > 60;
        return n;
    }
    // Pixels of the rectangle near the colour 0xRRGGBB.
    static u32 CountNear(const std::vector<u32>& pixels, u32 colour, u32 x0, u32 y0, u32 x1, u32 y1) {
        u32 n = 0;
        for (u32 y = y0; y < y1; ++y)
            for (u32 x = x0; x < x1; ++x) n += Distance(pixels[y * Width + x], colour) < 60;
        return n;
    }
    // Pixels of the rectangle that are red, whatever their alpha over the sky.
    static u32 CountRed(const std::vector<u32>& pixels, u32 x0, u32 y0, u32 x1, u32 y1) {
        u32 n = 0;
        for (u32 y = y0; y < y1; ++y)
            for (u32 x = x0; x < x1; ++x) {
                const u32 p = pixels[y * Width + x];
                n += ((p >> 16) & 0xFF) > 170 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 90;
            }
        return n;
    }
    static u32 Distance(u32 a, u32 b) {
        u32 d = 0;
        for (u32 shift = 0; shift < 24; shift += 8) {
            const i32 c = static_cast<i32>((a >> shift) & 0xFF) - static_cast<i32>((b >> shift) & 0xFF);
            d += static_cast<u32>(c < 0 ? -c : c);
        }
        return d;
    }
    static HudData* Layout(u32 slot) { return Hud_GetState()->players[slot]; }

    // Draws one text through player 1's HUD at twice its size in the main
    // font, alone on the sky, and gives the frame.
    std::vector<u32> DrawText(const char* text) {
        HudData* hud = Layout(0);
        hud->viewOrigin = frame.origin[0];
        hud->textScale = 2.0f;
        Hud_SetFont(Game_GetMainFont());
        BeginFrame(kSky);
        Hud_DrawText(hud, text, 200.0f, 200.0f, 0, 0);
        return EndFrame();
    }
    // The box of the pixels that differ between two frames, on the right
    // of the view above the speedometer (the time counters at the top
    // middle and the gauges below are left out).
    struct Box {
        u32 x0 = Width, y0 = Height, x1 = 0, y1 = 0;
        bool Empty() const { return x1 < x0; }
    };
    static Box Changed(const std::vector<u32>& a, const std::vector<u32>& b) {
        Box box;
        for (u32 y = 60; y < 320; ++y)
            for (u32 x = 400; x < Width; ++x)
                if (Distance(a[y * Width + x], b[y * Width + x]) > 30) {
                    box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
                    box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
                }
        return box;
    }

    HudFrame frame{};
    ImageQuad* weapon = nullptr;
    ViewCamera* cameras[HUD_PLAYERS] = {};
    FrameNode* world = nullptr;  // the karts' parent, at the origin
    FrameNode* karts[std::size(kOnTrack)] = {};
};

// Third place with three missiles in the weapon slot beside it, lap 2 with
// its best, last and current times (the dirt meter's empty plate under
// them: dirt is off), the star count, the speedometer's
// needle a little past half way, the minimap
// round the player's kart on Meadow's first straight with the karts near it,
// and the six racers' badges along the standings bar.
TEST_F(HudTest, OnePlayerMidRace) {
    StartHud(1);
    EXPECT_TRUE(MatchesGoldenImage("hud_one_player", Draw()));
}

// With damage, nitro, water brakes and dirt on, the bars on the left under
// their labels DAMAGE, NITRO, BRAKES and WATER: green health six tenths
// long (60 health), cyan turbo two thirds (a level 1 turbo held), orange
// brake heat 0.8 and blue water half full, each on its dark plate; the brown
// dirt meter under the lap times three quarters full. The rest as above.
TEST_F(HudTest, GaugesShowHealthTurboBrakesWaterAndDirt) {
    GameState().data.useDamage = GameState().data.useNitro = 1;
    GameState().data.waterBrakes = GameState().data.useDirt = 1;
    StartHud(1);
    HudRacer& r = frame.racers[0];
    r.damage = 40.0f;
    r.nitroLevel = 2;
    r.temperature = 0.8f;
    r.water = 0.5f;
    r.dirt = 0.75f;
    EXPECT_TRUE(MatchesGoldenImage("hud_gauges", Draw()));
}

// One view above the other: each with its own place, laps, speedometer
// and minimap; the standings bar between the views.
TEST_F(HudTest, TwoPlayersMidRace) {
    StartHud(2);
    EXPECT_TRUE(MatchesGoldenImage("hud_two_players", Draw()));
}

// A view in each corner with the separator between them, no lap title, and
// the standings bar across the middle.
TEST_F(HudTest, FourPlayersMidRace) {
    StartHud(4);
    EXPECT_TRUE(MatchesGoldenImage("hud_four_players", Draw()));
}

// Over two seconds the wrong way: the white "WRONG WAY!" shows large in the
// middle of the view for half a second, then is gone for the other half.
// The golden is the race's first HUD frame: the needle still near its rest
// and the badges at the start of the bar, leader on top.
TEST_F(HudTest, WrongWayMessageBlinks) {
    StartHud(1);
    frame.racers[0].wrongWayTime = 2.5f;
    const std::vector<u32> shown = Draw(1);
    EXPECT_TRUE(MatchesGoldenImage("hud_wrong_way", shown));
    EXPECT_GT(CountNear(shown, 0xFFFFFF, 160, 160, 480, 210), 200u);
    const std::vector<u32> hidden = Draw(20);  // 0.7 s on
    EXPECT_EQ(CountNear(hidden, 0xFFFFFF, 160, 160, 480, 210), 0u);
    frame.racers[0].wrongWayTime = 1.5f;
    EXPECT_EQ(CountNear(Draw(1), 0xFFFFFF, 160, 160, 480, 210), 0u);
}

// The minimap zooms out to the farthest marker (an objective): the larger
// of its x and 1.5 times its z offset, at least 300, times 2.8; karts'
// blips do not count, and without a marker there is no zoom.
TEST_F(HudTest, MinimapZoomsToTheFarthestMarker) {
    const Vector3d followed = {0, 0, 0};
    FrameNode* nodes[3] = {FrameNode_Create(world), FrameNode_Create(world), FrameNode_Create(world)};
    const struct {
        Vector3d marker, kart;
        f32 zoom;
    } cases[] = {
        {{100, 0, 0}, {900, 0, 0}, 840.0f},    // a lone marker 100 away: 300 x 2.8
        {{0, 0, 400}, {10, 0, 0}, 1680.0f},    // z counts one and a half times
        {{-700, 5, 100}, {0, 0, 0}, 1960.0f},  // past 550 the offset itself
    };
    for (const auto& c : cases) {
        FrameNode_SetPosition(nodes[0], &c.marker);
        FrameNode_SetPosition(nodes[1], &c.kart);
        FrameNode_SetPosition(nodes[2], &followed);
        const HudBlip blips[] = {{3, nodes[0], 1, 1}, {0, nodes[1], 2, 0}, {3, nodes[2], 3, 1}};
        EXPECT_FLOAT_EQ(MiniMap_ZoomFor(&followed, blips, 3), c.zoom) << c.marker.x;
        EXPECT_EQ(MiniMap_ZoomFor(&followed, blips + 1, 1), 0.0f);
    }
    for (FrameNode* node : nodes) FrameNode_Destroy(node);
}

// Player one's keys in a race: Home shows or hides the minimap, End changes
// the kart's weapon, and neither does the other's job. Home is tapped on
// frame 1 and End on frame 3 (each held for one frame).
TEST_F(HudTest, HomeTogglesTheMinimapAndEndOnlyChangesTheWeapon) {
    StartHud(1);
    ScriptedKeys keys(ScriptedKeys::Tap(1, "HOME") + ScriptedKeys::Tap(3, "END"));
    const u32 shownBefore = Layout(0)->minimap.shown;
    const struct {
        u32 toggled, weaponChange;
    } frames[] = {{1, 0}, {1, 0}, {1, 1}, {1, 0}};
    for (u32 f = 0; f < std::size(frames); ++f) {
        Input_UpdateDevices(frame.dt);
        TruckData data{};
        RaceControls controls{};
        Truck_ReadPadInput(&data, 0, &controls);
        Draw(1);
        EXPECT_EQ(Layout(0)->minimap.shown != shownBefore, frames[f].toggled != 0) << "frame " << f + 1;
        EXPECT_EQ(controls.weaponChange, frames[f].weaponChange) << "frame " << f + 1;
    }
}

// A frame keeps its first 64 blips and the minimap shows 64 icons; the list
// is empty again after the frame is drawn.
TEST_F(HudTest, BlipsPastSixtyFourAreDropped) {
    StartHud(1);
    for (u32 i = 0; i < 70; ++i) Hud_AddMinimapBlip(0, karts[i % std::size(kOnTrack)]);
    EXPECT_EQ(Hud_GetBlipCount(), HUD_MAX_BLIPS);
    BeginFrame(kSky);
    Hud_RenderFrame(&frame);
    EndFrame();
    EXPECT_EQ(Hud_GetBlipCount(), 0u);
    u32 icons = 0;
    for (FrameNode* n = Layout(0)->minimap.children[1]->firstChild; n != nullptr; n = n->nextSibling)
        icons += n != Layout(0)->minimap.sceneFrame;
    EXPECT_EQ(icons, MINIMAP_ICONS);
}

// An objective of the taxi missions shows on the minimap as a marker (which
// the map zooms to) with the objective's icon, the fourth (icon 3) of the
// map's icons, after the karts (0 in the race, 1 out) and the mission points
// (2).
TEST_F(HudTest, AnObjectiveShowsAsAMarkerWithItsIcon) {
    StartHud(1);
    GameObject objective{};
    objective.frame = karts[0];
    Missions_SetObjective(0, &objective);
    Missions_Update();
    Missions_ClearObjectives();
    const HudState* hud = Hud_GetState();
    ASSERT_GE(Hud_GetBlipCount(), 1u);  // the objective's first, then any kart's
    EXPECT_EQ(hud->blips[0].icon, 3u);
    EXPECT_EQ(hud->blips[0].node, karts[0]);
    EXPECT_EQ(hud->blips[0].kind, 1u) << "a marker, not a blip";
}

// A text is drawn as it stands: "50%%" shows both signs (a format would
// print one), and conversions in a text are neither read nor written.
TEST_F(HudTest, TextWithAPercentSignIsDrawnAsItStands) {
    StartHud(1);
    const auto draw = [&](const char* text) { return CountDrawn(DrawText(text), 150, 150, 500, 300); };
    const u32 one = draw("50%"), two = draw("50%%");
    EXPECT_GT(one, 0u);
    EXPECT_GT(two, one);
    EXPECT_GT(draw("%s%n%d%x%s"), two);
}

// The money game's target and the taxi missions' count stand on the right
// clear of the dirt meter's plate, and the target's currency sign, which the
// texts write as '@', is the '$' of the menus ("$30").
TEST_F(HudTest, MoneyTargetAndMissionCountStandClearOfTheDirtMeter) {
    GameState().data.useDirt = 1;
    StartHud(1);
    frame.moneyTarget = 30.0f;
    frame.racers[0].missionsCompleted = 2;
    frame.racers[0].dirt = 1.0f;
    const std::vector<u32> race = Draw();
    frame.racers[0].dirt = 0.0f;
    const Box bar = Changed(race, Draw(1));  // the full bar fills the plate
    ASSERT_FALSE(bar.Empty());
    frame.racers[0].dirt = 1.0f;
    for (u32 type : {u32{GAMETYPE_MONEY_CHALLENGE}, u32{GAMETYPE_ALTERNATIVE}}) {
        frame.gameType = type;
        const Box text = Changed(race, Draw(1));
        ASSERT_FALSE(text.Empty()) << type;
        EXPECT_TRUE(text.y0 > bar.y1 || text.y1 < bar.y0 || text.x0 > bar.x1 || text.x1 < bar.x0)
            << type << ": text " << text.x0 << "," << text.y0 << "-" << text.x1 << "," << text.y1 << " bar " << bar.x0
            << "," << bar.y0 << "-" << bar.x1 << "," << bar.y1;
    }
    const std::vector<u32> dollar = DrawText("$30.00");
    EXPECT_GT(CountDrawn(dollar, 150, 150, 500, 300), 0u);
    EXPECT_TRUE(DrawText("@30.00") == dollar);
}

// Qualifying shows the time left of the track's limit: amber, flashing
// yellow on odd quarter seconds below 10 s left, and red at 0, where the
// lap ends; it never counts on below 0.
TEST_F(HudTest, QualifyingTimeFlashesWhenShort) {
    RaceSetup_SetGameType(GAMETYPE_TIME_UNLOCK);
    StartHud(1);
    frame.trackTime = 30.0f;
    const struct {
        f32 lapTime;
        u32 colour;  // the line's colour
    } cases[] = {
        {10.0f, 0xC88000},   // 20 s left
        {20.1f, 0xFFFF00},   // 9.9 s: quarter 39, odd
        {20.3f, 0xC88000},   // 9.7 s: quarter 38, even
        {30.0f, 0xFF4000},   // none left
        {30.55f, 0xFF4000},  // past it, on the frame the lap ends
    };
    for (const auto& c : cases) {
        frame.racers[0].currentLap = c.lapTime;
        const std::vector<u32> pixels = Draw(1);
        for (u32 colour : {0xC88000u, 0xFFFF00u, 0xFF4000u})
            EXPECT_EQ(CountNear(pixels, colour, 420, 100, 640, 140) > 20, colour == c.colour)
                << c.lapTime << " " << std::hex << colour;
    }
}

// The qualifying lap says what it is raced for: "2nd" against the rival at
// the top left (and no star count: no stars are won there), at the top
// right "LAP 1", "TO BEAT 00:52:00" in amber where a race shows the best
// lap, and under it "TIME 00:34:18", the 17.82 s lap's time left of it;
// no last lap line. The three missiles beside the place, the speedometer,
// the minimap and the two racers' badges on the standings bar as in a race.
TEST_F(HudTest, QualifyingShowsTheLapThePlaceAndTheTimeToBeat) {
    RaceSetup_SetGameType(GAMETYPE_TIME_UNLOCK);
    StartHud(1);
    frame.trackTime = 52.0f;
    frame.racerCount = 2;
    frame.racers[0].place = 1;
    frame.racers[0].completedLaps = 0;
    frame.racers[1].place = 0;
    EXPECT_TRUE(MatchesGoldenImage("hud_qualifying", Draw()));
}

// A new best lap's time flashes in red from the message place toward the
// current lap line and is gone after a second.
TEST_F(HudTest, NewBestLapTimeFliesToTheLapLine) {
    StartHud(1);
    Draw(1);
    Hud_FlashTime(0, 41.37f);
    Hud_FlashTime(7, 1.0f);  // no such player: nothing happens
    const std::vector<u32> start = Draw(2);
    EXPECT_GT(CountRed(start, 240, 60, 400, 130), 5u);
    const std::vector<u32> half = Draw(14);  // half a second: half way
    EXPECT_GT(CountRed(half, 300, 80, 460, 140), 20u);
    EXPECT_EQ(CountRed(half, 0, 80, 300, 300), 0u);  // below the weapon slot
    EXPECT_EQ(CountRed(Draw(16), 220, 0, 640, 300), 0u);
}

// The mission's seconds left in the timer font: white, and red below 11.
TEST_F(HudTest, MissionTimerTurnsUrgentBelowElevenSeconds) {
    StartHud(1);
    frame.racers[0].timedMission = 1;
    frame.racers[0].missionTimeLeft = 12.5f;
    const std::vector<u32> calm = Draw(1);
    EXPECT_GT(CountNear(calm, 0xFFFFFF, 270, 50, 370, 120), 20u);
    EXPECT_EQ(CountNear(calm, 0xFF4000, 270, 50, 370, 120), 0u);
    frame.racers[0].missionTimeLeft = 10.9f;
    const std::vector<u32> urgent = Draw(1);
    EXPECT_GT(CountNear(urgent, 0xFF4000, 270, 50, 370, 120), 20u);
    EXPECT_EQ(CountNear(urgent, 0xFFFFFF, 270, 50, 370, 120), 0u);
}

// In the time and the money games, with a fare running, the fare's seconds
// (white) and the game's clock (yellow) are both read in the middle of the
// first view's top: in every layout the rows they take there do not meet.
TEST_F(HudTest, TheFaresSecondsStandClearOfTheGamesClock) {
    for (u32 humans : {1u, 2u, 3u}) {
        for (u32 type : {u32{GAMETYPE_TIME_CHALLENGE}, u32{GAMETYPE_MONEY_CHALLENGE}}) {
            RaceSetup_SetGameType(type);
            StartHud(humans);
            HudRacer& racer = frame.racers[0];
            racer.timedMission = 1;
            racer.missionTimeLeft = 23.5f;
            racer.totalTimeRemaining = racer.totalTimeInGame = 74.0f;
            const std::vector<u32> pixels = Draw(1);
            // The middle sixth of the view's width, clear of the weapon's
            // count and the lap times either side.
            const u32 x0 = static_cast<u32>(frame.viewport[0][2] * 640.0f * 0.42f);
            const u32 x1 = static_cast<u32>(frame.viewport[0][2] * 640.0f * 0.58f);
            const u32 y1 = static_cast<u32>(frame.viewport[0][3] * 480.0f * 0.5f);
            i32 white[2] = {-1, -1}, yellow[2] = {-1, -1};  // first and last row
            for (u32 y = 0; y < y1; ++y) {
                const auto mark = [&](i32 rows[2], u32 colour) {
                    if (CountNear(pixels, colour, x0, y, x1, y + 1) == 0) return;
                    if (rows[0] < 0) rows[0] = static_cast<i32>(y);
                    rows[1] = static_cast<i32>(y);
                };
                mark(white, 0xFFFFFF);
                mark(yellow, 0xFFFF00);
            }
            const std::string what = std::to_string(humans) + " players, game " + std::to_string(type);
            ASSERT_GE(white[0], 0) << what << ": the fare's seconds";
            ASSERT_GE(yellow[0], 0) << what << ": the game's clock";
            EXPECT_TRUE(white[1] < yellow[0] || yellow[1] < white[0])
                << what << ": white rows " << white[0] << ".." << white[1] << ", yellow rows " << yellow[0] << ".."
                << yellow[1];
            Hud_Shutdown();
            for (ViewCamera*& camera : cameras) Camera_DestroyAndClear(&camera);
            Image_Destroy(weapon);
            weapon = nullptr;
        }
    }
}

// The taxi meter: the fare in green on the right, under the count of fares,
// in the three taxi games; a race draws no meter.
TEST_F(HudTest, TheTaxiMeterShowsTheFareInTheTaxiGamesOnly) {
    StartHud(1);
    frame.racers[0].fare = 12.5f;
    const u32 green = 0x78FF78;
    EXPECT_EQ(CountNear(Draw(1), green, 400, 170, 640, 240), 0u) << "a race";
    for (u32 type : {u32{GAMETYPE_TIME_CHALLENGE}, u32{GAMETYPE_MONEY_CHALLENGE}, u32{GAMETYPE_ALTERNATIVE}}) {
        frame.gameType = type;
        EXPECT_GT(CountNear(Draw(1), green, 400, 170, 640, 240), 20u) << type;
    }
}

// Three humans read "HudData4.cfg": sections HudData, HudData2 and
// HudData3, each with its own corner's minimap.
TEST_F(HudTest, ThreePlayersUseTheFourPlayerLayout) {
    StartHud(3);
    ASSERT_NE(Layout(2), nullptr);
    EXPECT_EQ(Layout(3), nullptr);
    const f32 corners[3][2] = {{54, 188}, {374, 188}, {54, 428}};
    for (u32 s = 0; s < 3; ++s) {
        EXPECT_EQ(Layout(s)->minimap.position[0], corners[s][0]) << s;
        EXPECT_EQ(Layout(s)->minimap.position[1], corners[s][1]) << s;
        EXPECT_NE(Layout(s)->gauges[GAUGE_SPEEDO], nullptr) << s;
    }
}

// In an attract race only the demo line shows: the gauges and the meters
// come off their root, and no place, lap, standings or minimap (neither its
// plate nor its icons) are drawn.
TEST_F(HudTest, AttractRaceShowsOnlyTheDemoText) {
    StartHud(1);
    const MiniMap& map = Layout(0)->minimap;
    const u32 mx0 = static_cast<u32>(map.position[0] - map.dimension[0] * 0.5f);
    const u32 my0 = static_cast<u32>(map.position[1] - map.dimension[1] * 0.5f);
    const u32 mx1 = mx0 + static_cast<u32>(map.dimension[0]), my1 = my0 + static_cast<u32>(map.dimension[1]);
    ASSERT_TRUE(map.shown);
    ASSERT_GT(CountDrawn(Draw(1), mx0, my0, mx1, my1), 100u);  // the minimap in a race
    frame.attractTime = 30.0f;
    const std::vector<u32> pixels = Draw(1);
    EXPECT_EQ(CountDrawn(pixels, mx0, my0, mx1, my1), 0u);
    EXPECT_EQ(Layout(0)->gaugeNodes[GAUGE_SPEEDO]->parent, nullptr);
    ASSERT_NE(Layout(0)->animNodes[ANIM_DIRT_METER], nullptr);
    for (u32 a = 0; a < HUD_ANIMS; ++a)
        if (Layout(0)->animNodes[a]) {
            EXPECT_EQ(Layout(0)->animNodes[a]->parent, nullptr) << "meter " << a;
        }
    EXPECT_GT(CountDrawn(pixels, 100, 60, 540, 100), 50u);  // the demo line
    EXPECT_EQ(CountDrawn(pixels, 0, 0, 200, 60), 0u);       // no place
    EXPECT_EQ(CountDrawn(pixels, 180, 440, 640, 480), 0u);  // no standings bar or speedometer
}

// The results' accessors read player 0's layout (here the two-player
// file's "HudData" section); a character past the 24th has no icon, and
// without a HUD every answer is null.
TEST_F(HudTest, ResultsAccessorsReadPlayerZerosLayout) {
    EXPECT_EQ(Hud_GetWrongWayPos(), nullptr);
    EXPECT_EQ(Hud_GetCharacterIcon(0), nullptr);
    StartHud(2);
    const HudData* first = Layout(0);
    ASSERT_NE(first, nullptr);
    const struct {
        const f32* got;
        f32 x, y, scale;
    } positions[] = {{Hud_GetWrongWayPos(), 320, 100, 3}, {Hud_GetStandingsPos(), 320, 120, 1}};
    for (const auto& p : positions) {
        ASSERT_NE(p.got, nullptr);
        EXPECT_EQ(p.got[0], p.x);
        EXPECT_EQ(p.got[1], p.y);
        EXPECT_EQ(p.got[2], p.scale);
    }
    const struct {
        ImageQuad* got;
        ImageQuad* layout;
    } images[] = {{Hud_GetTitleImage(), first->titleImage},
                  {Hud_GetTimeImage(), first->timeImage},
                  {Hud_GetStandingsStarImage(), first->standingsStarImage},
                  {Hud_GetCharacterIcon(0), first->characterIcons[0]},
                  {Hud_GetCharacterIcon(7), first->characterIcons[7]}};
    for (const auto& i : images) {
        EXPECT_NE(i.got, nullptr);
        EXPECT_EQ(i.got, i.layout);
    }
    EXPECT_EQ(Hud_GetCharacterIcon(8), nullptr);  // the sample draws eight characters
    EXPECT_EQ(Hud_GetCharacterIcon(HUD_CHARACTERS), nullptr);
    Hud_Shutdown();
    EXPECT_EQ(Hud_GetStandingsPos(), nullptr);
    EXPECT_EQ(Hud_GetTitleImage(), nullptr);
}

// A place past the eighth and a character past the 24th have no image:
// nothing is drawn for them.
TEST_F(HudTest, PlacesAndCharactersPastTheirImagesDrawNothing) {
    StartHud(1);
    frame.racerCount = 1;
    frame.racers[0].place = 12;
    frame.racers[0].character = 40;
    const std::vector<u32> pixels = Draw(1);
    EXPECT_EQ(CountDrawn(pixels, 20, 20, 130, 70), 0u);    // no place image
    EXPECT_EQ(CountNear(pixels, 0xFAC81E, 180, 440, 640, 480), 0u);  // no badge on the bar
}

}  // namespace
