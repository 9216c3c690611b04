// The HUD of one, two and four players drawn off-screen from the sample
// game's layouts, over a plain backdrop, with made-up racers mid-race.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/config.h"
#include "engine/draw/camera.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "engine/objects/framenode.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/players.h"
#include "game/race/world/hud_internal.h"
#include "engine/scene/scene.h"
#include "hud_fixture.h"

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

    HudFrame frame{};
    ViewCamera* cameras[HUD_PLAYERS] = {};
    FrameNode* world = nullptr;  // the karts' parent, at the origin
    FrameNode* karts[std::size(kOnTrack)] = {};
};

// Third place, lap 2 with its best, last and current times, the star
// count, the speedometer's needle a little past half way, the minimap
// round the player's kart on Meadow's first straight with the karts near it,
// and the six racers' badges along the standings bar.
TEST_F(HudTest, OnePlayerMidRace) {
    StartHud(1);
    EXPECT_TRUE(MatchesGoldenImage("hud_one_player", Draw()));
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

}  // namespace
