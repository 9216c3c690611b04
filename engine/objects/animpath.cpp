/*
 * Owns the one settings block that the AnimPath objects share: targets, groups, clip distances,
 * vision limits and the pool of bodies that vision picks can hit. AnimPath_Init fills in defaults,
 * lets the configuration file override them and only then publishes the block through g_settings.
 * The other calls test that pointer, so before AnimPath_Init and after AnimPath_Shutdown they do
 * nothing or return an empty result. Objects refer to groups by index and to target bodies by pool
 * entry.
 */
#include "engine/objects/animpath.h"

#include "engine/core/blockpool.h"
#include "engine/core/config.h"
#include "engine/core/memory.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/animpath_route.h"

namespace {

constexpr f32 kDefaultClip = 1000.0f;
constexpr f32 kDefaultFollowGain = 7.0f;
constexpr f32 kVisionRayLength = 25.0f;

AnimPathSettings* g_settings = nullptr;

// Stores the square, so that distances can be compared without a square root: 50 in the file
// becomes 2500. A missing key leaves the default alone.
void ReadClip(ConfigFile* cfg, const char* key, f32* squared) {
    f32 value = 0.0f;
    if (Cfg_GetFloat(cfg, key, &value)) *squared = value * value;
}

void ReadVector(ConfigFile* cfg, const char* key, Vector3d* out) {
    f32 value[3];
    if (Cfg_GetVector3(cfg, key, value)) *out = {value[0], value[1], value[2]};
}

void ReadSettings(AnimPathSettings* s) {
    ConfigFile* cfg = Cfg_Open("Configs\\AnimPath.cfg");
    // Without the file the defaults set by AnimPath_Init stand.
    if (!cfg) return;
    Cfg_SetSection(cfg, "AnimPath");
    u32 on = 0;
    if (Cfg_GetBool(cfg, "TargetLine", &on) && on) s->flags |= ANIMPATH_SETTING_TARGET_LINE;
    if (Cfg_GetBool(cfg, "VisionPickLine", &on) && on) s->flags |= ANIMPATH_SETTING_VISION_PICK_LINE;
    ReadClip(cfg, "physicalClipDist", &s->physicalClip2);
    ReadClip(cfg, "animUpdateClipDist", &s->animUpdateClip2);
    ReadClip(cfg, "physicalClipDistWhenHit", &s->physicalClipWhenHit2);
    ReadClip(cfg, "notShownClipDist", &s->notShownClip2);
    ReadClip(cfg, "visionPickMaxDist", &s->visionMax2);
    i32 picks = 0;
    // A negative count would turn into a huge unsigned one, so it becomes 0.
    if (Cfg_GetInt(cfg, "visionPicksPerUpdate", &picks)) s->visionPicksPerUpdate = picks > 0 ? static_cast<u32>(picks) : 0;
    ReadVector(cfg, "defaultVisionStartAreaLower", &s->visionLower);
    ReadVector(cfg, "defaultVisionStartAreaUpper", &s->visionUpper);
    Cfg_GetFloat(cfg, "distRelFollowVelocity", &s->followGain);
    Cfg_Close(cfg);
}

}  // namespace

void AnimPath_RegisterCallbacks() {
    Callback_Register("AnimPath_Constructor", AnimPath_Constructor);
    Callback_Register("AnimPath_Destructor", AnimPath_Destructor);
    Callback_Register("AnimPath_Update", AnimPath_Update);
    Callback_Register("AnimPath_Collision", AnimPath_Collision);
}

void AnimPath_Init() {
    if (g_settings) return;
    // The zeroed block is relied on: no targets, no groups, no flags and all counters at 0.
    auto* s = static_cast<AnimPathSettings*>(Mem_CallocAligned(sizeof(AnimPathSettings), 16));
    if (!s) return;
    s->targetBodies = BlockPool_Create(sizeof(PhysicsBody*), 0);
    if (!s->targetBodies) {
        Mem_FreeAligned(s);
        return;
    }
    const f32 clip2 = kDefaultClip * kDefaultClip;
    s->physicalClip2 = s->animUpdateClip2 = s->physicalClipWhenHit2 = s->notShownClip2 = s->visionMax2 = clip2;
    s->visionPicksPerUpdate = 1;
    s->visionRayLength = kVisionRayLength;
    s->followGain = kDefaultFollowGain;
    ReadSettings(s);
    g_settings = s;
}

void AnimPath_Shutdown() {
    if (!g_settings) return;
    Mem_FreeAligned(g_settings->groups);
    BlockPool_Release(g_settings->targetBodies);
    Mem_FreeAligned(g_settings);
    g_settings = nullptr;
}

const AnimPathSettings* AnimPath_GetSettings() { return g_settings; }

AnimPathSettings* AnimPath_Settings() { return g_settings; }

u32 AnimPath_SetTarget(u32 slot, GameObject* object) {
    if (!g_settings || slot >= ANIMPATH_MAX_TARGETS) return 0;
    // A null object empties the slot.
    g_settings->targets[slot] = object;
    return 1;
}

// The returned pool entry is the handle for AnimPath_RemoveTargetBody; the caller has to keep it,
// as the body itself cannot be used for removal.
PhysicsBody** AnimPath_AddTargetBody(PhysicsBody* body) {
    if (!g_settings || !body) return nullptr;
    auto** entry = static_cast<PhysicsBody**>(BlockPool_Alloc(g_settings->targetBodies));
    if (entry) *entry = body;
    return entry;
}

void AnimPath_RemoveTargetBody(PhysicsBody** entry) {
    if (g_settings && entry) BlockPool_Free(g_settings->targetBodies, entry);
}

void AnimPath_SetFlags(u32 bits) {
    if (g_settings) g_settings->pendingFlags |= bits;
}

void AnimPath_SetCurrentFlags(u32 bits) {
    if (g_settings) g_settings->currentFlags |= bits;
}

u32 AnimPath_GetCurrentFlags() { return g_settings ? g_settings->currentFlags : 0; }

// The constructor's address serves as the type tag.
u32 AnimPath_IsAnimPath(const GameObject* object) {
    return object && object->constructor == AnimPath_Constructor ? 1 : 0;
}

// Finds the group or adds it, so the first member to ask creates it. Groups are never removed
// before AnimPath_Shutdown, so an index stays good.
u32 AnimPath_FindGroup(u32 nameHash) {
    if (!g_settings) return ANIMPATH_NO_GROUP;
    for (u32 i = 0; i < g_settings->groupCount; ++i)
        if (g_settings->groups[i].nameHash == nameHash) return i;
    const u32 count = g_settings->groupCount + 1;
    auto* groups = static_cast<AnimPathGroup*>(
        Mem_ReallocAligned(g_settings->groups, 16, count * static_cast<u32>(sizeof(AnimPathGroup))));
    // The old array and count are still in place here, so a failed allocation loses no group.
    if (!groups) return ANIMPATH_NO_GROUP;
    groups[count - 1] = AnimPathGroup{nameHash, 0, 0};
    g_settings->groups = groups;
    g_settings->groupCount = count;
    return count - 1;
}

// The pointer holds only until AnimPath_FindGroup adds a group, since that may move the array;
// keep the index instead.
AnimPathGroup* AnimPath_GetGroup(u32 index) {
    return g_settings && index < g_settings->groupCount ? &g_settings->groups[index] : nullptr;
}
