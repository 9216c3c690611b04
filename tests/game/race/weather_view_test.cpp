#include <gtest/gtest.h>

#include "base/crand.h"
#include "game/race/players.h"
#include "game/race/weather.h"
#include "raceview_fixture.h"
#include "renderlib/plugin/random/random.h"

namespace {

constexpr f32 kFrame = 1.0f / 30.0f;

// The sample weather over a sample track, seen through the view of a
// person's kart waiting on the start line: the weather is set at the first
// frame and has fallen for the race's first six and a half seconds, so the start
// lights and the intro turn are over and the drops fill the air round the
// view.
class WeatherViewTest : public RaceViewTest {
protected:
    PluginAttach EnginePlugins() override { return RandomPluginAttach; }  // the drops' places and wind
    std::vector<u32> Frame(const std::string& track, i32 kind) {
        Crt_Srand(7);
        StartRace(1, 1, track);
        Run(kFrame, kFrame);
        Weather_SetType(nullptr, kind, 0.0f);
        Run(6.5f, kFrame);
        const std::vector<u32> frame = DrawNextFrame(kFrame);
        const WeatherState* weather = Players_GetRecord(0)->weather;
        EXPECT_EQ(weather->current, kind);
        EXPECT_GT(weather->dropCount, 200u);
        EXPECT_EQ(weather->types[kind]->flash, 0.0f) << "no lightning in this frame";
        return frame;
    }
};

// Heavy rain on Meadow: the whole view darkened by the subtractive overlay
// (a dull grey-blue sky, dark grass), thin pale streaks falling all over
// it from the sky down to the road, and faint rings of splashes on the
// road round the kart.
TEST_F(WeatherViewTest, HeavyRainOnMeadow) {
    EXPECT_TRUE(MatchesGoldenImage("weather_heavy_rain", Frame("Meadow", WEATHER_RAIN_HEAVY)));
}

// A blizzard on Glacier: a pale grey-white haze of the overlay over the
// view, the far snow banks fading into the sky, and dozens of snowflakes in
// the air ahead of the kart, small bright white points in a faint glow, the
// nearest the largest, each with its short falling trail; the road, its
// kerbs and the kart stay clear to see.
TEST_F(WeatherViewTest, BlizzardOnGlacier) {
    EXPECT_TRUE(MatchesGoldenImage("weather_blizzard", Frame("Glacier", WEATHER_SNOW_BLIZZARD)));
}

}  // namespace
