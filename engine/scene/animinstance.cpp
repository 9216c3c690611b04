// Animation instances: track selection, updates with trigger calls, and the
// cross-fade from the previous track's pose.
#include "engine/scene/animinstance.h"

#include <cmath>
#include <cstring>

#include "engine/core/blockpool.h"
#include "engine/core/memory.h"
#include "engine/objects/framenode.h"
#include "engine/scene/animtrigger.h"
#include "engine/scene/scene_internal.h"

namespace {

constexpr f32 kWholeTrackEpsilon = 1e-5f;

BlockPool* g_pool = nullptr;
// Switches only the mixing of poses in AnimInstance_Update; AnimInstance_Advance counts the blend
// time regardless.
bool g_blending = true;

enum : u32 { kBegin = 0, kEnd = 1 };

const char* TrackName(const AnimInstance* anim, const AnimTrack& track) {
    return SceneNames_Get(&anim->trackNames, track.name);
}

const char* DefinitionText(const AnimInstance* anim, u32 definition) {
    return SceneNames_Get(&anim->argStrings, anim->triggerDefs[definition].definition);
}

// A null name stands for the current track, which is -1 while none is selected. Names compare
// without regard to case, and the first match wins.
i32 FindTrack(const AnimInstance* anim, const char* name) {
    if (!name) return anim->current;
    for (u32 i = 0; i < anim->trackCount; ++i)
        if (strcasecmp(TrackName(anim, anim->tracks[i]), name) == 0) return static_cast<i32>(i);
    return -1;
}

// Such triggers follow the selection of the track instead of its time: AnimInstance_SetTrack calls
// them and AnimInstance_Update skips them. On a track of length 2, a trigger from 0 to 2 qualifies
// and one from 0.5 to 2 does not.
bool SpansWholeTrack(const AnimTrigger& trigger, f32 length) {
    return trigger.start < kWholeTrackEpsilon && trigger.end >= length - kWholeTrackEpsilon;
}

// Calls every trigger of the track that has a callback and passes the test.
template <typename Test>
void CallTriggers(AnimInstance* anim, u32 track, u32 phase, Test test) {
    for (u32 i = 0; i < anim->triggerCount; ++i) {
        const AnimTrigger& trigger = anim->triggers[i];
        const AnimTriggerCallback callback = anim->triggerDefs[trigger.definition].callback;
        if (trigger.track != track || !callback || !test(trigger)) continue;
        callback(anim, DefinitionText(anim, trigger.definition), trigger.node, phase, 0.0f,
                 phase == kBegin ? trigger.end - trigger.start : 0.0f);
    }
}

struct BlendPass {
    FrameNode* target;  // the current track's tree
    // 0 gives the old track's pose, 1 the current track's own.
    f32 fraction;
};

// Keeps the first named node whose hash matches; the null test on the result makes later matches
// fall through. Unnamed nodes are passed over, as their hash identifies nothing.
u32 FindByHash(FrameNode* node, void* context) {
    auto* search = static_cast<std::pair<u32, FrameNode*>*>(context);
    if (!search->second && node->nameHash == search->first && node->nameOffset != FRAMENODE_NO_NAME) search->second = node;
    return 0;
}

// The node of the same name in the current track takes the old node's
// matrix moved towards its own by the fraction.
u32 BlendNode(FrameNode* from, void* context) {
    const auto* pass = static_cast<BlendPass*>(context);
    if (from->nameOffset == FRAMENODE_NO_NAME) return 0;
    std::pair<u32, FrameNode*> search{from->nameHash, nullptr};
    FrameNode_ForEach(pass->target, FindByHash, &search);
    if (!search.second) return 0;
    Matrix4 blended = from->local;
    const Matrix4& own = search.second->local;
    // Each element moves in a straight line from the old value to the new one: from 2 to 6 at
    // fraction 0.25 gives 3.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) blended.m[r][c] += (own.m[r][c] - blended.m[r][c]) * pass->fraction;
    FrameNode_SetMatrix(search.second, &blended);
    return 0;
}

}  // namespace

// May be called again: the pool is kept, but blending is switched back on.
void AnimInstance_Init() {
    g_blending = true;
    if (!g_pool) g_pool = BlockPool_Create(sizeof(AnimInstance), 8);
    Triggers_Init();
}

void AnimInstance_FreeAll() {
    if (!g_pool) return;
    // Instances go before templates, whose last reference they may drop.
    const BlockPoolCallback instance = [](void* block, void*) -> u32 {
        return static_cast<AnimInstance*>(block)->templateSet != nullptr;
    };
    const BlockPoolCallback any = [](void*, void*) -> u32 { return 1; };
    // The search starts afresh each time round, because a release frees the block and may free its
    // template as well. Templates are taken only when no instance is left.
    while (BlockPool_Count(g_pool) > 0) {
        auto* anim = static_cast<AnimInstance*>(BlockPool_Iterate(g_pool, instance, nullptr));
        if (!anim) anim = static_cast<AnimInstance*>(BlockPool_Iterate(g_pool, any, nullptr));
        if (!anim) break;
        // Forces the release to go through, however many references are still held.
        anim->references = 1;
        AnimInstance_Release(anim);
    }
    BlockPool_Trim(g_pool, 1);
}

BlockPool* AnimInstance_GetPool() { return g_pool; }
void AnimInstance_SetBlending(u32 on) { g_blending = on != 0; }

AnimInstance* AnimInstance_Create(AnimInstance* templateSet, FrameNode* owner) {
    if (!templateSet || !g_pool) return nullptr;
    // An instance made from another instance refers to the root template, so the chain is never
    // more than one level deep.
    if (templateSet->templateSet) templateSet = templateSet->templateSet;
    auto* anim = static_cast<AnimInstance*>(BlockPool_Alloc(g_pool));
    if (!anim) return nullptr;
    *anim = *templateSet;
    // The structure copy above shares the name tables and trigger definitions with the template.
    // What differs for each instance, such as the tracks, triggers and owner, is replaced from
    // here on.
    anim->owner = owner;
    anim->current = anim->lastUpdated = -1;
    anim->triggerStates = nullptr;
    anim->tracks = anim->trackCount ? Scene_Resize<AnimTrack>(nullptr, 0, anim->trackCount) : nullptr;
    anim->triggers = anim->triggerCount ? Scene_Resize<AnimTrigger>(nullptr, 0, anim->triggerCount) : nullptr;
    // With either array missing both counts drop to 0, so the loops below touch neither. The
    // caller still gets an instance, one with nothing to play.
    if ((anim->trackCount && !anim->tracks) || (anim->triggerCount && !anim->triggers)) anim->trackCount = anim->triggerCount = 0;
    for (u32 i = 0; i < anim->trackCount; ++i) {
        AnimTrack& track = anim->tracks[i];
        track = templateSet->tracks[i];
        track.blendedFrom = -1;
        track.blendElapsed = 0.0f;
        track.node = FrameNode_Create(nullptr);
        track.scene = track.node ? Scene_CreateInstance(templateSet->tracks[i].scene, track.node) : nullptr;
    }
    char name[256];
    for (u32 i = 0; i < anim->triggerCount; ++i) {
        AnimTrigger& trigger = anim->triggers[i];
        trigger = templateSet->triggers[i];
        // The template's trigger points into the template's own tree, so the node is looked up by
        // name in this instance's tree. An unnamed or unmatched node becomes null, and callbacks
        // then receive null.
        const bool named = trigger.node && FrameNode_GetName(trigger.node, name, sizeof name);
        trigger.node = named && anim->tracks[trigger.track].node
                           ? FrameNode_FindByName(anim->tracks[trigger.track].node, name)
                           : nullptr;
    }
    Triggers_Copy(templateSet, anim);
    // Keeps the shared tables alive for as long as this instance exists; AnimInstance_Release
    // gives the reference back.
    templateSet->references++;
    anim->templateSet = templateSet;
    anim->references = 1;
    anim->started = 0;
    if (anim->trackCount) AnimInstance_SetAnimation(anim, 0);
    return anim;
}

void AnimInstance_Release(AnimInstance* anim) {
    // Only the call that takes the count to 0 frees anything. A loaded template with two instances
    // stands at 3 and goes after its own release and both of theirs, in whatever order they come.
    if (!anim || anim->references == 0 || --anim->references > 0) return;
    Triggers_Free(anim);
    // Names, argument strings and definitions belong to the template, so an instance only drops
    // its reference and must not free them.
    if (anim->templateSet) {
        AnimInstance_Release(anim->templateSet);
    } else {
        SceneNames_Free(&anim->trackNames);
        SceneNames_Free(&anim->argStrings);
        Mem_FreeAligned(anim->triggerDefs);
    }
    Mem_FreeAligned(anim->triggers);
    for (u32 i = 0; i < anim->trackCount; ++i) {
        Scene_Free(anim->tracks[i].scene);
        if (anim->tracks[i].node) {
            FrameNode_Attach(anim->tracks[i].node, nullptr);
            FrameNode_Destroy(anim->tracks[i].node);
        }
    }
    Mem_FreeAligned(anim->tracks);
    BlockPool_Free(g_pool, anim);
}

i32 AnimInstance_SetTrack(AnimInstance* anim, const char* name) {
    if (!anim) return 0;
    const i32 index = FindTrack(anim, name);
    if (index < 0) return 0;
    AnimTrack& track = anim->tracks[index];
    // Attached even when the track is already current; that case then returns without calling
    // triggers or restarting a blend.
    FrameNode_Attach(track.node, anim->owner);
    if (index == anim->current) return 1;
    const i32 previous = anim->current;
    if (previous >= 0) {
        AnimTrack& old = anim->tracks[previous];
        FrameNode_Attach(old.node, nullptr);
        // All triggers of the track being left get an end call, whether or not their time had
        // come.
        CallTriggers(anim, static_cast<u32>(previous), kEnd, [](const AnimTrigger&) { return true; });
        Scene_EnableLights(old.scene, 0);
    }
    anim->current = index;
    // The value of Scene_GetStartTime serves as the track's length, here as in AnimInstance_Update
    // and AnimInstance_Advance.
    const f32 length = Scene_GetStartTime(track.scene);
    CallTriggers(anim, static_cast<u32>(index), kBegin,
                 [length](const AnimTrigger& trigger) { return SpansWholeTrack(trigger, length); });
    Scene_EnableLights(track.scene, 1);
    // The blend needs a track to come from, so the first selection starts without one. The old
    // node is detached by now, but its tree still holds the last pose, which BlendNode reads.
    if (!track.noBlend && track.blendTime != 0.0f && previous >= 0) {
        track.blendedFrom = previous;
        track.blendElapsed = 0.0f;
    }
    return 1;
}

i32 AnimInstance_SetAnimation(AnimInstance* anim, u32 n) {
    if (!anim) return 0;
    // An index past the end changes nothing and returns the track count, so a nonzero result alone
    // does not mean a track was selected.
    if (n >= anim->trackCount) return static_cast<i32>(anim->trackCount);
    return AnimInstance_SetTrack(anim, TrackName(anim, anim->tracks[n]));
}

i32 AnimInstance_ChangeAnimation(AnimInstance* anim, u32 n) {
    if (!anim || static_cast<i32>(n) == anim->current || n >= anim->trackCount) return 0;
    AnimInstance_SetAnimation(anim, n);
    // The track is chosen: the first update must not go back to track 0.
    // The documented change leaves started as it is, so that a change made
    // before the instance's first update is undone by it (track 0 is
    // selected); here it counts as the start, because the track asked for
    // is the one to play.
    anim->started = 1;
    // Puts the new track at time 0 at once. If a blend has just begun, its fraction is 0 and
    // matching nodes show the old pose.
    AnimInstance_Update(anim, 0.0f);
    return 1;
}

void AnimInstance_Update(AnimInstance* anim, f32 t) {
    // A set whose tracks all failed to load has nothing to play.
    if (!anim || anim->trackCount == 0) return;
    if (!anim->started) {
        // With no current track, AnimInstance_SetTrack goes through the whole selection of track 0
        // again: its whole-track triggers are called, and there is no track to end or blend from.
        anim->current = -1;
        AnimInstance_SetAnimation(anim, 0);
        anim->started = 1;
    }
    if (anim->current < 0) return;
    AnimTrack& track = anim->tracks[anim->current];
    const f32 now = Scene_GetTime(track.scene);
    // Triggers are called only when time moves forward; setting an earlier or equal time calls
    // none.
    if (now < t) {
        const f32 length = Scene_GetStartTime(track.scene);
        for (u32 i = 0; i < anim->triggerCount; ++i) {
            const AnimTrigger& trigger = anim->triggers[i];
            const AnimTriggerCallback callback = anim->triggerDefs[trigger.definition].callback;
            if (trigger.track != static_cast<u32>(anim->current) || !callback || SpansWholeTrack(trigger, length))
                continue;
            const char* text = DefinitionText(anim, trigger.definition);
            // An edge counts when it lies after the old time and not after the new one. Going from
            // 0.9 to 1.1 over a start at 1.0 calls begin with 0.1, the time since the edge, and
            // the trigger's duration. A step over both edges makes the begin call alone.
            if (now < trigger.start && t >= trigger.start)
                callback(anim, text, trigger.node, kBegin, t - trigger.start, trigger.end - trigger.start);
            else if (now < trigger.end && t >= trigger.end)
                callback(anim, text, trigger.node, kEnd, t - trigger.end, 0.0f);
        }
    }
    Scene_SetTime(track.scene, t);
    anim->lastUpdated = anim->current;
    // Must follow Scene_SetTime, since BlendNode overwrites matrices of the current track with the
    // mixture. The test on blendTime also guards the division: 0.5 elapsed of 2 gives fraction
    // 0.25.
    if (g_blending && track.blendedFrom >= 0 && track.blendTime > 0.0f) {
        BlendPass pass{track.node, track.blendElapsed / track.blendTime};
        FrameNode_ForEach(anim->tracks[track.blendedFrom].node, BlendNode, &pass);
    }
}

i32 AnimInstance_Advance(AnimInstance* anim, f32 dt, u32 loopMode) {
    if (!anim || anim->trackCount == 0) return 0;
    if (anim->current < 0) AnimInstance_SetAnimation(anim, 0);
    LwsScene* scene = anim->tracks[anim->current].scene;
    const f32 newTime = Scene_GetTime(scene) + dt;
    const u32 flags = scene->flags;
    // Reaching the exact length already counts as the end: at time 1.9 of 2.0, a dt of 0.2 ends
    // the track and the function returns 0.
    const bool ended = Scene_GetStartTime(scene) <= newTime;
    // The loop mode overrides the scene's own looping for this one update, and the saved flags are
    // put back afterwards. Mode 0 holds looping off, 1 turns it on, and other values leave the
    // scene's setting in force.
    if (ended && loopMode == 0) scene->flags &= ~u32{SCENE_LOOPS};
    if (ended && loopMode == 1) scene->flags |= SCENE_LOOPS;
    AnimInstance_Update(anim, newTime);
    scene->flags = flags;
    Triggers_Advance(anim, dt);
    // Looked up again, because the first update may have gone back to track 0.
    AnimTrack& track = anim->tracks[anim->current];
    if (track.blendedFrom >= 0 && track.blendTime > 0.0f) {
        // Counted after the update, so the first update of a blend still uses the elapsed time
        // from before this step. Clearing blendedFrom is what ends the blend.
        track.blendElapsed += dt;
        if (track.blendElapsed >= track.blendTime) {
            track.blendElapsed = 0.0f;
            track.blendedFrom = -1;
        }
    }
    return ended ? 0 : 1;
}

i32 AnimInstance_GetAnimation(const AnimInstance* anim) { return anim ? anim->current : -1; }

LwsScene* AnimInstance_GetTrack(const AnimInstance* anim) {
    return anim && anim->current >= 0 ? anim->tracks[anim->current].scene : nullptr;
}

f32 AnimInstance_GetTime(const AnimInstance* anim) { return Scene_GetTime(AnimInstance_GetTrack(anim)); }
f32 AnimInstance_GetStartTime(const AnimInstance* anim) { return Scene_GetStartTime(AnimInstance_GetTrack(anim)); }

LwsScene* AnimInstance_GetTrackScene(const AnimInstance* anim, u32 n) {
    return anim && n < anim->trackCount ? anim->tracks[n].scene : nullptr;
}

FrameNode* AnimInstance_GetTrackFrame(const AnimInstance* anim, u32 n) {
    return anim && n < anim->trackCount ? anim->tracks[n].node : nullptr;
}

void AnimInstance_SetUserWord(AnimInstance* anim, u32 value) {
    if (anim) anim->userWord = value;
}

TriggerStates* AnimInstance_GetTriggerStates(const AnimInstance* anim) { return anim ? anim->triggerStates : nullptr; }

void AnimInstance_SetTriggerStates(AnimInstance* anim, TriggerStates* states) {
    // Only the pointer is stored; states set earlier are not freed here.
    if (anim) anim->triggerStates = states;
}

void AnimInstance_EnableTrackLights(AnimInstance* anim, const char* name, u32 on) {
    if (!anim) return;
    // A null name picks the current track, and the index is -1 when there is none.
    const i32 index = FindTrack(anim, name);
    if (index >= 0 && anim->tracks[index].scene && anim->tracks[index].scene->lights)
        Scene_EnableLights(anim->tracks[index].scene, on);
}

// Length of the translation row of the node's local matrix, so parents' positions do not count. A
// translation of 3, 4, 0 gives 5, and a null node gives 0.
f32 Node_GetDistance(const FrameNode* node) {
    if (!node) return 0.0f;
    const f32 x = node->local.m[3][0], y = node->local.m[3][1], z = node->local.m[3][2];
    return std::sqrt(x * x + y * y + z * z);
}
