// Reading an animation set from its "atf" file: tracks (scenes with load
// flags), trigger definitions and trigger records, all little-endian.
#include <bit>
#include <cstring>
#include <vector>

#include "base/format.h"
#include "engine/core/blockpool.h"
#include "engine/core/datacache.h"
#include "engine/core/fsstream.h"
#include "engine/objects/framenode.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/animtrigger.h"
#include "engine/scene/scene_internal.h"

namespace {

constexpr u32 kPathCapacity = 260;
constexpr u32 kTextCapacity = 1024;

bool ReadWord(Stream* stream, u32* out) { return Fs_ReadInt32(stream, out) != 0; }

bool ReadFloat(Stream* stream, f32* out) {
    u32 word = 0;
    if (!ReadWord(stream, &word)) return false;
    *out = std::bit_cast<f32>(word);
    return true;
}

bool ReadText(Stream* stream, char (&out)[kTextCapacity]) {
    u32 length = 0;
    return ReadWord(stream, &length) && length < kTextCapacity && Fs_ReadString(stream, out, sizeof out, length);
}

template <typename T>
T* ArrayOf(const std::vector<T>& items) {
    if (items.empty()) return nullptr;
    T* array = Scene_Resize<T>(nullptr, 0, static_cast<u32>(items.size()));
    if (array) std::memcpy(static_cast<void*>(array), items.data(), items.size() * sizeof(T));
    return array;
}

// One track; false when the file is cut short. A scene that does not load
// leaves the track out (loadedIndex stays -1).
bool ReadTrack(Stream* stream, AnimInstance* anim, std::vector<AnimTrack>* tracks, i32* loadedIndex) {
    u32 sceneFlags = 0, trackFlags = 0, value = 0;
    f32 blendTime = 0.0f;
    char sceneName[kTextCapacity], trackName[kTextCapacity];
    if (!ReadWord(stream, &sceneFlags) || !ReadWord(stream, &trackFlags) || !ReadText(stream, sceneName) ||
        !ReadText(stream, trackName) || !ReadWord(stream, &value) || !ReadFloat(stream, &blendTime))
        return false;
    *loadedIndex = -1;
    FrameNode* node = FrameNode_Create(nullptr);
    LwsScene* scene = node ? Scene_Load(sceneName, node, sceneFlags) : nullptr;
    const i32 name = scene ? SceneNames_Append(&anim->trackNames, trackName, static_cast<u32>(std::strlen(trackName))) : -1;
    if (name < 0) {
        Scene_Free(scene);
        FrameNode_Destroy(node);
        return true;
    }
    if (trackFlags & ANIMTRACK_LIGHTS) Scene_CreateLights(scene);
    *loadedIndex = static_cast<i32>(tracks->size());
    tracks->push_back(AnimTrack{static_cast<u32>(name), node, scene, value, 0.0f, blendTime, -1,
                                trackFlags & ANIMTRACK_NO_BLEND, (trackFlags & ANIMTRACK_LIGHTS) >> 1});
    return true;
}

}  // namespace

AnimInstance* AnimInstance_Load(const char* name, const char* suffix, FrameNode* owner, void* resolverParam) {
    if (!name || !AnimInstance_GetPool()) return nullptr;
    char logical[kPathCapacity], path[kPathCapacity];
    Fmt_Print(logical, sizeof logical, "%s%s", name, suffix ? suffix : "");
    if (!Cache_MakePath(path, sizeof path, logical, 0, "atf")) return nullptr;
    Stream* stream = Fs_OpenStream(path, "r");
    if (!stream) return nullptr;
    auto* anim = static_cast<AnimInstance*>(BlockPool_Alloc(AnimInstance_GetPool()));
    if (!anim) {
        Fs_CloseStream(stream);
        return nullptr;
    }
    anim->owner = owner;
    anim->current = anim->lastUpdated = -1;
    const auto resolver = reinterpret_cast<AnimTriggerResolver>(resolverParam);

    // Tracks that did not load are left out; the triggers name tracks by
    // their place in the file, so each keeps its loaded index (or -1). The
    // documented loader keeps a record's index as written, so that a trigger
    // of a track left out falls on the track after it; here it stays with its
    // own track and goes with it, because on another track its sound or
    // effect would fire at a moment of a different animation.
    std::vector<AnimTrack> tracks;
    std::vector<i32> loadedIndex;
    u32 fileTracks = 0;
    bool whole = ReadWord(stream, &fileTracks);
    for (u32 i = 0; whole && i < fileTracks; ++i) {
        i32 index = -1;
        whole = ReadTrack(stream, anim, &tracks, &index);
        if (whole) loadedIndex.push_back(index);
    }

    std::vector<AnimTriggerDef> definitions;
    u32 definitionCount = 0;
    whole = whole && ReadWord(stream, &definitionCount);
    char text[kTextCapacity];
    for (u32 i = 0; whole && i < definitionCount; ++i) {
        whole = ReadText(stream, text);
        const i32 offset = whole ? SceneNames_Append(&anim->argStrings, text, static_cast<u32>(std::strlen(text))) : -1;
        if (offset < 0) break;
        AnimTriggerCallback callback = Triggers_Parse(anim, text) ? Triggers_Callback : nullptr;
        if (!callback && resolver) callback = resolver(text);
        definitions.push_back(AnimTriggerDef{static_cast<u32>(offset), callback});
    }

    // Records until the file ends; those naming a missing track, definition
    // or node are dropped.
    std::vector<AnimTrigger> triggers;
    u32 record[5];
    while (whole && Fs_ReadInt32Array(stream, record, 5)) {
        const i32 nodeIndex = static_cast<i32>(record[2]);
        if (nodeIndex < 0 || record[0] >= loadedIndex.size() || loadedIndex[record[0]] < 0 ||
            record[1] >= definitions.size())
            continue;
        const u32 track = static_cast<u32>(loadedIndex[record[0]]);
        const LwsScene* scene = tracks[track].scene;
        if (static_cast<u32>(nodeIndex) >= u32{scene->itemCount} + scene->boneCount) continue;
        triggers.push_back(AnimTrigger{scene->frames[nodeIndex], static_cast<u32>(nodeIndex), track, record[1],
                                       std::bit_cast<f32>(record[3]), std::bit_cast<f32>(record[4])});
    }
    Fs_CloseStream(stream);

    anim->tracks = ArrayOf(tracks);
    anim->trackCount = anim->tracks ? static_cast<u32>(tracks.size()) : 0;
    anim->triggerDefs = ArrayOf(definitions);
    anim->triggerDefCount = anim->triggerDefs ? static_cast<u32>(definitions.size()) : 0;
    anim->triggers = anim->triggerDefs ? ArrayOf(triggers) : nullptr;
    anim->triggerCount = anim->triggers ? static_cast<u32>(triggers.size()) : 0;
    anim->references = 1;
    anim->started = 0;
    if (!anim->tracks) {
        for (AnimTrack& track : tracks) {
            Scene_Free(track.scene);
            FrameNode_Destroy(track.node);
        }
    }
    if (anim->trackCount) AnimInstance_SetAnimation(anim, 0);
    return anim;
}
