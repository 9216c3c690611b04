/*
 * Loads the race's sprites, scenes and settings from EffectsData.cfg into one zeroed record and
 * hands them out through getters that give null or a default while there is no record.
 * Effects_Init builds the record, after first shutting down an earlier one. While racing,
 * Effects_Update advances the attached scenes and turns live spark entries into lines in the line
 * buffer. Each view then draws that buffer, and Effects_ClearSparkLines has to follow once per
 * frame, or the next update adds its lines to the old ones.
 */
#include "game/race/world/effects.h"

#include <cmath>
#include <cstring>

#include "base/format.h"
#include "engine/core/config.h"
#include "engine/core/memory.h"
#include "engine/draw/linebuffer.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene.h"
#include "game/frontend/gamestate.h"
#include "game/race/world/effects_internal.h"
#include "game/race/world/explosionpool.h"

namespace {

// Owned here: Effects_Init allocates it and Effects_Shutdown frees it. Null means that no effects
// are loaded, and the functions below test for that first.
EffectsRecord* gEffects = nullptr;

constexpr f32 PI = 3.14159265358979f;

// The "Sprites" entries in loading order with their slots.
struct SpriteEntry {
    // The stem of three keys: Effects_LoadSpriteEntry appends "File", "Alpha" and "Height" to it.
    const char* name;
    u32 slot;
};
// The slot is stored with each name, so the order here need not follow the enum. VehicleSmoke is
// listed twice and loaded twice, giving two separate slots from the same keys.
constexpr SpriteEntry kSprites[] = {
    {"VehicleSmoke", SPRITE_VEHICLE_SMOKE},
    {"VehicleSmoke", SPRITE_VEHICLE_SMOKE2},
    {"VehicleFlare", SPRITE_VEHICLE_FLARE},
    {"VehicleShadow", SPRITE_VEHICLE_SHADOW},
    {"MissileSmoke", SPRITE_MISSILE_SMOKE},
    {"MissileFlare", SPRITE_MISSILE_FLARE},
    {"HomingMissileSmoke", SPRITE_HOMING_SMOKE},
    {"HomingMissileFlare", SPRITE_HOMING_FLARE},
    {"HomingMissileCrosshair", SPRITE_HOMING_CROSSHAIR},
    {"HomingMissileTarget", SPRITE_HOMING_TARGET},
    {"MineFizz", SPRITE_MINE_FIZZ},
    {"PickupEffect", SPRITE_PICKUP},
    {"TokenEffect", SPRITE_TOKEN},
    {"HeadLight", SPRITE_HEAD_LIGHT},
    {"TailLight", SPRITE_TAIL_LIGHT},
    {"SparkEffect", SPRITE_SPARK},
    {"DamageSmokeEffect", SPRITE_DAMAGE_SMOKE},
    {"KickupEffect", SPRITE_KICKUP},
    {"SparkStretchEffect", SPRITE_SPARK_STRETCH},
};

// The data's blend styles 1..7 as the sprite loader's blend modes.
i32 BlendModeOf(i32 style) {
    // Indexed by style - 1: style 1 gives mode 2, style 2 gives 0 and style 7 gives 6. A style
    // outside 1..7 is passed on unchanged, so a missing entry, read as 0, stays 0.
    static constexpr i32 kModes[] = {2, 0, 1, 3, 4, 5, 6};
    return style >= 1 && style <= 7 ? kModes[style - 1] : style;
}

void LoadSprites(ConfigFile* cfg) {
    Cfg_SetSubSection(cfg, "Sprites");
    for (const SpriteEntry& entry : kSprites) gEffects->sprites[entry.slot] = Effects_LoadSpriteEntry(cfg, entry.name);
}

// Sixteen copies of a looping effect scene, each under its own parentless node.
void LoadSlotScenes(ConfigFile* cfg, const char* key, FrameNode** nodes, LwsScene** scenes) {
    // Reads the key from whichever sub-section is open, so the caller has to select it first. The
    // nodes are created even when the key is missing; the scene pointers then stay null.
    char name[CFG_NAME_CAPACITY];
    const u32 named = Cfg_GetString(cfg, key, name, sizeof name) && name[0];
    for (u32 i = 0; i < EFFECTS_SLOTS; ++i) {
        nodes[i] = FrameNode_Create(nullptr);
        if (named && nodes[i]) scenes[i] = Scene_Load(name, nodes[i], SCENE_LOAD_LOOP);
    }
}

void LoadStartAnimation(ConfigFile* cfg) {
    Cfg_SetSubSection(cfg, "StartAnim");
    char name[CFG_NAME_CAPACITY];
    // All view nodes are made before the file name is looked up, so they exist for attaching even
    // if the animation is missing.
    for (u32 v = 0; v < EFFECTS_VIEWS; ++v) gEffects->startNodes[v] = FrameNode_Create(nullptr);
    if (!Cfg_GetString(cfg, "StartAnimFile", name, sizeof name) || !name[0]) return;
    gEffects->startScenes[0] = Scene_Load(name, gEffects->startNodes[0], 0);
    if (gEffects->startScenes[0] == nullptr) return;
    // The file is loaded once, for view 0; the other views get instances of that scene under their
    // own nodes, which lets each view keep its own time.
    for (u32 v = 1; v < EFFECTS_VIEWS; ++v)
        gEffects->startScenes[v] = Scene_CreateInstance(gEffects->startScenes[0], gEffects->startNodes[v]);
}

void ReadData() {
    // The default goes in before the file is opened, so it survives a missing file as well as a
    // missing or empty entry.
    Fmt_Copy(gEffects->starEquivalent, "star");
    ConfigFile* cfg = Cfg_Open("EffectsData.cfg");
    if (cfg == nullptr) return;
    Cfg_SetSection(cfg, "EffectsData");
    LoadSprites(cfg);

    Cfg_SetSubSection(cfg, "Explosion");
    char name[CFG_NAME_CAPACITY] = "";
    Cfg_GetString(cfg, "ExplosionFile", name, sizeof name);
    // Called even when no name was found: name starts out empty, and the pool then gets its record
    // but no objects.
    ExplosionPool_Init(name);

    LoadStartAnimation(cfg);

    Cfg_SetSubSection(cfg, "PickupEffects");
    LoadSlotScenes(cfg, "ShieldEffect", gEffects->shieldNodes, gEffects->shieldScenes);
    LoadSlotScenes(cfg, "InvincibleEffect", gEffects->invincibleNodes, gEffects->invincibleScenes);

    Cfg_SetSubSection(cfg, "StarEquivalent");
    // The buffer may still hold the explosion's file name, so it is copied only if this read
    // succeeded.
    if (Cfg_GetString(cfg, "StarEquivalent", name, sizeof name) && name[0]) Fmt_Copy(gEffects->starEquivalent, name);
    Cfg_GetInt(cfg, "NumberToDrop", &gEffects->numberToDrop);
    Cfg_Close(cfg);
}

void FreeScenes(FrameNode** nodes, LwsScene** scenes, u32 count) {
    for (u32 i = 0; i < count; ++i) {
        // Each scene is released before the node it was loaded under, the reverse of the order of
        // loading.
        Scene_Release(&scenes[i]);
        FrameNode_DestroyRef(&nodes[i]);
    }
}

Sprite3d* SpriteAt(u32 slot) { return gEffects ? gEffects->sprites[slot] : nullptr; }

void Detach(FrameNode** nodes, u32 slot) {
    // The record is tested before nodes is indexed, because the callers pass a null array when
    // there is no record.
    if (gEffects != nullptr && slot < EFFECTS_SLOTS && nodes[slot] != nullptr) FrameNode_Attach(nodes[slot], nullptr);
}

LwsScene* StartScene(u32 view) { return gEffects && view < EFFECTS_VIEWS ? gEffects->startScenes[view] : nullptr; }

}  // namespace

void Effects_Init() {
    Effects_Shutdown();
    // Zeroed memory matters: sprite and scene pointers that loading does not fill stay null, and
    // every spark timer starts at 0, which marks its entry as free.
    gEffects = static_cast<EffectsRecord*>(Mem_CallocAligned(sizeof(EffectsRecord), 16));
    if (gEffects == nullptr) return;
    Effects_SeedRandom(1);
    for (u32 i = 0; i < EFFECTS_DIRECTIONS; ++i) {
        // Steps of PI / 8 are 22.5 degrees, so sixteen of them make one full circle in the
        // horizontal plane. Index 0 points along +z and index 4 along +x; another
        // EFFECTS_DIRECTIONS would need another step.
        const f32 angle = static_cast<f32>(i) * PI / 8.0f;
        gEffects->directions[i] = {std::sin(angle), 0.0f, std::cos(angle)};
    }
    gEffects->lines = LineBuffer_Create(EFFECTS_SPARK_LINES, EFFECTS_SPARK_LINES);
    if (gEffects->lines) {
        LineBuffer_SetAdditive(gEffects->lines, 1);
        // The buffer stays disabled except during Effects_DrawSparkLines, which switches it on
        // around its own draw call.
        LineBuffer_SetEnabled(gEffects->lines, 0);
    }
    ReadData();
}

void Effects_Shutdown() {
    if (gEffects == nullptr) return;
    for (Sprite3d*& sprite : gEffects->sprites) {
        if (sprite) Sprite3d_Release(sprite);
        sprite = nullptr;
    }
    ExplosionPool_Free();
    FreeScenes(gEffects->startNodes, gEffects->startScenes, EFFECTS_VIEWS);
    FreeScenes(gEffects->shieldNodes, gEffects->shieldScenes, EFFECTS_SLOTS);
    FreeScenes(gEffects->invincibleNodes, gEffects->invincibleScenes, EFFECTS_SLOTS);
    LineBuffer_Destroy(gEffects->lines);
    Mem_FreeAligned(gEffects);
    gEffects = nullptr;
}

// Builds each key from the entry name and reads it from the open sub-section. Missing style and
// height keys leave 0. The test for ".bmp" is case-sensitive and matches anywhere in the file
// name.
Sprite3d* Effects_LoadSpriteEntry(ConfigFile* cfg, const char* name) {
    char file[CFG_NAME_CAPACITY], key[CFG_NAME_CAPACITY];
    Fmt_Print(key, sizeof key, "%sFile", name);
    if (!Cfg_GetString(cfg, key, file, sizeof file) || !file[0]) return nullptr;
    i32 style = 0, height = 0;
    Fmt_Print(key, sizeof key, "%sAlpha", name);
    Cfg_GetInt(cfg, key, &style);
    Fmt_Print(key, sizeof key, "%sHeight", name);
    Cfg_GetInt(cfg, key, &height);
    // A BMP has no alpha of its own: it is its own mask.
    const char* mask = std::strstr(file, ".bmp") ? file : nullptr;
    return Sprite3d_LoadSprite(file, mask, height, BlendModeOf(style));
}

EffectsRecord* Effects_GetRecord() { return gEffects; }

Sprite3d* Effects_GetVehicleSmoke() { return SpriteAt(SPRITE_VEHICLE_SMOKE); }
Sprite3d* Effects_GetVehicleSmoke2() { return SpriteAt(SPRITE_VEHICLE_SMOKE2); }
Sprite3d* Effects_GetVehicleFlare() { return SpriteAt(SPRITE_VEHICLE_FLARE); }
Sprite3d* Effects_GetVehicleShadow() { return SpriteAt(SPRITE_VEHICLE_SHADOW); }
Sprite3d* Effects_GetMissileSmoke() { return SpriteAt(SPRITE_MISSILE_SMOKE); }
Sprite3d* Effects_GetMineFizz() { return SpriteAt(SPRITE_MINE_FIZZ); }
Sprite3d* Effects_GetSpark() { return SpriteAt(SPRITE_SPARK); }
Sprite3d* Effects_GetDamageSmoke() { return SpriteAt(SPRITE_DAMAGE_SMOKE); }
Sprite3d* Effects_GetKickup() { return SpriteAt(SPRITE_KICKUP); }
Sprite3d* Effects_GetSparkStretch() { return SpriteAt(SPRITE_SPARK_STRETCH); }
Sprite3d* Effects_GetToken() { return SpriteAt(SPRITE_TOKEN); }
Sprite3d* Effects_GetHeadLight() { return SpriteAt(SPRITE_HEAD_LIGHT); }
Sprite3d* Effects_GetTailLight() { return SpriteAt(SPRITE_TAIL_LIGHT); }
const char* Effects_GetStarEquivalent() { return gEffects ? gEffects->starEquivalent : "star"; }
i32 Effects_GetNumberToDrop() { return gEffects ? gEffects->numberToDrop : 0; }
LineBuffer* Effects_GetLineBuffer() { return gEffects ? gEffects->lines : nullptr; }

FrameNode* Effects_GetShieldNode(u32 slot) {
    return gEffects && slot < EFFECTS_SLOTS ? gEffects->shieldNodes[slot] : nullptr;
}
FrameNode* Effects_GetInvincibleNode(u32 slot) {
    return gEffects && slot < EFFECTS_SLOTS ? gEffects->invincibleNodes[slot] : nullptr;
}
void Effects_HideShield(u32 slot) { Detach(gEffects ? gEffects->shieldNodes : nullptr, slot); }
void Effects_HideInvincible(u32 slot) { Detach(gEffects ? gEffects->invincibleNodes : nullptr, slot); }

void Effects_Update() {
    if (gEffects == nullptr) return;
    const f32 dt = Game_GetFrameTime();
    for (u32 i = 0; i < EFFECTS_SLOTS; ++i) {
        // A parent is the sign that the effect is running: a detached scene keeps its time.
        // Whoever shows an effect attaches the node, and hiding it detaches the node again.
        if (FrameNode_GetParent(gEffects->shieldNodes[i])) Scene_AdvanceTime(gEffects->shieldScenes[i], dt);
        if (FrameNode_GetParent(gEffects->invincibleNodes[i])) Scene_AdvanceTime(gEffects->invincibleScenes[i], dt);
    }
    for (SparkLine& spark : gEffects->sparks) {
        if (spark.timer <= 0.0f) continue;
        // Brightness follows the time left, capped at 1. A timer of 0.1 with fade 0.5 gives 0.5,
        // and at 0.05 left it is 0.25. It is taken before the timer is reduced, so a new line is
        // drawn at least once.
        f32 b = spark.timer * 10.0f * spark.fade;
        if (b > 1.0f) b = 1.0f;
        // Stopping at 0 frees the entry for Effects_AddSparkLine.
        spark.timer = spark.timer - dt > 0.0f ? spark.timer - dt : 0.0f;
        const f32 from[4] = {255.0f * b, 230.0f * b, 180.0f * b, 255.0f};
        // Same colour as the start but with zero alpha at the far end.
        const f32 to[4] = {255.0f * b, 230.0f * b, 180.0f * b, 0.0f};
        const f32 start[3] = {spark.start.x, spark.start.y, spark.start.z};
        const f32 end[3] = {spark.end.x, spark.end.y, spark.end.z};
        LineBuffer_AddLine(gEffects->lines, start, end, from, to, LINEBUFFER_DEPTH_TESTED);
    }
}

void Effects_DrawSparkLines() {
    if (gEffects == nullptr || gEffects->lines == nullptr) return;
    // Drawing empties the buffer: the lines are kept for the other views.
    LineBuffer* lines = gEffects->lines;
    const u32 count = lines->count, overlayCount = lines->overlayCount;
    LineBuffer_SetEnabled(lines, 1);
    LineBuffer_Draw(lines);
    LineBuffer_SetEnabled(lines, 0);
    // Only the counts need restoring for the next view to draw the same lines again.
    lines->count = count;
    lines->overlayCount = overlayCount;
}

void Effects_ClearSparkLines() {
    if (gEffects != nullptr) LineBuffer_Clear(gEffects->lines);
}

// Attaches on each call, so the caller needs no separate setup. After the final frame the scene is
// rewound, so one more call would attach it and play it from the start; callers have to stop once
// they get 1.
u32 Effects_StartAnimStep(FrameNode* parent, u32 view) {
    LwsScene* scene = StartScene(view);
    if (scene == nullptr) return 1;
    Effects_StartAnimAttach(parent, view);
    if (!Scene_AdvanceTime(scene, Game_GetFrameTime())) return 0;
    Scene_SetTime(scene, 0.0f);
    Effects_StartAnimAttach(nullptr, view);
    return 1;
}

void Effects_StartAnimAttach(FrameNode* parent, u32 view) {
    if (gEffects != nullptr && view < EFFECTS_VIEWS) FrameNode_Attach(gEffects->startNodes[view], parent);
}

// The other views' nodes are detached in the same pass. A view of EFFECTS_VIEWS or more matches
// none and so detaches them all.
void Effects_StartAnimShowOnly(FrameNode* parent, u32 view) {
    if (gEffects == nullptr) return;
    for (u32 v = 0; v < EFFECTS_VIEWS; ++v) FrameNode_Attach(gEffects->startNodes[v], v == view ? parent : nullptr);
}

// Keeps everything that was loaded. Live spark entries and the explosion pool are not touched
// here.
void Effects_Reset() {
    if (gEffects == nullptr) return;
    for (u32 i = 0; i < EFFECTS_SLOTS; ++i) {
        Effects_HideShield(i);
        Effects_HideInvincible(i);
        Scene_SetTime(gEffects->shieldScenes[i], 0.0f);
        Scene_SetTime(gEffects->invincibleScenes[i], 0.0f);
    }
    for (LwsScene* scene : gEffects->startScenes) Scene_SetTime(scene, 0.0f);
}
