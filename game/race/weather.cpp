/*
 * Simulates and draws the weather around one viewer: falling drops, wind, looping sound, lightning
 * and a tint laid over the view. Weather_Create reads the kinds from the config, and
 * Weather_Update then moves the drops, advances the change from one kind to the next and spawns
 * new drops, before Weather_Render draws the result. During a change two kinds are alive at once,
 * and one fade value splits the drops, the loop volume and the tint between them. The first state
 * created becomes the main one; it alone draws random changes, and the other states follow its
 * kind.
 */
#include "game/race/weather.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/crand.h"
#include "engine/core/config.h"
#include "engine/core/memory.h"
#include "engine/draw/colour.h"
#include "engine/draw/image.h"
#include "engine/draw/linebuffer.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/scalar.h"
#include "engine/platform/sound.h"
#include "game/frontend/gamestate.h"
#include "game/race/weather_internal.h"

namespace {

// Set by the first Weather_Create and cleared when that state is destroyed. No surviving state
// takes its place; the next one created does.
WeatherState* gMain = nullptr;

// Indexed by kind number, as are the state's names and types. Entry 0 has no identifier, so loops
// over the kinds start at 1.
const char* const kIdentifiers[WEATHER_KINDS] = {
    nullptr,
    "WeatherType_Rain_Drizzle",
    "WeatherType_Rain_Shower",
    "WeatherType_Rain_Heavy",
    "WeatherType_Snow_Light",
    "WeatherType_Snow_Shower",
    "WeatherType_Snow_Blizzard",
};
constexpr u32 IDENTIFIER_PREFIX = 12;  // "WeatherType_"

constexpr u32 SPRITE_FRAME_HEIGHT = 64;
constexpr f32 DROP_SOUND_LEVEL = 0.5f;
constexpr f32 THUNDER_LEVEL = 0.7f;
// Flash units lost per second: a full flash of 1.0 is gone after 0.2 s.
constexpr f32 FLASH_FADE = 5.0f;

// These values go straight to Image_SetBlendMode, so they must keep matching the image's blend
// mode numbers.
enum OverlayStyle : u32 { OVERLAY_ALPHA = 0, OVERLAY_SUBTRACTIVE = 1, OVERLAY_ADDITIVE = 2 };

f32 GetFloat(ConfigFile* cfg, const char* key, f32 fallback) {
    f32 value = fallback;
    Cfg_GetFloat(cfg, key, &value);
    return value;
}

Vector3d GetVector(ConfigFile* cfg, const char* key) {
    f32 v[3] = {0.0f, 0.0f, 0.0f};
    Cfg_GetVector3(cfg, key, v);
    return {v[0], v[1], v[2]};
}

Sprite3d* GetSprite(ConfigFile* cfg, const char* key) {
    char name[256];
    if (!Cfg_GetString(cfg, key, name, sizeof name) || name[0] == 0) return nullptr;
    return Sprite3d_LoadSprite(name, "", SPRITE_FRAME_HEIGHT, 0);
}

// "Thunder%.wav" or "Thunder%d.wav" numbers 1 to 4, stopping at the first
// missing file; the pattern is filled in as text, never used as a format.
void LoadLightningSounds(WeatherType* type, const char* value) {
    const char* mark = std::strchr(value, '%');
    if (mark == nullptr) {
        type->lightningSounds[0] = Sound_Load(value, 0);
        type->lightningSoundCount = type->lightningSounds[0] ? 1 : 0;
        return;
    }
    // "Thunder%d.wav" skips two characters and "Thunder%.wav" one, so both give "Thunder1.wav" for
    // n = 1.
    const u32 skip = mark[1] == 'd' ? 2 : 1;
    for (u32 n = 1; n <= WEATHER_LIGHTNING_SOUNDS; ++n) {
        char path[300];
        std::snprintf(path, sizeof path, "%.*s%u%s", static_cast<int>(mark - value), value, n, mark + skip);
        Sound* sound = Sound_Load(path, 0);
        if (sound == nullptr) break;
        // The count grows only with loaded sounds, so the array has no gaps and UpdateLightning
        // can pick any index below the count.
        type->lightningSounds[type->lightningSoundCount++] = sound;
    }
}

// A kind without an overlay colour stops at the first test, so it gets no loop sound and no
// lightning either, even if the config names them.
void ReadOverlay(ConfigFile* cfg, WeatherType* type) {
    if (!Cfg_GetRGBA8(cfg, "OverlayColour", type->overlayColour)) return;
    char style[64];
    Cfg_GetString(cfg, "OverlayStyle", style, sizeof style);
    // Only the leading letters are compared, ignoring case. A style that matches neither word
    // keeps the zero of the fresh record, which is OVERLAY_ALPHA.
    if (strncasecmp(style, "Additive", 8) == 0)
        type->overlayStyle = OVERLAY_ADDITIVE;
    else if (strncasecmp(style, "Subtractive", 11) == 0)
        type->overlayStyle = OVERLAY_SUBTRACTIVE;
    // The config colour is stored red, green, blue, alpha, while this call takes alpha first.
    const Colour colour = Colour_MakeARGB(type->overlayColour[3], type->overlayColour[0], type->overlayColour[1],
                                          type->overlayColour[2]);
    // One pixel is enough, because drawing stretches it over the whole view rectangle.
    type->overlay = Image_Create(&colour, 1, 1);
    Image_SetBlendMode(type->overlay, type->overlayStyle);
    Cfg_GetBool(cfg, "Lightning", &type->lightning);
    char path[256];
    if (Cfg_GetString(cfg, "Sound", path, sizeof path) && path[0]) type->sound = Sound_Load(path, 0);
    if (Cfg_GetString(cfg, "LightningSound", path, sizeof path) && path[0]) LoadLightningSounds(type, path);
}

WeatherType* ReadType(ConfigFile* cfg, const char* name) {
    // The previous call left its own kind selected, so the selection is cleared before this kind
    // is looked up.
    Cfg_SetSubSection(cfg, nullptr);
    if (Cfg_GetFirstChild(cfg, name) == nullptr) return nullptr;
    // The zeroed record matters: wind and lightning timers start at 0, so the first update with
    // each draws a wind target and a new lightning delay at once.
    auto* type = static_cast<WeatherType*>(Mem_CallocAligned(sizeof(WeatherType), 16));
    if (type == nullptr) return nullptr;
    Cfg_SetSubSection(cfg, name);
    type->enabled = 1;
    type->birthFactor = GetFloat(cfg, "BirthFactor", 0.0f);
    type->generatorSize = GetFloat(cfg, "GeneratorSize", 0.0f);
    type->generatorHeight = GetFloat(cfg, "GeneratorHeight", 0.0f);
    type->particleLife = GetFloat(cfg, "ParticleLife", 0.0f);
    type->windForceExtents = GetVector(cfg, "WindForceExtents");
    type->windSpeedChange = GetFloat(cfg, "WindSpeedChange", 0.0f);
    type->constantForce = GetVector(cfg, "ConstantForce");
    type->randomForceExtents = GetVector(cfg, "RandomForceExtents");
    type->randomSpeed = GetFloat(cfg, "RandomSpeed", 0.0f);
    i32 trail = 3;
    Cfg_GetInt(cfg, "TrailCount", &trail);
    // The trail store is fixed; a count of 0 would divide by zero.
    type->trailCount = trail < 1 ? 1u : (trail > static_cast<i32>(WEATHER_MAX_TRAIL) ? WEATHER_MAX_TRAIL : static_cast<u32>(trail));
    type->sprite = GetSprite(cfg, "Sprite");
    type->hitSprite = GetSprite(cfg, "HitSprite");
    // The default is half the generator size, so the generator size has to be read before this.
    type->hitRadius = GetFloat(cfg, "HitRadius", type->generatorSize * 0.5f);
    ReadOverlay(cfg, type);
    return type;
}

void FreeType(WeatherType* type) {
    if (type == nullptr) return;
    Sprite3d_Release(type->sprite);
    Sprite3d_Release(type->hitSprite);
    Image_Destroy(type->overlay);
    // The playing copy goes before the sound it was made from.
    if (type->soundCopy) Sound_Release(type->soundCopy);
    if (type->sound) Sound_Release(type->sound);
    for (u32 i = 0; i < type->lightningSoundCount; ++i) Sound_Release(type->lightningSounds[i]);
    Mem_FreeAligned(type);
}

// Null stands for a kind with nothing to show: a number out of range, slot 0 or a kind the config
// leaves out. The helpers that take a type accept it, so callers pass the result on untested.
WeatherType* TypeOf(const WeatherState* state, i32 kind) {
    return kind >= 0 && kind < static_cast<i32>(WEATHER_KINDS) ? state->types[kind] : nullptr;
}

void StopLoop(WeatherType* type) {
    if (type == nullptr || type->soundCopy == nullptr) return;
    Sound_Release(type->soundCopy);
    type->soundCopy = nullptr;
}

void StartLoop(WeatherType* type) {
    if (type == nullptr || type->sound == nullptr) return;
    // Releasing an earlier copy first keeps at most one loop playing for each kind.
    StopLoop(type);
    Sound_PlayCopy(type->sound, &type->soundCopy, nullptr, 1);
}

void SetLoopLevel(WeatherType* type, f32 level) {
    if (type != nullptr && type->soundCopy != nullptr) Sound_SetVolume(type->soundCopy, level);
}

// Spawns drops of the kind for a budget b: a count drawn afresh after each
// drop, so heavy kinds vary from frame to frame.
void Spawn(WeatherState* state, WeatherType* type, f32 budget) {
    if (type == nullptr || budget <= 0.0f) return;
    // With a budget of 250 and a birth factor of 1 a draw lies between 25 and 250. The loop ends
    // at the first draw not above the drops already made, so totals lean towards the low end.
    auto draw = [&] { return static_cast<u32>(Math_RandomRange(0.1f * budget, budget) * type->birthFactor); };
    u32 count = draw();
    for (u32 spawned = 0; spawned < count; ++spawned) {
        if (!Weather_SpawnDrop(state, type)) break;
        count = draw();
    }
}

void UpdateWind(WeatherState* state, WeatherType* type, f32 dt) {
    if (type == nullptr) return;
    // A larger windSpeedChange closes in on the target faster but also holds each target longer.
    // At 5 and a 0.02 s frame the wind covers 0.01 of the remaining distance, and a new target
    // comes every 2.5 to 5 s.
    const f32 k = dt * type->windSpeedChange * 0.1f;
    // The wind belongs to the state and the target to the kind, so a new kind starts from the wind
    // the last one left.
    state->wind = {Math_Lerp(state->wind.x, type->windTarget.x, k), Math_Lerp(state->wind.y, type->windTarget.y, k),
                   Math_Lerp(state->wind.z, type->windTarget.z, k)};
    type->windTimer -= dt;
    if (type->windTimer < 0.0f) {
        type->windTimer = Math_RandomRange(0.5f * type->windSpeedChange, type->windSpeedChange);
        type->windTarget = Weather_RandomForce(&type->windForceExtents);
    }
}

void UpdateLightning(WeatherType* type, f32 dt) {
    if (type == nullptr) return;
    type->lightningTimer -= dt;
    if (type->lightningTimer <= 0.0f) {
        type->lightningTimer = Math_RandomRange(0.1f, 5.1f);
        // Half of the timer's expiries bring no flash, which makes the gaps between strikes less
        // regular.
        if (Crt_Rand() % 2 == 0) type->flash = 1.0f;
    }
    if (type->flash <= 0.0f) return;
    // The flash is exactly 1 only in the call that sets it, since the fade below lowers it at
    // once. That gives one thunder sound for each flash, provided dt is above 0.
    if (type->flash == 1.0f && type->lightningSoundCount > 0) {
        Sound* thunder = type->lightningSounds[static_cast<u32>(Crt_Rand()) % type->lightningSoundCount];
        Sound* copy = nullptr;
        if (Sound_PlayCopy(thunder, &copy, nullptr, 0) && copy) Sound_SetVolume(copy, THUNDER_LEVEL);
    }
    type->flash -= FLASH_FADE * dt;
    if (type->flash < 0.0f) type->flash = 0.0f;
}

void DrawOverlay(WeatherType* type, f32 weight, const f32* rect) {
    if (type == nullptr || type->overlay == nullptr || weight <= 0.0f) return;
    const u8* c = type->overlayColour;
    const f32 r = c[0] / 255.0f, g = c[1] / 255.0f, b = c[2] / 255.0f, a = c[3] / 255.0f;
    // Set again on every draw, because the lightning flash in Weather_Render uses the same image
    // and leaves it additive.
    Image_SetBlendMode(type->overlay, type->overlayStyle);
    // Alpha blending fades out through alpha. The other two styles fade by scaling the colour
    // towards black, which adds or subtracts nothing.
    if (type->overlayStyle == OVERLAY_ALPHA)
        Image_SetColour(type->overlay, r, g, b, a * weight);
    else
        Image_SetColour(type->overlay, r * weight, g * weight, b * weight, a);
    Image_Draw(type->overlay, 0, rect, 0);
}

}  // namespace

WeatherState* Weather_GetMain() { return gMain; }

// A frame of 1/60 s gives 250, and the cap of 600 is reached at 0.04 s, so one long frame cannot
// release a flood of drops.
f32 Weather_SpawnBase(f32 dt) {
    const f32 base = dt * 60.0f * 250.0f;
    return base < 600.0f ? base : 600.0f;
}

WeatherState* Weather_Create(FrameNode* viewerFrame) {
    auto* state = static_cast<WeatherState*>(Mem_CallocAligned(sizeof(WeatherState), 16));
    if (state == nullptr) return nullptr;
    if (gMain == nullptr) gMain = state;
    state->active = 1;
    state->viewer = viewerFrame;
    state->current = WEATHER_UNSET;
    state->previous = WEATHER_CLEAR;
    state->lines = LineBuffer_Create(WEATHER_LINES, 0);
    // The name points into the identifier past its prefix, as in "Rain_Drizzle". It serves as both
    // the config section name and the name Weather_FindType matches.
    for (u32 k = 1; k < WEATHER_KINDS; ++k) state->names[k] = kIdentifiers[k] + IDENTIFIER_PREFIX;
    ConfigFile* cfg = Cfg_Open("Configs\\Weather.cfg");
    // Without the config the state still works, with every type null, so no drops or overlays
    // appear.
    if (cfg == nullptr) return state;
    Cfg_SetSection(cfg, "Weather");
    for (u32 k = 1; k < WEATHER_KINDS; ++k) state->types[k] = ReadType(cfg, state->names[k]);
    Cfg_Close(cfg);
    return state;
}

void Weather_Destroy(WeatherState* state) {
    if (state == nullptr) return;
    for (WeatherType* type : state->types) FreeType(type);
    LineBuffer_Destroy(state->lines);
    if (gMain == state) gMain = nullptr;
    Mem_FreeAligned(state);
}

i32 Weather_FindType(const WeatherState* state, const char* name) {
    if (state == nullptr || name == nullptr) return -1;
    for (u32 k = 1; k < WEATHER_KINDS; ++k)
        if (strcasecmp(state->names[k], name) == 0) return static_cast<i32>(k);
    return -1;
}

void Weather_SetTypeEnabled(WeatherState* state, i32 kind, u32 on) {
    if (state == nullptr) return;
    // The clear sky has no type record, so its switch lives in the state. It is stored inverted so
    // that a zeroed state allows clear weather.
    if (kind == WEATHER_CLEAR) state->clearDisabled = on ? 0 : 1;
    if (WeatherType* type = TypeOf(state, kind)) type->enabled = on ? 1 : 0;
}

// The share still held by the outgoing kind, falling from 1 to 0. With 15 s left of 60 it is 0.25,
// and the incoming kind has 0.75. Outside a change, or with no duration, it is 0, which also
// avoids a division by zero.
f32 Weather_GetFade(const WeatherState* state) {
    if (state == nullptr || state->previous == state->current || state->transitionDuration <= 0.0f) return 0.0f;
    return state->transitionLeft / state->transitionDuration;
}

void Weather_SetType(WeatherState* state, i32 kind, f32 duration) {
    if (state == nullptr) state = gMain;
    if (state == nullptr) return;
    // A request during a change is not queued. It only cuts the running change to at most one
    // second, and the caller must ask again once that has ended.
    if (state->previous != state->current) {
        const f32 left = state->transitionLeft < 1.0f ? state->transitionLeft : 1.0f;
        state->transitionDuration = state->transitionLeft = left;
        return;
    }
    state->previous = state->current;
    state->current = kind;
    state->transitionDuration = state->transitionLeft = duration;
    StartLoop(TypeOf(state, kind));
}

i32 Weather_PickRandomType(const WeatherState* state) {
    if (state == nullptr) return WEATHER_CLEAR;
    // An allowed clear sky stays clear in two draws out of three.
    if (state->current == WEATHER_CLEAR && !state->clearDisabled && Crt_Rand() % 3 != 0) return WEATHER_CLEAR;
    i32 enabled[WEATHER_KINDS];
    u32 count = 0;
    for (u32 k = 1; k < WEATHER_KINDS; ++k)
        if (state->types[k] && state->types[k]->enabled) enabled[count++] = static_cast<i32>(k);
    // The pick may be the current kind again. Clear is returned here only when no loaded kind is
    // enabled.
    return count ? enabled[static_cast<u32>(Crt_Rand()) % count] : WEATHER_CLEAR;
}

void Weather_Update(WeatherState* state, const f32 viewerPosition[3]) {
    if (state == nullptr) return;
    const f32 dt = Game_GetFrameTime();
    state->viewerPosition = {viewerPosition[0], viewerPosition[1], viewerPosition[2]};
    for (u32 i = 0; i < state->dropCount;) {
        if (Weather_UpdateDrop(state, &state->drops[i], dt))
            ++i;
        else
            state->drops[i] = state->drops[--state->dropCount];
    }
    if (state->current == WEATHER_UNSET) {
        // The documented start is always clear, with the first change drawn
        // 20 to 60 s later. Here a track whose weather list leaves out the
        // clear sky starts in one of its own kinds at once (the other views
        // take the main one's), because such a track (the rain of Canyon, the
        // snow of Glacier) is meant to be wet from the start, and a clear
        // start would show it dry for up to a minute or more.
        i32 start = WEATHER_CLEAR;
        if (state->clearDisabled) {
            // The main state can only be followed once it has a kind of its own. Otherwise this
            // state picks one, and the check at the end of the update brings it into line.
            const u32 follow = state != gMain && gMain != nullptr && gMain->current != WEATHER_UNSET;
            start = follow ? gMain->current : Weather_PickRandomType(state);
        }
        state->current = state->previous = start;
        state->changeTimer = Math_RandomRange(20.0f, 60.0f);
        StartLoop(TypeOf(state, start));
    }
    // A frame of zero length must skip this block: the flash would not fade from 1, and its
    // thunder would play again each time.
    if (dt > 0.0f) {
        WeatherType* previous = TypeOf(state, state->previous);
        WeatherType* current = TypeOf(state, state->current);
        if (state->previous != state->current) {
            state->transitionLeft -= dt;
            if (state->transitionLeft < 0.0f) {
                StopLoop(previous);
                // Making both kinds equal is what marks a change as finished. The fade then reads
                // 0 and the current kind gets the whole spawn budget.
                state->previous = state->current;
                previous = current;
            }
        }
        const f32 t = Weather_GetFade(state);
        const f32 base = Weather_SpawnBase(dt);
        if (state->previous != state->current) {
            Spawn(state, previous, base * t);
            SetLoopLevel(previous, t * DROP_SOUND_LEVEL);
        }
        Spawn(state, current, base * (1.0f - t));
        // The two loop levels add up to DROP_SOUND_LEVEL: at a fade of 0.25 the old kind plays at
        // 0.125 and the new one at 0.375.
        SetLoopLevel(current, (1.0f - t) * DROP_SOUND_LEVEL);
        UpdateWind(state, current, dt);
        if (current != nullptr && current->lightning) UpdateLightning(current, dt);
    }
    if (state != gMain) {
        if (gMain != nullptr && gMain->current != state->current)
            Weather_SetType(state, gMain->current, gMain->transitionLeft);
    } else if (state->previous == state->current) {
        // The timer rests while a change is running.
        state->changeTimer -= dt;
        if (state->changeTimer <= 0.0f) {
            state->changeTimer = 30.0f;
            // One chance in five every 30 s means a draw about every 150 s on average after the
            // first wait.
            if (Crt_Rand() % 5 == 0) Weather_SetType(state, Weather_PickRandomType(state), Math_RandomRange(20.0f, 60.0f));
        }
    }
}

void Weather_Render(WeatherState* state, const f32* rect) {
    if (state == nullptr) return;
    LineBuffer_Draw(state->lines);
    const f32 t = Weather_GetFade(state);
    if (state->previous != state->current) DrawOverlay(TypeOf(state, state->previous), t, rect);
    WeatherType* current = TypeOf(state, state->current);
    DrawOverlay(current, 1.0f - t, rect);
    // The flash borrows the kind's overlay image, so it needs one.
    if (current == nullptr || !current->lightning || current->flash <= 0.0f || current->overlay == nullptr) return;
    // Equal parts of each colour added to the picture give a white flash, at most 0.9 strong.
    const f32 level = current->flash * 0.9f;
    Image_SetBlendMode(current->overlay, OVERLAY_ADDITIVE);
    Image_SetColour(current->overlay, level, level, level, level);
    Image_Draw(current->overlay, 0, rect, 0);
}
