#include "game/race/weather.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "base/crand.h"
#include "engine/core/config.h"
#include "engine/draw/image.h"
#include "engine/draw/linebuffer.h"
#include "engine/draw/particle.h"
#include "engine/draw/sprite3d.h"
#include "engine/platform/sound.h"
#include "game/frontend/gamestate.h"
#include "game/race/trackconfig.h"
#include "level_fixture.h"
#include "renderlib/plugin/random/random.h"
#include "tools/cfbc/compile.h"
#include "tools/soundmake/wavefile.h"

namespace {

constexpr f32 kDt = 0.02f;
const f32 kViewer[3] = {0.0f, 0.0f, 0.0f};

// Weather states over the sample "Configs\Weather.cfg" (or a file of the
// test's), seen from the origin, without a drawing device: sprites do not
// load, so a stand-in texture lets the rain splash.
class WeatherTest : public LevelTest {
protected:
    // The weather draws from the engine's random generator.
    PluginAttach EnginePlugins() override { return RandomPluginAttach; }
    void SetUp() override {
        LevelTest::SetUp();
        Image_Init(640, 480);
        Particle_Init();
        Crt_Srand(7);
    }
    void TearDown() override {
        for (WeatherState* s : states) {
            for (WeatherType* type : s->types)
                if (type && type->hitSprite == &standIn) type->hitSprite = nullptr;
            Weather_Destroy(s);
        }
        Particle_DestroyAll();
        Image_Shutdown();
        EXPECT_EQ(Weather_GetMain(), nullptr);
        LevelTest::TearDown();
    }
    static void UseSampleFile() { UseFile(HostContents(std::string(ORX_SOURCE_DIR) + "/data/Configs/Weather.cfg")); }
    static void UseFile(const std::string& text) {
        MakeFile("weather.cfg", text);
        std::string error;
        ASSERT_TRUE(Cfbc_Compile("weather.cfg", "Configs\\Weather.cfg", ".", &error)) << error;
    }
    WeatherState* Create() {
        WeatherState* s = Weather_Create(nullptr);
        states.push_back(s);
        for (WeatherType* type : s->types)
            if (type && type->hitRadius > 0.0f && type->constantForce.y < -10.0f) type->hitSprite = &standIn;
        return s;
    }
    // The first frame settles the weather on clear; then the kind, at once.
    static void Start(WeatherState* s, i32 kind) {
        Run(s, 1);
        Weather_SetType(s, kind, 0.0f);
    }
    // Frames of kDt; the lines each frame drew are counted and cleared.
    static u32 Run(WeatherState* s, u32 frames) {
        Game_SetFrameTime(kDt);
        u32 lines = 0;
        for (u32 i = 0; i < frames; ++i) {
            Weather_Update(s, kViewer);
            lines = s->lines->count / 2;
            LineBuffer_Clear(s->lines);
        }
        return lines;
    }

    std::vector<WeatherState*> states;
    Sprite3d standIn = {};
};

TEST_F(WeatherTest, TheSpawnBudgetGrowsWithTheFrameUpToItsCap) {
    EXPECT_FLOAT_EQ(Weather_SpawnBase(0.02f), 300.0f);
    EXPECT_FLOAT_EQ(Weather_SpawnBase(0.04f), 600.0f);
    EXPECT_FLOAT_EQ(Weather_SpawnBase(0.1f), 600.0f);
}

// Each kind of the sample file after four seconds: heavier kinds keep more
// drops in the air (never more than the pool), every drop draws its trail,
// rain splashes round the kart and snow does not; the overlay, sound and
// lightning are those of the file.
TEST_F(WeatherTest, EachKindFallsWithItsOwnCountsOverlayAndSound) {
    UseSampleFile();
    struct Counts {
        u32 drops, lines, splashes;
    };
    Counts counts[WEATHER_KINDS] = {};
    for (i32 kind = WEATHER_RAIN_DRIZZLE; kind <= WEATHER_SNOW_BLIZZARD; ++kind) {
        WeatherState* s = Create();
        ASSERT_NE(s->types[kind], nullptr) << kind;
        Particle_DestroyAll();
        Start(s, kind);
        counts[kind].lines = Run(s, 200);
        counts[kind].drops = s->dropCount;
        counts[kind].splashes = Particle_GetLiveCount();
        EXPECT_GT(counts[kind].drops, 0u) << kind;
        EXPECT_LE(counts[kind].drops, WEATHER_MAX_DROPS) << kind;
        EXPECT_LE(counts[kind].lines, WEATHER_LINES) << kind;
        EXPECT_GE(counts[kind].lines, counts[kind].drops / 2) << kind;
        Weather_Destroy(s);
        states.pop_back();
    }
    EXPECT_LT(counts[WEATHER_RAIN_DRIZZLE].drops, counts[WEATHER_RAIN_SHOWER].drops);
    EXPECT_LT(counts[WEATHER_RAIN_SHOWER].drops, counts[WEATHER_RAIN_HEAVY].drops);
    EXPECT_LT(counts[WEATHER_SNOW_LIGHT].drops, counts[WEATHER_SNOW_SHOWER].drops);
    EXPECT_LT(counts[WEATHER_SNOW_SHOWER].drops, counts[WEATHER_SNOW_BLIZZARD].drops);
    EXPECT_GT(counts[WEATHER_RAIN_HEAVY].drops, 200u);
    for (i32 kind : {WEATHER_RAIN_DRIZZLE, WEATHER_RAIN_SHOWER, WEATHER_RAIN_HEAVY})
        EXPECT_GT(counts[kind].splashes, 0u) << kind;
    for (i32 kind : {WEATHER_SNOW_LIGHT, WEATHER_SNOW_SHOWER, WEATHER_SNOW_BLIZZARD})
        EXPECT_EQ(counts[kind].splashes, 0u) << kind;

    WeatherState* s = Create();
    for (i32 kind = WEATHER_RAIN_DRIZZLE; kind <= WEATHER_SNOW_BLIZZARD; ++kind) {
        const WeatherType* type = s->types[kind];
        const bool overlay = kind != WEATHER_RAIN_DRIZZLE && kind != WEATHER_SNOW_LIGHT;
        EXPECT_EQ(type->overlay != nullptr, overlay) << kind;
        EXPECT_EQ(type->lightning, kind == WEATHER_RAIN_HEAVY ? 1u : 0u) << kind;
    }
    EXPECT_EQ(s->types[WEATHER_RAIN_HEAVY]->overlayStyle, 1u);   // subtractive: darker
    EXPECT_EQ(s->types[WEATHER_SNOW_BLIZZARD]->overlayStyle, 0u);  // laid over: a white-out
    EXPECT_EQ(s->types[WEATHER_RAIN_HEAVY]->trailCount, 3u);
}

// Heavy rain flashes now and then: a strike lights the view fully and
// fades within a fifth of a second, strikes come at least a tenth of a
// second apart, and kinds without lightning never flash.
TEST_F(WeatherTest, LightningStrikesAndFades) {
    UseSampleFile();
    WeatherState* s = Create();
    Start(s, WEATHER_RAIN_HEAVY);
    WeatherType* heavy = s->types[WEATHER_RAIN_HEAVY];
    Game_SetFrameTime(kDt);
    u32 strikes = 0, lit = 0, longest = 0;
    i32 last = -1000;
    f32 before = 0.0f;
    for (i32 frame = 0; frame < 50 * 120; ++frame) {
        Weather_Update(s, kViewer);
        LineBuffer_Clear(s->lines);
        if (heavy->flash > before) {
            ++strikes;
            EXPECT_FLOAT_EQ(heavy->flash, 1.0f - 5.0f * kDt) << "a strike starts at full light";
            EXPECT_GE(frame - last, 5) << "strikes at least 0.1 s apart";
            last = frame;
            lit = 0;
        }
        if (heavy->flash > 0.0f) longest = std::max(longest, ++lit);
        before = heavy->flash;
    }
    EXPECT_GE(strikes, 8u);
    EXPECT_LE(strikes, 70u);
    EXPECT_LE(longest, 11u) << "a flash fades within 0.2 s";

    WeatherState* calm = Create();
    Start(calm, WEATHER_RAIN_SHOWER);
    Run(calm, 50 * 30);
    EXPECT_EQ(calm->types[WEATHER_RAIN_SHOWER]->flash, 0.0f);
}

// Changing kind cross-fades: the old kind's overlay weight falls as the new
// one's rises; a request during the fade only shortens it to a second and
// keeps where it was going.
TEST_F(WeatherTest, ChangesCrossFadeAndARequestDuringOneShortensIt) {
    UseSampleFile();
    WeatherState* s = Create();
    Start(s, WEATHER_RAIN_HEAVY);
    Run(s, 2);
    Weather_SetType(s, WEATHER_SNOW_BLIZZARD, 10.0f);
    EXPECT_EQ(s->previous, WEATHER_RAIN_HEAVY);
    EXPECT_EQ(s->current, WEATHER_SNOW_BLIZZARD);
    Run(s, 50 * 7);
    EXPECT_NEAR(Weather_GetFade(s), 0.3f, 0.01f);
    Weather_SetType(s, WEATHER_SNOW_LIGHT, 20.0f);
    EXPECT_EQ(s->current, WEATHER_SNOW_BLIZZARD);
    EXPECT_FLOAT_EQ(s->transitionDuration, 1.0f);
    EXPECT_FLOAT_EQ(s->transitionLeft, 1.0f);
    Run(s, 51);
    EXPECT_EQ(s->previous, WEATHER_SNOW_BLIZZARD);
    EXPECT_EQ(Weather_GetFade(s), 0.0f);
}

// The first state is the main one; a second follows its changes.
TEST_F(WeatherTest, OtherViewsFollowTheMainWeather) {
    UseSampleFile();
    WeatherState* main = Create();
    WeatherState* other = Create();
    EXPECT_EQ(Weather_GetMain(), main);
    Run(main, 1);
    Weather_SetType(nullptr, WEATHER_SNOW_SHOWER, 4.0f);
    Run(main, 1);
    Run(other, 1);
    EXPECT_EQ(other->current, WEATHER_SNOW_SHOWER);
}

// The track's weather list names kinds without regard to case; it switches
// those on and every other kind off, the clear sky too: the race starts in
// one of them and the changes pick among them only.
TEST_F(WeatherTest, TheTrackListEnablesTheKindsItNames) {
    UseSampleFile();
    WeatherState* s = Create();
    EXPECT_EQ(Weather_FindType(s, "rain_HEAVY"), WEATHER_RAIN_HEAVY);
    EXPECT_EQ(Weather_FindType(s, "Hail"), -1);
    TrackSettings track = {};
    track.weatherCount = 3;
    std::snprintf(track.weather[0], sizeof track.weather[0], "Rain_Heavy");
    std::snprintf(track.weather[1], sizeof track.weather[1], "snow_light");
    std::snprintf(track.weather[2], sizeof track.weather[2], "Hail");
    TrackConfig_ApplyWeather(s, &track);
    for (i32 kind = WEATHER_RAIN_DRIZZLE; kind <= WEATHER_SNOW_BLIZZARD; ++kind)
        EXPECT_EQ(s->types[kind]->enabled, kind == WEATHER_RAIN_HEAVY || kind == WEATHER_SNOW_LIGHT ? 1u : 0u) << kind;
    WeatherState* other = Create();  // a second view
    TrackConfig_ApplyWeather(other, &track);
    Run(s, 1);
    Run(other, 1);
    EXPECT_TRUE(s->current == WEATHER_RAIN_HEAVY || s->current == WEATHER_SNOW_LIGHT) << s->current;
    EXPECT_EQ(s->previous, s->current) << "at once, no fade";
    EXPECT_EQ(other->current, s->current);
    u32 picked[WEATHER_KINDS] = {};
    for (u32 i = 0; i < 3000; ++i) ++picked[Weather_PickRandomType(s)];
    EXPECT_NEAR(static_cast<f32>(picked[WEATHER_RAIN_HEAVY]), 1500.0f, 120.0f);
    EXPECT_EQ(picked[WEATHER_RAIN_HEAVY] + picked[WEATHER_SNOW_LIGHT], 3000u);
}

// Without a weather list every kind and the clear sky are allowed: the race
// starts clear, and from clear it stays clear two times in three, else one
// of the six kinds.
TEST_F(WeatherTest, WithoutAListTheSkyStartsClear) {
    UseSampleFile();
    WeatherState* s = Create();
    const TrackSettings none = {};
    TrackConfig_ApplyWeather(s, &none);
    Run(s, 1);
    ASSERT_EQ(s->current, WEATHER_CLEAR);
    u32 picked[WEATHER_KINDS] = {};
    for (u32 i = 0; i < 3000; ++i) ++picked[Weather_PickRandomType(s)];
    EXPECT_NEAR(static_cast<f32>(picked[WEATHER_CLEAR]), 3000.0f * 2 / 3, 120.0f);
    for (i32 kind = WEATHER_RAIN_DRIZZLE; kind <= WEATHER_SNOW_BLIZZARD; ++kind)
        EXPECT_GT(picked[kind], 100u) << kind;
}

// Bad values do not divide by zero or overrun the trail: a kind without a
// generator size, trail count or hit radius still falls (or not) quietly,
// and one without "OverlayColour" has no overlay, sound or lightning.
TEST_F(WeatherTest, OddValuesAreSafe) {
    UseFile("Weather\n    Rain_Drizzle\n        BirthFactor = 0.5\n        ParticleLife = 1\n"
            "        ConstantForce = 0, -10, 0\n        TrailCount = 0\n        HitRadius = 0\n"
            "        Lightning = TRUE\n        Sound = Sounds\\Weather\\Rain.wav\n"
            "    Snow_Light\n        BirthFactor = 1\n        GeneratorSize = 4\n        ParticleLife = 1\n"
            "        TrailCount = 500\n");
    WeatherState* s = Create();
    ASSERT_NE(s->types[WEATHER_RAIN_DRIZZLE], nullptr);
    EXPECT_EQ(s->types[WEATHER_RAIN_SHOWER], nullptr);
    EXPECT_EQ(s->types[WEATHER_RAIN_DRIZZLE]->trailCount, 1u);
    EXPECT_EQ(s->types[WEATHER_SNOW_LIGHT]->trailCount, WEATHER_MAX_TRAIL);
    EXPECT_EQ(s->types[WEATHER_RAIN_DRIZZLE]->overlay, nullptr);
    EXPECT_EQ(s->types[WEATHER_RAIN_DRIZZLE]->sound, nullptr);
    EXPECT_EQ(s->types[WEATHER_RAIN_DRIZZLE]->lightning, 0u);
    Run(s, 1);
    for (i32 kind : {WEATHER_RAIN_DRIZZLE, WEATHER_SNOW_LIGHT}) {
        Weather_SetType(s, kind, 0.0f);
        Run(s, 1);
        Run(s, 100);
        EXPECT_LE(s->dropCount, WEATHER_MAX_DROPS);
    }
    EXPECT_EQ(s->dropCount, WEATHER_MAX_DROPS) << "the pool fills and stops there";
}

// The thunder's name is a pattern filled in as text: "%" or "%d" numbers
// the files from 1 up to the first that is missing; any other conversion
// is never used as a format and names no file; a name without "%" is one
// file.
TEST_F(WeatherTest, ThunderNamesAreNumberedAsText) {
    setenv("ORX_AUDIO", "null", 1);
    Sound_Init();
    ASSERT_EQ(Sound_IsAvailable(), 1u);
    for (const char* name : {"Data/Sounds/Clap1.wav", "Data/Sounds/Clap2.wav"})
        MakeFile(name, WaveFile_Bytes(std::vector<i16>(441, 1000), 44100, 1));
    const struct {
        i32 kind;
        const char* name;
        const char* pattern;
        u32 sounds;
    } cases[] = {
        {WEATHER_RAIN_DRIZZLE, "Rain_Drizzle", "Clap%.wav", 2},
        {WEATHER_RAIN_SHOWER, "Rain_Shower", "Clap%d.wav", 2},
        {WEATHER_RAIN_HEAVY, "Rain_Heavy", "Clap%s%n%s.wav", 0},
        {WEATHER_SNOW_LIGHT, "Snow_Light", "Clap1.wav", 1},
    };
    std::string text = "Weather\n";
    for (const auto& c : cases)
        text += std::string("    ") + c.name + "\n        OverlayColour = 0, 0, 0, 255\n        Lightning = TRUE\n" +
                "        LightningSound = Sounds\\" + c.pattern + "\n";
    UseFile(text);
    WeatherState* s = Create();
    for (const auto& c : cases) {
        ASSERT_NE(s->types[c.kind], nullptr) << c.pattern;
        EXPECT_EQ(s->types[c.kind]->lightningSoundCount, c.sounds) << c.pattern;
    }
    Weather_Destroy(s);  // its sounds go before the sound module
    states.pop_back();
    Sound_Shutdown();
}

}  // namespace
